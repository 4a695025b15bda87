#pragma once

#include "app/texts/text_placeholders.h"
#include "base/enum_names.h"
#include "base/ordered_map.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

namespace kelmora {

// English texts of the tutoring itself, the same in every UI language; the key of a member is
// its name.
enum class SharedText {
    conversationModeMessageVent,
    conversationModeMessageLearn,
    conversationModeMessageSortThoughts,
    conversationModeMessageDecide,
    conversationModeMessageChat,
    conversationTopicChangeMessage,
    correctionTitleGrammar,
    correctionTitleNatural,
    correctionFormShown, // {form}
    correctionFormSpoken, // {form}
    dialectChangeMarker, // {previous}, {current}
    dialectDifferenceTitle,
    dialectDifferenceSpeechSay, // {american}, {british}
    dialectDifferenceSpeechWrite, // {american}, {british}
    dialectNameAmerican,
    dialectNameBritish,
    englishLevelBeginner,
    englishLevelElementary,
    englishLevelIntermediate,
    englishLevelAdvanced,
    namesNoticeTitle,
    namesNoticeSpokenTitle,
    namesNoticeBody,
    profileQuestionName, // {tutor}
    profileQuestionLevel,
    profileEditQuestionName,
    profileEditQuestionLevel,
    speechRecognitionTestPhrase,
    speechRecognitionMismatchSample,
    trainingOpeningMessage, // {sentence}
    voicePreviewSample,
};

template<>
struct EnumNames<SharedText> {
    static constexpr std::string_view type = "SharedText";
    static constexpr std::array<std::string_view, 31> members{
        "conversationModeMessageVent",
        "conversationModeMessageLearn",
        "conversationModeMessageSortThoughts",
        "conversationModeMessageDecide",
        "conversationModeMessageChat",
        "conversationTopicChangeMessage",
        "correctionTitleGrammar",
        "correctionTitleNatural",
        "correctionFormShown",
        "correctionFormSpoken",
        "dialectChangeMarker",
        "dialectDifferenceTitle",
        "dialectDifferenceSpeechSay",
        "dialectDifferenceSpeechWrite",
        "dialectNameAmerican",
        "dialectNameBritish",
        "englishLevelBeginner",
        "englishLevelElementary",
        "englishLevelIntermediate",
        "englishLevelAdvanced",
        "namesNoticeTitle",
        "namesNoticeSpokenTitle",
        "namesNoticeBody",
        "profileQuestionName",
        "profileQuestionLevel",
        "profileEditQuestionName",
        "profileEditQuestionLevel",
        "speechRecognitionTestPhrase",
        "speechRecognitionMismatchSample",
        "trainingOpeningMessage",
        "voicePreviewSample",
    };
};

// The shared English texts as the asset holds them (not trimmed, placeholders intact).
class SharedEnglishTexts {
public:
    // Parses the asset: a JSON object of texts, each with an "@<key>" entry carrying a description
    // and, for a text with placeholders, exactly those names under "placeholders". Fails with a
    // FormatError naming the first bad entry.
    static SharedEnglishTexts parse(QByteArrayView source);

    // The member's text with its placeholders filled; the parameters must name exactly the
    // text's placeholders (ArgumentError), and the text must exist (StateError).
    QString text(SharedText key, const TextParameters& parameters = {}) const;

    // The greeting "tutorGreeting.<tutorId>.<index>"; index 0 is the tutor's greeting.
    QString tutorGreeting(QStringView tutorId, int index) const;

private:
    QString lookup(const QString& key, const TextParameters& parameters) const;

    QHash<QString, QString> texts_;
};

// The texts the loader installed; a StateError before they are loaded.
const SharedEnglishTexts& sharedEnglishTexts();

// The loaded text of the member, with its placeholders filled.
QString sharedText(SharedText key, const TextParameters& parameters = {});

// Installs the loaded texts for the rest of the process, replacing any earlier ones. Called by
// the loader.
void installSharedEnglishTexts(SharedEnglishTexts texts);

} // namespace kelmora
