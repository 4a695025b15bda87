#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace kelmora {

// The model's answer: the first words of each sentence and of each paragraph, as it wrote them.
struct ParagraphSplitAnswer {
    std::vector<nlohmann::ordered_json> sentenceStarts;
    std::vector<nlohmann::ordered_json> paragraphStarts;
};

struct ParagraphFormatted {
    QString text;
    qsizetype sentenceEndsInserted = 0;
    qsizetype paragraphBreaks = 0; // occurrences of two consecutive line feeds in `text`
};

struct SentenceStartsApplied {
    qsizetype sentenceEndsInserted = 0;
    QString text;
};

// Lays out a long dictated text by the model's sentence and paragraph starts without letting it
// change a word: it may only add a full stop before a sentence start, capitalise that start and
// turn the white space before a paragraph start into a blank line. Starts not found are ignored.
class ParagraphSplit {
public:
    ParagraphSplit() = delete;

    // Texts from this many words on are split.
    static constexpr qsizetype minimumWordCount = 40;

    // Runs of non-white-space characters.
    static qsizetype wordCount(const QString& text);

    // Nothing unless the content is one JSON object whose "paragraphStarts" is a list and whose
    // "sentenceStarts" is a list, null or absent.
    static std::optional<ParagraphSplitAnswer> parseAnswer(const QString& content);

    static ParagraphFormatted format(const QString& text, const std::vector<nlohmann::ordered_json>& sentenceStarts,
                                     const std::vector<nlohmann::ordered_json>& paragraphStarts);
    static SentenceStartsApplied applySentenceStarts(const QString& text,
                                                     const std::vector<nlohmann::ordered_json>& sentenceStarts);
    static QString apply(const QString& text, const std::vector<nlohmann::ordered_json>& paragraphStarts);
};

} // namespace kelmora
