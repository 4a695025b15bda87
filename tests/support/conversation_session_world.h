/*
 * Builds the services a conversation session needs in tests, with real limit logic but scripted
 * speech and recording stores. ConversationSessionWorld adds the daily limit and the diagnostic
 * stores to the speech world it inherits. Its sessionServices() joins them with the state store,
 * the model work and the language callback that the test supplies. After a turn the test can look
 * into the world's own record members to see what the session reported.
 */
#pragma once

#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/diagnostics/question_paragraph_guard_diagnostic_store.h"
#include "app/conversation/diagnostics/transcript_repair_diagnostic_store.h"
#include "app/conversation/diagnostics/tutor_correction_guard_diagnostic_store.h"
#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"
#include "app/conversation/operations/dialect_detector.h"
#include "app/conversation/operations/language_model_api.h"
#include "app/conversation/operations/transcript_paragraph_splitter.h"
#include "app/conversation/operations/transcript_repair_processor.h"
#include "app/conversation/session/conversation_session.h"
#include "tests/support/recording_diagnostic_store.h"
#include "tests/support/scripted_speech_input_world.h"

#include <functional>

namespace kelmora::test {

using RecordingFailureRecords = RecordingStore<TutorReplyFailureDiagnosticStore, TutorReplyFailureDiagnostic>;
using RecordingCorrectionGuardRecords
    = RecordingStore<TutorCorrectionGuardDiagnosticStore, TutorCorrectionGuardDiagnostic>;
using RecordingQuestionParagraphRecords
    = RecordingStore<QuestionParagraphGuardDiagnosticStore, QuestionParagraphGuardDiagnostic>;

class RecordingTranscriptRepairRecords final
    : public RecordingStore<TranscriptRepairDiagnosticStore, TranscriptRepairDiagnostic> {
public:
    // An attempt is accepted and dropped, and the task finishes without suspending. A test
    // therefore finds nothing about attempts here, only what the inherited store records.
    QCoro::Task<void> saveAttempt(LlmAttemptRecord) override { co_return; }
};

// The model work of a session: scripted in session tests, the real operations where a whole turn runs.
struct ConversationModelWork {
    // The four members are references, so passing this struct by value copies no model work. The
    // test owns the objects behind them and has to keep them alive while a session uses them.
    LanguageModelApi& replies;
    TranscriptRepairProcessor& repair;
    TranscriptParagraphSplitter& splitter;
    DialectDetector& detector;
};

// What a conversation session stands on besides its store and its model work: the scripted speech
// input world, the daily limit and diagnostic stores that record.
struct ConversationSessionWorld : ScriptedSpeechInputWorld {
    // Only the store, the model work and the language callback can differ between calls. The rest
    // are members of this one world, so sessions built from the same world share its daily limit,
    // clock and records.
    ConversationSessionServices sessionServices(ApplicationStateStore& store, ConversationModelWork work,
                                                std::function<Locale()> learnerLanguage)
    {
        // Designated initializers must follow the order in which ConversationSessionServices
        // declares its fields, so a new service has to be added at its matching place.
        return ConversationSessionServices{.store = store,
                                           .tutorReplies = work.replies,
                                           .transcriptRepair = work.repair,
                                           .paragraphSplitter = work.splitter,
                                           .dialectDetector = work.detector,
                                           .speechInput = speechInput,
                                           .speechOutput = hostedOutput.speechOutput,
                                           .dailyLimit = dailyLimit,
                                           .tutorReplyFailures = failureRecords,
                                           .correctionGuard = correctionGuardRecords,
                                           .questionParagraphGuard = questionParagraphRecords,
                                           .speechRecognitionFailures = speechDiagnostics,
                                           .transcriptRepairs = transcriptRepairRecords,
                                           .clock = clock,
                                           .learnerLanguage = std::move(learnerLanguage)};
    }

    // The limit is built from the clock of the base class. Bases are constructed before members,
    // so the clock already exists here, and it is destroyed after the limit.
    DailyUsageLimit dailyLimit{clock};
    RecordingFailureRecords failureRecords;
    RecordingCorrectionGuardRecords correctionGuardRecords;
    RecordingQuestionParagraphRecords questionParagraphRecords;
    RecordingTranscriptRepairRecords transcriptRepairRecords;
};

} // namespace kelmora::test
