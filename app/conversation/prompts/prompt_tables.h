#pragma once

#include "base/ordered_map.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <utility>

namespace kelmora {

// One learner language's row of the correction-explanation table.
struct CorrectionTextsRow {
    struct ScanExample {
        QString message{};
        QStringList entries{}; // "<learner's words> | <kind>"
        QString corrected{};
    };

    QString adult{};
    QList<std::pair<QString, QString>> calques{}; // (word-for-word phrase, natural phrase)
    std::pair<QString, QString> cities{}; // (job city, home city)
    QStringList examples{}; // one per fixed example fragment
    QString grammarTemplate{}; // <A>, <B>, <reason>
    std::pair<QString, QString> naturalExample{}; // (unnatural, natural)
    QString naturalTemplate{}; // <A>, <B>, <why>
    ScanExample scanExample{};
};

// One learner language's row of the dialect-detector table.
struct DialectDetectorRow {
    QString learners{};
    QString meaningForm{};
    QString meaningTemplate{}; // <meaning>, <American form>, <British form>
    QString rule{};
    QStringList examples{}; // one meaning sentence per worked pair
};

// The fixed instruction texts kept with the tables, by their key in the asset.
namespace instruction_keys {
inline constexpr auto plainReplyRules = "plainReplyRules";
inline constexpr auto plainErrorCheck = "plainErrorCheck";
inline constexpr auto plainCorrectionChoice = "plainCorrectionChoice";
inline constexpr auto trainingReminder = "trainingReminder";
inline constexpr auto goalGuide = "goalGuide";
inline constexpr auto characterAnalogyNote = "characterAnalogyNote";
inline constexpr auto paragraphRule = "paragraphRule";
inline constexpr auto trainingInstructionFirstPart = "trainingInstructionFirstPart";
inline constexpr auto trainingInstructionSecondPart = "trainingInstructionSecondPart";
inline constexpr auto transcriptRepairTask = "transcriptRepairTask";
inline constexpr auto transcriptRepairMistakeClasses = "transcriptRepairMistakeClasses";
inline constexpr auto transcriptRepairRules = "transcriptRepairRules";
inline constexpr auto transcriptRepairExamples = "transcriptRepairExamples";
inline constexpr auto dialectDetectorPrompt = "dialectDetectorPrompt";
inline constexpr auto paragraphSplitInstruction = "paragraphSplitInstruction";
} // namespace instruction_keys

// The authored content of the prompts, one asset per table under "assets/prompts/". Long texts
// are written in the assets as lists of lines.
struct PromptTables {
    OrderedMap<QString> personaPrompts{}; // tutor id -> template, in the asset's order
    // Goal wire word -> how to serve it: the rest of each "- <goal>: " line of the first persona
    // prompt, in the order vent, learn, sort_thoughts, decide, chat.
    OrderedMap<QString> goalDescriptions{};
    QHash<QString, QString> archetypeReminders{};
    QHash<QString, QString> styleReminders{};
    QHash<QString, QStringList> transcriptRepairAccents{};
    QHash<QString, DialectDetectorRow> dialectDetectorRows{};
    QHash<QString, CorrectionTextsRow> correctionTexts{};
    QHash<QString, QString> instructions{};

    // The asset files, by file name ("persona_prompts.json").
    using Sources = QHash<QString, QByteArray>;
    static const QStringList& fileNames();

    // Parses and checks every table: a row for every tutor id and every language tag the table
    // covers, each with its placeholders, labels and required sentences. The first fault is a
    // FormatError naming the file, the row and what is wrong.
    static PromptTables parse(const Sources& sources, const QStringList& tutorIds);

    // The instruction of that key (a StateError when the tables lack it).
    const QString& instruction(const char* key) const;
};

// The tables the loader installed; a StateError before they are loaded. While a load runs on a
// worker, a caller waits out its rest; a failed load leaves the earlier tables, and without any
// its failure is rethrown. Call from the UI thread.
const PromptTables& promptTables();

// Installs the loaded tables for the rest of the process, replacing any earlier ones.
void installPromptTables(PromptTables tables);

// A load of the tables on a worker: the tables, or the failure that stopped it.
struct PromptTablesLoad {
    std::shared_ptr<const PromptTables> tables{};
    std::exception_ptr failure{};
};

// Installs the tables a running load gives when it ends, replacing any earlier ones (and any
// earlier load). Call from the UI thread.
void installPromptTablesLoad(QFuture<PromptTablesLoad> load);

} // namespace kelmora
