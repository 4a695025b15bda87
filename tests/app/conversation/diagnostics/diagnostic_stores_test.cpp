/*
 * Saves records through the diagnostic stores into a temporary support directory and compares the
 * resulting files byte for byte, so key order, nulls and omitted members are all part of what is
 * checked. Some stores replace their file with the latest record, while others append one JSON
 * line for each record. Reporting stores wrap a file store and pass a quality event on after the
 * write, which a recording sink captures. Putting a plain file where the folder belongs makes
 * writes fail, and the tests then expect a FileError and no event. The closing test needs no files
 * and covers how capability failures become speech diagnostics.
 */
#include "app/channels/contracts/external_capability_failure.h"
#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "app/conversation/diagnostics/question_paragraph_guard_diagnostic_store.h"
#include "app/conversation/diagnostics/transcript_repair_diagnostic_store.h"
#include "app/conversation/diagnostics/tutor_correction_guard_diagnostic_store.h"
#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"
#include "app/core/diagnostics/quality_event.h"
#include "app/speech/input/speech_recognition_failure_diagnostic_store.h"
#include "base/app_support_paths.h"
#include "base/file_error.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_lines.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/task_probe.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kelmora::test {
namespace {

using namespace std::chrono_literals;

// Returns just the permission bits, since the mask drops the file type that st_mode also carries.
// If stat fails, the expectation is recorded and the zero-initialised status yields 0, which
// matches neither mode the tests look for.
mode_t modeOf(const QString& path)
{
    struct stat status { };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 0777;
}

// Flattens each event to its wire kind and name, so tests can compare whole lists, including order
// and count, with plain string pairs.
class RecordingQualityEvents : public QualityEventSink {
public:
    void report(const QualityEvent& event) override { events.append({toWire(event.kind), event.name}); }
    QList<QPair<QString, QString>> events;
};

class DiagnosticStoresTest : public ::testing::Test {
protected:
    // A file that cannot be opened reads as empty, so a missing file shows up as a failed
    // comparison rather than an error of its own.
    QByteArray fileText(const QString& name) const
    {
        QFile file(appSupport.kelmoraFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Makes the folder unwritable by putting a file where it should be.
    void blockTheFolder() const
    {
        // The path must be free, because opening fails if a directory is already there. The file
        // stays on disk after blocker is destroyed. ASSERT_TRUE returns only from this helper, so
        // a test carries on after a failure here.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    // Declared before folder, whose initialiser asks for the support directory, because members
    // are initialised in this order.
    TemporaryAppSupport appSupport;
    QString folder = kelmoraSupportDirectory();
    RecordingQualityEvents quality;
};

// Supplies a record with most members filled, so a test changes only what it is about. The class
// stays http whichever event is passed, and repairInstructionSent and rawRepairResponse are left
// unset to show how absent values are written.
TutorReplyFailureDiagnostic tutorReplyFailure(TutorReplyFailureEvent event)
{
    return TutorReplyFailureDiagnostic{.event = event,
                                       .conversationId = QStringLiteral("anna"),
                                       .failureClass = TutorReplyFailureClass::http,
                                       .failureStage = TutorReplyFailureStage::repair,
                                       .failureCode = QStringLiteral("http_503"),
                                       .attemptsPerformed = 3,
                                       .gatewayCalls = 4,
                                       .duration = 4'567'899us,
                                       .gatewayResponseStatus = 503,
                                       .providerResponseStatus = 503,
                                       .llmStage = QStringLiteral("tutor_repair"),
                                       .rawProviderResponse = QStringLiteral("busy"),
                                       .requestId = QStringLiteral("llm-2"),
                                       .rawInitialResponse = QStringLiteral("{\"reply\":\"Zażółć\"}"),
                                       .languageModel = QStringLiteral("deepseek-flash")};
}

TEST_F(DiagnosticStoresTest, TutorReplyFailureFileHoldsTheLatestRecordInItsMemberOrder)
{
    FileTutorReplyFailureDiagnosticStore store(folder);
    // Saved first so that the later comparison proves replacement: had the second save appended,
    // both records would be in the file.
    runCoroutine(store.save(tutorReplyFailure(TutorReplyFailureEvent::attemptFailed)));
    TutorReplyFailureDiagnostic second = tutorReplyFailure(TutorReplyFailureEvent::retriesExhausted);
    // Only the code changes, not the class. The file is expected to hold "worker_timeout" beside
    // "http", so the store writes the class it is given and does not derive it from the code.
    second.failureCode = QStringLiteral("worker_timeout");
    runCoroutine(store.save(second));

    // The duration of 4,567,899 microseconds appears as 4567, so the fraction is cut off; rounding
    // would give 4568. Polish letters are expected as plain UTF-8 rather than as escapes, while
    // quotes inside the stored reply are escaped.
    EXPECT_EQ(
        fileText(FileTutorReplyFailureDiagnosticStore::fileName),
        QByteArray(R"({"event":"retriesExhausted","conversationId":"anna","failureClass":"http",)"
                   R"("failureStage":"repair","failureCode":"worker_timeout","attemptsPerformed":3,"gatewayCalls":4,)"
                   R"("durationMs":4567,"gatewayResponseStatus":503,"rawInitialResponse":"{\"reply\":\"Zażółć\"}",)"
                   R"("repairInstructionSent":null,"rawRepairResponse":null,"rawProviderResponse":"busy",)"
                   R"("providerResponseStatus":503,"llmStage":"tutor_repair","languageModel":"deepseek-flash",)"
                   R"("requestId":"llm-2"})"));
    // No ".next" sibling may be left beside the file once the saves have finished.
    EXPECT_FALSE(QFile::exists(appSupport.kelmoraFile(FileTutorReplyFailureDiagnosticStore::fileName + ".next")));
}

TEST_F(DiagnosticStoresTest, FilesAndTheirFolderAreTheOwnersAlone)
{
    // One store that replaces its file and one journal are both used, so that the permissions are
    // checked for either way of writing.
    FileTutorReplyFailureDiagnosticStore replaced(folder);
    FileTutorCorrectionGuardDiagnosticStore journal(folder);
    runCoroutine(replaced.save(tutorReplyFailure(TutorReplyFailureEvent::attemptFailed)));
    runCoroutine(journal.save({QStringLiteral("anna"), QStringLiteral("llm-1"), QStringLiteral("identical"),
                               QStringLiteral("I goes"), QStringLiteral("I go"), std::nullopt}));
    // The folder did not exist before the saves, so this mode is the one the stores gave it: full
    // access for the owner and none for group or others. The files get 0600, which also leaves out
    // execute.
    EXPECT_EQ(modeOf(folder), 0700);
    for (const QString& name :
         {FileTutorReplyFailureDiagnosticStore::fileName, FileTutorCorrectionGuardDiagnosticStore::fileName})
        EXPECT_EQ(modeOf(appSupport.kelmoraFile(name)), 0600) << name.toStdString();
}

TEST_F(DiagnosticStoresTest, ConcurrentSavesOfOneFileAllSucceed)
{
    FileTutorReplyFailureDiagnosticStore store(folder);
    QList<TaskProbe<void>> probes;
    // All eight saves are started before any is waited for, so they can overlap on the same file.
    // Each has its own attemptsPerformed, which makes it possible to tell whose record remains.
    for (int attempt = 1; attempt <= 8; ++attempt) {
        TutorReplyFailureDiagnostic diagnostic = tutorReplyFailure(TutorReplyFailureEvent::attemptFailed);
        diagnostic.attemptsPerformed = attempt;
        probes.append(TaskProbe<void>(store.save(diagnostic)));
    }
    // The results may be read only once every probe is done, so a timeout here ends the test
    // instead of reading unfinished tasks.
    ASSERT_TRUE(
        waitUntil([&] { return std::all_of(probes.begin(), probes.end(), [](const auto& p) { return p.isDone(); }); }));
    for (const auto& probe : probes)
        EXPECT_TRUE(probe.succeeded()) << probe.failureText().toStdString();
    // The save started last must win, so overlapping saves keep their order. The comma after 8
    // ends the number, so a longer one such as 80 would not match.
    EXPECT_TRUE(fileText(FileTutorReplyFailureDiagnosticStore::fileName).contains("\"attemptsPerformed\":8,"));
}

TEST_F(DiagnosticStoresTest, ReportingStoreReportsOnlyExhaustedRetriesAndOnlyAfterTheWrite)
{
    FileTutorReplyFailureDiagnosticStore file(folder);
    // Wraps the file store: a save goes to the file first and then, for exhausted retries, on to
    // the quality sink.
    ReportingTutorReplyFailureDiagnosticStore store(file, quality);
    runCoroutine(store.save(tutorReplyFailure(TutorReplyFailureEvent::attemptFailed)));
    runCoroutine(store.save(tutorReplyFailure(TutorReplyFailureEvent::dataSaveFailed)));
    // Checked before the third save, so that an event from either earlier save cannot be mistaken
    // for the one expected next.
    EXPECT_TRUE(quality.events.isEmpty());
    runCoroutine(store.save(tutorReplyFailure(TutorReplyFailureEvent::retriesExhausted)));
    // The event's name is the failure class "http", not the more detailed failure code "http_503".
    EXPECT_EQ(quality.events,
              (QList<QPair<QString, QString>>{{QStringLiteral("tutor_reply_failure"), QStringLiteral("http")}}));

    // The earlier saves created the folder, so it must be removed before a file can take its
    // place. Clearing the list makes the final check cover only the failing save.
    quality.events.clear();
    QDir(folder).removeRecursively();
    blockTheFolder();
    // The same event that was reported above now fails to be written. The FileError must reach the
    // caller, and the list must stay empty, which proves that the report waits for the write.
    EXPECT_TRUE(failureOf<FileError>(store.save(tutorReplyFailure(TutorReplyFailureEvent::retriesExhausted))));
    EXPECT_TRUE(quality.events.isEmpty());
}

TEST_F(DiagnosticStoresTest, ProfileExtractionFailureAndAttemptRecords)
{
    FileProfileExtractionFailureDiagnosticStore store(folder);
    // The members are given by position, so their order in the struct matters here. The last one,
    // the request id, is empty and is expected as an explicit null.
    runCoroutine(store.save({ProfileExtractionField::name, QStringLiteral("call me Ola"), QStringLiteral("{}"),
                             QStringLiteral("name_absent_or_ambiguous"), QStringLiteral("{\"choices\":[]}"), 200,
                             QStringLiteral("profile_name"), std::nullopt}));
    EXPECT_EQ(
        fileText(FileProfileExtractionFailureDiagnosticStore::fileName),
        QByteArray(
            R"({"field":"name","input":"call me Ola","rawModelResponse":"{}","reason":"name_absent_or_ambiguous",)"
            R"("rawProviderResponse":"{\"choices\":[]}","gatewayResponseStatus":200,"llmStage":"profile_name",)"
            R"("requestId":null})"));

    // Has no provider response, and its error code differs from the earlier reason, so the two
    // records cannot be confused.
    LlmAttemptRecord attempt{.operationId = QStringLiteral("llm-op-1"),
                             .operation = QStringLiteral("profile_name"),
                             .stage = QStringLiteral("profile_name"),
                             .attempt = 2,
                             .maxAttempts = 3,
                             .errorCode = QStringLiteral("http_502"),
                             .requestId = QStringLiteral("llm-9"),
                             .gatewayStatus = 502};
    // Goes to the same file as save and replaces the record there. The attempt's error code
    // becomes the reason, and operationId, attempt and maxAttempts follow the usual members; a
    // plain save writes none of these three.
    runCoroutine(store.saveAttempt(ProfileExtractionField::name, QStringLiteral("call me Ola"), attempt));
    EXPECT_EQ(fileText(FileProfileExtractionFailureDiagnosticStore::fileName),
              QByteArray(R"({"field":"name","input":"call me Ola","rawModelResponse":null,"reason":"http_502",)"
                         R"("rawProviderResponse":null,"gatewayResponseStatus":502,"llmStage":"profile_name",)"
                         R"("requestId":"llm-9","operationId":"llm-op-1","attempt":2,"maxAttempts":3})"));
}

TEST_F(DiagnosticStoresTest, AcceptedExtractionIsRememberedForItsExactInput)
{
    FileProfileExtractionFailureDiagnosticStore store(folder);
    // Not awaited, unlike the saves: an accepted extraction is kept in the store object and read
    // back through the lookups below.
    store.recordAccepted({ProfileExtractionField::name, QStringLiteral("Ola"), 200, QStringLiteral("profile_name"),
                          QStringLiteral("{\"name\":\"Ola\"}"), QStringLiteral("raw"), QStringLiteral("llm-3")});
    EXPECT_EQ(store.rawModelResponseFor(ProfileExtractionField::name, QStringLiteral("Ola")),
              QStringLiteral("{\"name\":\"Ola\"}"));
    EXPECT_EQ(store.rawProviderResponseFor(ProfileExtractionField::name, QStringLiteral("Ola")), QStringLiteral("raw"));
    EXPECT_EQ(store.gatewayResponseStatusFor(ProfileExtractionField::name, QStringLiteral("Ola")), 200);
    EXPECT_EQ(store.llmStageFor(ProfileExtractionField::name, QStringLiteral("Ola")), QStringLiteral("profile_name"));
    // The lookup compares the exact text, so one trailing space is enough to find nothing.
    EXPECT_FALSE(store.rawModelResponseFor(ProfileExtractionField::name, QStringLiteral("Ola ")));
    // Remembering a success must leave the failure file uncreated.
    EXPECT_FALSE(QFile::exists(appSupport.kelmoraFile(FileProfileExtractionFailureDiagnosticStore::fileName)));
}

TEST_F(DiagnosticStoresTest, TranscriptRepairJournalAppendsRepairsAndModelAttempts)
{
    FileTranscriptRepairDiagnosticStore store(folder);
    // Fills the nested parts: a provider trace, one filter revert and a paragraph split that
    // itself failed. The split has a trace of its own with no status or response, so its nulls can
    // be told from the repair's values.
    TranscriptRepairDiagnostic applied{
        .finalizationId = QStringLiteral("stt-1"),
        .rawTranscript = QStringLiteral("i goes home"),
        .previousTutorContext = QStringLiteral("Where?"),
        .result = {.displayTranscript = QStringLiteral("I goes home."),
                   .differenceClass = TranscriptRepairDifferenceClass::formattingOnly,
                   .status = TranscriptRepairStatus::applied,
                   .providerTrace = TranscriptRepairProviderTrace{QStringLiteral("transcript_repair"),
                                                                  QStringLiteral("llm-4"), 200, QStringLiteral("{}")},
                   .filterReverts = {{QStringLiteral("number"), QStringLiteral("two"), QStringLiteral("2")}}},
        .paragraphSplit = ParagraphSplitDiagnostic{
            .status = ParagraphSplitStatus::failed,
            .errorCode = QStringLiteral("worker_timeout"),
            .providerTrace = TranscriptRepairProviderTrace{QStringLiteral("paragraph_split"), QStringLiteral("llm-5"),
                                                           std::nullopt, std::nullopt}}};
    // The opposite case, with no tutor context, trace, reverts or split, to show what the journal
    // writes when these are absent.
    TranscriptRepairDiagnostic fallback{.finalizationId = QStringLiteral("stt-2"),
                                        .rawTranscript = QStringLiteral("hello"),
                                        .result = {.displayTranscript = QStringLiteral("hello"),
                                                   .differenceClass = TranscriptRepairDifferenceClass::processingFailed,
                                                   .status = TranscriptRepairStatus::fallbackRaw,
                                                   .errorCode = QStringLiteral("invalid_transcript_repair")}};
    runCoroutine(store.save(applied));
    runCoroutine(store.save(fallback));
    // The duration ends in 999 microseconds so that cutting off and rounding give different
    // results: 1,234,999 becomes 1234, not 1235.
    LlmAttemptRecord attempt{.operationId = QStringLiteral("llm-op-2"),
                             .operation = QStringLiteral("transcript_repair"),
                             .stage = QStringLiteral("transcript_repair"),
                             .attempt = 1,
                             .maxAttempts = 3,
                             .startedAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 589)),
                             .duration = 1'234'999us,
                             .errorCode = QStringLiteral("worker_timeout"),
                             .parseResult = QStringLiteral("not_reached")};
    // Shares the journal with the two repairs, so the three lines must appear in the order in
    // which they were saved.
    runCoroutine(store.saveAttempt(attempt));

    const QList<QByteArray> lines = fileLines(appSupport.kelmoraFile(FileTranscriptRepairDiagnosticStore::fileName));
    ASSERT_EQ(lines.size(), 3);
    // The trace is flattened into stage, requestId, gatewayStatus and rawProviderResponse at the
    // top level, while the split keeps its own copies inside its object. A failed split still
    // writes both counters, as 0.
    EXPECT_EQ(
        lines[0],
        QByteArray(
            R"({"finalizationId":"stt-1","rawTranscript":"i goes home","previousTutorContext":"Where?",)"
            R"("displayTranscript":"I goes home.","promptVersion":"transcript_repair_r2_f2","status":"applied",)"
            R"("differenceClass":"formattingOnly","errorCode":null,"stage":"transcript_repair","requestId":"llm-4",)"
            R"("gatewayStatus":200,"rawProviderResponse":"{}",)"
            R"("filterReverts":[{"rule":"number","original":"two","model":"2"}],)"
            R"("paragraphSplit":{"status":"failed","errorCode":"worker_timeout","stage":"paragraph_split",)"
            R"("requestId":"llm-5","gatewayStatus":null,"rawProviderResponse":null,"paragraphBreaks":0,)"
            R"("sentenceEndsInserted":0}})"));
    // Absent parts are not all treated alike: the missing trace leaves four nulls, the missing
    // reverts an empty array, and the missing split drops its key altogether.
    EXPECT_EQ(
        lines[1],
        QByteArray(R"({"finalizationId":"stt-2","rawTranscript":"hello","previousTutorContext":null,)"
                   R"("displayTranscript":"hello","promptVersion":"transcript_repair_r2_f2","status":"fallbackRaw",)"
                   R"("differenceClass":"processingFailed","errorCode":"invalid_transcript_repair","stage":null,)"
                   R"("requestId":null,"gatewayStatus":null,"rawProviderResponse":null,"filterReverts":[]})"));
    // Model attempts start with "kind", which the repair lines lack, so a reader can tell the two
    // apart. The start time keeps its milliseconds and carries no zone offset.
    EXPECT_EQ(
        lines[2],
        QByteArray(R"({"kind":"llm_attempt","operationId":"llm-op-2","operation":"transcript_repair","attempt":1,)"
                   R"("maxAttempts":3,"stage":"transcript_repair","requestId":null,"errorCode":"worker_timeout",)"
                   R"("gatewayStatus":null,"parseResult":"not_reached","rawProviderResponse":null,)"
                   R"("startedAt":"2026-03-14T09:26:53.589","durationMs":1234})"));
}

TEST_F(DiagnosticStoresTest, GuardJournalsAppendTheirRecords)
{
    // The two guards share the folder but write to different files, so each journal is expected to
    // hold exactly one line.
    FileTutorCorrectionGuardDiagnosticStore corrections(folder);
    FileQuestionParagraphGuardDiagnosticStore questions(folder);
    runCoroutine(corrections.save({QStringLiteral("anna"), QStringLiteral("llm-1"), QStringLiteral("same_words"),
                                   QStringLiteral("I goes"), QStringLiteral("I go"), QStringLiteral("Use go.")}));
    runCoroutine(questions.save({QStringLiteral("anna"), QStringLiteral("llm-1"), QStringLiteral("anna"),
                                 QStringLiteral("Nice. Why?"), QStringLiteral("Nice.\n\nWhy?")}));
    EXPECT_EQ(fileLines(appSupport.kelmoraFile(FileTutorCorrectionGuardDiagnosticStore::fileName)),
              QList<QByteArray>{R"({"event":"correction_rejected","conversationId":"anna","requestId":"llm-1",)"
                                R"("reason":"same_words","userMessage":"I goes","correctionEnglishForm":"I go",)"
                                R"("correctionExplanation":"Use go."})"});
    // The line breaks inside replyAfter must be written as escapes. A raw line break would split
    // the record and break the rule of one record for each line.
    EXPECT_EQ(
        fileLines(appSupport.kelmoraFile(FileQuestionParagraphGuardDiagnosticStore::fileName)),
        QList<QByteArray>{R"({"event":"question_paragraph_separated","conversationId":"anna","requestId":"llm-1",)"
                          R"("tutorId":"anna","replyBefore":"Nice. Why?","replyAfter":"Nice.\n\nWhy?"})"});
}

TEST_F(DiagnosticStoresTest, SpeechRecognitionFailuresWriteOptionalMembersOnlyWhenKnownAndAlwaysReport)
{
    FileSpeechRecognitionFailureDiagnosticStore file(folder);
    ReportingSpeechRecognitionFailureDiagnosticStore store(file, quality);
    // The barest record: domain and code are written even when empty and 0, while reason,
    // waited_ms and attempt are left out rather than written as null.
    runCoroutine(store.save({SpeechRecognitionFailure{
        {}, 0, QStringLiteral("stop"), SpeechRecognitionFailureKind::noSpeech, std::nullopt}}));
    // Adds attempt 2 and a wait of 3,500,900 microseconds, written as 3500. The file puts
    // waited_ms before attempt, the reverse of the order in which they are given here.
    runCoroutine(
        store.save({SpeechRecognitionFailure{QStringLiteral("kAFAssistantErrorDomain"), 1110, QStringLiteral("start"),
                                             SpeechRecognitionFailureKind::transient, QStringLiteral("tts_handoff")},
                    2, 3'500'900us}));
    EXPECT_EQ(
        fileLines(appSupport.kelmoraFile(FileSpeechRecognitionFailureDiagnosticStore::fileName)),
        (QList<QByteArray>{R"({"domain":"","code":0,"stage":"stop","variant":"noSpeech"})",
                           R"({"domain":"kAFAssistantErrorDomain","code":1110,"stage":"start","variant":"transient",)"
                           R"("reason":"tts_handoff","waited_ms":3500,"attempt":2})"}));
    // Both failures are reported, unlike tutor replies, where the event decides. The kind of
    // failure serves as the event's name.
    EXPECT_EQ(
        quality.events,
        (QList<QPair<QString, QString>>{{QStringLiteral("speech_recognition_failure"), QStringLiteral("noSpeech")},
                                        {QStringLiteral("speech_recognition_failure"), QStringLiteral("transient")}}));
}

TEST_F(DiagnosticStoresTest, JournalWriteFailureReachesTheCallerAndReportsNothing)
{
    // Must come before any save, since a successful one would create the folder and leave no room
    // for the blocking file.
    blockTheFolder();
    FileSpeechRecognitionFailureDiagnosticStore file(folder);
    ReportingSpeechRecognitionFailureDiagnosticStore store(file, quality);
    // The content does not matter here, so a default failure is enough; the write itself has to
    // fail.
    EXPECT_TRUE(failureOf<FileError>(store.save({SpeechRecognitionFailure{}})));
    EXPECT_TRUE(quality.events.isEmpty());
}

} // namespace
} // namespace kelmora::test

namespace kelmora::test {
namespace {

TEST(SpeechRecognitionFailureDiagnostic, FromACapabilityFailureTakesTheAttemptOnlyOfAFailedNativeAttempt)
{
    // The host error is wrapped with attempt number 4 and an empty third argument. The diagnostic
    // is expected to be transient, to keep the 4, and to take its stage from the second argument
    // of fromCapabilityFailure.
    const engine::ChannelError hostError(QStringLiteral("speech_native_error.kAFAssistantErrorDomain.1107"));
    const auto attemptFailure = SpeechRecognitionFailureDiagnostic::fromCapabilityFailure(
        SpeechRecognitionAttemptFailure(hostError, 4, {}), QStringLiteral("stop"));
    EXPECT_EQ(attemptFailure.failure.kind, SpeechRecognitionFailureKind::transient);
    EXPECT_EQ(attemptFailure.failure.stage, QStringLiteral("stop"));
    EXPECT_EQ(attemptFailure.attempt, 4);
    EXPECT_FALSE(attemptFailure.waited);

    // A failure that is not a native attempt leaves only the stage set: the text
    // "audio_input_busy" does not appear in the result, and no attempt number is made up.
    const auto plain = SpeechRecognitionFailureDiagnostic::fromCapabilityFailure(
        ExternalCapabilityFailure(QStringLiteral("audio_input_busy")), QStringLiteral("start"));
    EXPECT_EQ(plain.failure, (SpeechRecognitionFailure{.stage = QStringLiteral("start")}));
    EXPECT_FALSE(plain.attempt);

    // The timeout's own name becomes the reason. Its six seconds are the limit it was given, and
    // they must not turn up as the time waited.
    const auto timeout = SpeechRecognitionFailureDiagnostic::fromCapabilityFailure(
        SpeechRecognitionTimeout(QStringLiteral("recognizer_start"), std::chrono::seconds(6)), QStringLiteral("start"));
    EXPECT_EQ(timeout.failure.reason, QStringLiteral("recognizer_start"));
    EXPECT_FALSE(timeout.waited);
}

} // namespace
} // namespace kelmora::test
