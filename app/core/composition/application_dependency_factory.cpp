#include "app/core/composition/application_dependency_factory.h"

#include "app/channels/host_app_version_adapter.h"
#include "app/channels/host_audio_permissions_adapter.h"
#include "app/channels/host_device_identifier_adapter.h"
#include "app/channels/host_microphone_adapter.h"
#include "app/channels/host_speech_recognition_adapter.h"
#include "app/channels/host_speech_synthesis_adapter.h"
#include "app/channels/host_system_voice_catalog_adapter.h"
#include "app/channels/host_voice_catalog_handoff_diagnostics_adapter.h"
#include "app/conversation/client/daily_usage_limit.h"
#include "app/conversation/client/http_quality_event_client.h"
#include "app/conversation/client/worker_language_model_api.h"
#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "app/conversation/diagnostics/question_paragraph_guard_diagnostic_store.h"
#include "app/conversation/diagnostics/routing_llm_attempt_recorder.h"
#include "app/conversation/diagnostics/transcript_repair_diagnostic_store.h"
#include "app/conversation/diagnostics/tutor_correction_guard_diagnostic_store.h"
#include "app/conversation/diagnostics/tutor_reply_failure_diagnostic_store.h"
#include "app/conversation/operations/tutoring_service_operations.h"
#include "app/conversation/session/conversation_service.h"
#include "app/conversation/session/language_model_translation_service.h"
#include "app/core/composition/destination_after_tutor_and_dialect.h"
#include "app/core/diagnostics/product_error_reporter.h"
#include "app/core/state/application_state_store.h"
#include "app/profile/profile_service.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/input/speech_recognition_failure_diagnostic_store.h"
#include "app/speech/onboarding/language_variant_service.h"
#include "app/speech/onboarding/onboarding_service.h"
#include "app/speech/output/speech_output_service.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/speech/voices/voice_selection_service.h"
#include "base/errors.h"

namespace kelmora {

QCoro::Task<std::unique_ptr<ApplicationDependencyFactory>>
ApplicationDependencyFactory::createForHost(ApplicationCompositionRequest request)
{
    if (!request.messenger || !request.reporter || !request.clock)
        throw StateError(QStringLiteral("The composition needs a messenger, a reporter and a clock."));
    if (request.supportFolder.isEmpty())
        throw StateError(QStringLiteral("The application support folder is unknown."));
    co_return std::unique_ptr<ApplicationDependencyFactory>(new ApplicationDependencyFactory(std::move(request)));
}

ApplicationDependencyFactory::ApplicationDependencyFactory(ApplicationCompositionRequest request)
    : request_(std::move(request))
{
    engine::Messenger& messenger = *request_.messenger;
    Clock& clock = *request_.clock;
    const QString& folder = request_.supportFolder;

    store_ = ApplicationStateStore::fromPersistentFiles(folder + u'/' + dataFileName, request_.persistentDataMode,
                                                        folder + u'/' + personalDataFileName);

    deviceIdentifier_ = std::make_unique<HostDeviceIdentifierAdapter>(messenger);
    appVersion_ = std::make_unique<HostAppVersionAdapter>(messenger);

    ProductErrorReporter* reporter = request_.reporter;
    qualityEvents_ = {new HttpQualityEventClient(
                          request_.serviceBaseUrl, *appVersion_, [reporter] { return reporter->currentScreenName(); },
                          *deviceIdentifier_, clock),
                      UninstallQualityClient{reporter}};
    reporter->installQualityClient(qualityEvents_.get());

    tutorReplyFailureFile_ = std::make_unique<FileTutorReplyFailureDiagnosticStore>(folder);
    tutorReplyFailures_
        = std::make_unique<ReportingTutorReplyFailureDiagnosticStore>(*tutorReplyFailureFile_, *qualityEvents_);
    profileExtractionFailures_ = std::make_unique<FileProfileExtractionFailureDiagnosticStore>(folder);
    transcriptRepairs_ = std::make_unique<FileTranscriptRepairDiagnosticStore>(folder);
    correctionGuard_ = std::make_unique<FileTutorCorrectionGuardDiagnosticStore>(folder);
    questionParagraphGuard_ = std::make_unique<FileQuestionParagraphGuardDiagnosticStore>(folder);
    speechRecognitionFailureFile_ = std::make_unique<FileSpeechRecognitionFailureDiagnosticStore>(folder);
    speechRecognitionFailures_ = std::make_unique<ReportingSpeechRecognitionFailureDiagnosticStore>(
        *speechRecognitionFailureFile_, *qualityEvents_);

    systemVoiceCatalog_ = std::make_unique<HostSystemVoiceCatalogAdapter>(messenger);

    // The model id travels in each call's context (the default one unless a caller names another).
    dailyUsageLimit_ = std::make_unique<DailyUsageLimit>(clock);
    attemptRecorder_ = std::make_unique<RoutingLlmAttemptRecorder>(*tutorReplyFailures_, *transcriptRepairs_);
    languageModelClient_ = std::make_unique<WorkerLanguageModelApi>(
        request_.serviceBaseUrl,
        WorkerLanguageModelApiServices{.clock = clock,
                                       .deviceIdentifier = *deviceIdentifier_,
                                       .qualityEvents = *qualityEvents_,
                                       .dailyUsage = *dailyUsageLimit_});
    WorkerLanguageModelApi* client = languageModelClient_.get();
    modelOperations_ = std::make_unique<TutoringServiceOperations>(ModelOperationServices{
        .completions = *client,
        .clock = clock,
        .attemptRecorder = *attemptRecorder_,
        .profileExtractionFailures = *profileExtractionFailures_,
        .learnerLanguage = [client] { return client->learnerLanguage(); },
    });

    audioPermissions_ = std::make_unique<HostAudioPermissionsAdapter>(messenger);
    microphone_ = std::make_unique<HostMicrophoneAdapter>(messenger);
    speechRecognition_ = std::make_unique<HostSpeechRecognitionAdapter>(messenger);
    speechSynthesis_ = std::make_unique<HostSpeechSynthesisAdapter>(messenger, clock);
    voiceCatalogHandoff_ = std::make_unique<HostVoiceCatalogHandoffDiagnosticsAdapter>(messenger);

    installedVoices_ = std::make_unique<VoiceCatalogService>(*systemVoiceCatalog_);
    speechOutput_ = std::make_unique<SpeechOutputService>(SpeechOutputSynthesis::of(*speechSynthesis_), request_.clock);
    profileTranslations_ = std::make_unique<LanguageModelTranslationService>(LanguageModelTranslationDependencies{
        .model = *modelOperations_,
        .learnerLanguage = [client] { return client->learnerLanguage(); },
    });
    profileService_ = std::make_unique<ProfileService>(ProfileSetupDependencies{
        .model = *modelOperations_,
        .store = *store_,
        .translation = *profileTranslations_,
        .diagnostics = *profileExtractionFailures_,
    });
    speechInputService_ = std::make_unique<SpeechInputService>(SpeechInputService::Dependencies{
        .permissions = *audioPermissions_,
        .microphone = *microphone_,
        .recognition = *speechRecognition_,
        .speechOutput = *speechOutput_,
        .diagnostics = *speechRecognitionFailures_,
        .clock = clock,
    });
    languageVariantService_ = std::make_unique<LanguageVariantService>(*store_, *installedVoices_);
    voiceSelectionService_ = std::make_unique<VoiceSelectionService>(VoiceSelectionContext{
        .catalog = *installedVoices_,
        .store = *store_,
        .errorReporter = *reporter,
        .clock = request_.clock,
    });
    permissionRecoveryController_
        = std::make_unique<PermissionRecoveryController>(PermissionRecoveryController::Dependencies{
            .store = *store_,
            .speechInput = *speechInputService_,
            .reporter = *reporter,
        });
    conversationService_ = std::make_unique<ConversationService>(ConversationService::Dependencies{
        .sessions = {.store = *store_,
                     .tutorReplies = *modelOperations_,
                     .transcriptRepair = *modelOperations_,
                     .paragraphSplitter = *modelOperations_,
                     .dialectDetector = *modelOperations_,
                     .speechInput = *speechInputService_,
                     .speechOutput = *speechOutput_,
                     .dailyLimit = *dailyUsageLimit_,
                     .tutorReplyFailures = *tutorReplyFailures_,
                     .correctionGuard = *correctionGuard_,
                     .questionParagraphGuard = *questionParagraphGuard_,
                     .speechRecognitionFailures = *speechRecognitionFailures_,
                     .transcriptRepairs = *transcriptRepairs_,
                     .clock = clock,
                     .learnerLanguage = [client] { return client->learnerLanguage(); }},
        .permissionRecovery = *permissionRecoveryController_,
        .profileExtractionFailures = *profileExtractionFailures_,
    });
    onboardingService_ = std::make_unique<OnboardingService>(*store_, *installedVoices_);
}

ApplicationDependencyFactory::~ApplicationDependencyFactory() = default;

void UninstallQualityClient::operator()(HttpQualityEventClient* client) const
{
    reporter->installQualityClient(nullptr);
    delete client;
}

void ApplicationDependencyFactory::useLearnerLanguageSource(const LearnerLanguageSource& source)
{
    languageModelClient_->useLearnerLanguageSource(source);
}

ApplicationScreenHostNavigator::Services ApplicationDependencyFactory::navigatorServices() const
{
    ProductErrorReporter* reporter = request_.reporter;
    return {
        .store = store_.get(),
        .voices = installedVoices_.get(),
        .languageVariants = languageVariantService_.get(),
        .stepAfterTutorAndDialect = destinationAfterTutorAndDialect,
        .recordPublicAction = [reporter](const QString& action) { reporter->setLastPublicAction(action); },
    };
}

} // namespace kelmora
