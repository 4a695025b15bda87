#pragma once

#include "app/conversation/prompts/prompt_tables.h"
#include "app/texts/text_placeholders.h"
#include "base/locale.h"

#include <QString>

#include <utility>

namespace kelmora {

// The learner language's correction-explanation row with the values the persona prompt's
// correction placeholders take.
class CorrectionExplanationTexts {
public:
    // A StateError "No correction explanation texts for <tag>" when the table has no row.
    static CorrectionExplanationTexts of(const Locale& learnerLanguage);

    const CorrectionTextsRow& row() const noexcept { return row_; }
    const QString& learnerLanguageName() const noexcept { return languageName_; }
    // "their first language" for English learners, else the language's English name.
    const QString& calqueSourceLanguage() const noexcept { return calqueSourceLanguage_; }

    QString grammarForm() const;
    QString naturalForm() const;
    QString examplesLine() const;
    QString calqueExamples() const;
    QString scanExample() const;
    QString calqueNatural() const;
    // (the corrected words of the first fixed fragment, the row's first example).
    std::pair<QString, QString> repairExample() const;

    // The eleven correction placeholders with their values, in filling order.
    TextParameters placeholderValues() const;

    // The text with those placeholders filled.
    QString fill(QStringView text) const;

private:
    CorrectionExplanationTexts(CorrectionTextsRow row, QString languageName, QString calqueSourceLanguage);

    CorrectionTextsRow row_;
    QString languageName_;
    QString calqueSourceLanguage_;
};

} // namespace kelmora
