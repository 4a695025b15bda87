#pragma once

#include "app/core/composition/application_screen_host_navigator.h"
#include "app/core/state/persistent_data_mode.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>

namespace kelmora::engine {
class Messenger;
}

namespace kelmora {

class ApplicationStateStore;
class Clock;
class ConversationService;
class DailyUsageLimit;
class FileProfileExtractionFailureDiagnosticStore;
class FileQuestionParagraphGuardDiagnosticStore;
class FileSpeechRecognitionFailureDiagnosticStore;
class FileTranscriptRepairDiagnosticStore;
class FileTutorCorrectionGuardDiagnosticStore;
class FileTutorReplyFailureDiagnosticStore;
class HostAppVersionAdapter;
class HostAudioPermissionsAdapter;
class HostDeviceIdentifierAdapter;
class HostMicrophoneAdapter;
class HostSpeechRecognitionAdapter;
class HostSpeechSynthesisAdapter;
class HostSystemVoiceCatalogAdapter;
class HostVoiceCatalogHandoffDiagnosticsAdapter;
class HttpQualityEventClient;
class LanguageModelTranslationService;
class LanguageVariantService;
class LearnerLanguageSource;
class OnboardingService;
class PermissionRecoveryController;
class ProfileService;
class ProductErrorReporter;
class ReportingSpeechRecognitionFailureDiagnosticStore;
class ReportingTutorReplyFailureDiagnosticStore;
class RoutingLlmAttemptRecorder;
class SpeechInputService;
class SpeechOutputService;
class TutoringServiceOperations;
class VoiceCatalogService;
class VoiceSelectionService;
class WorkerLanguageModelApi;

// What the composition is built on; the messenger and the reporter must outlive the factory.
struct ApplicationCompositionRequest {
    engine::Messenger* messenger = nullptr;
    PersistentDataMode persistentDataMode = PersistentDataMode::defaultData;
    // The folder of every file of the library, <app support>/Kelmora; it need not exist yet.
    QString supportFolder{};
    // The tutoring service's base URL, ending in /api.
    QUrl serviceBaseUrl{};
    ProductErrorReporter* reporter = nullptr;
    std::shared_ptr<Clock> clock{};
};

// Takes the quality client out of the reporter before it goes, also when a composition fails.
struct UninstallQualityClient {
    ProductErrorReporter* reporter = nullptr;
    void operator()(HttpQualityEventClient* client) const;
};

// The library's object graph: the state store on the data file the mode selects, one adapter per
// host channel, the diagnostic stores, the quality event client (installed into the reporter), the
// daily usage limit, the tutoring-service client and the services built on them. One instance
// lives for the process and owns all of them; nothing is read from disk while it is built.
class ApplicationDependencyFactory {
public:
    static inline const QString dataFileName = QStringLiteral("application-data.json");
    static inline const QString personalDataFileName = QStringLiteral("application-data.personal.json");

    // Builds everything in its fixed order. An invalid service URL fails it (ArgumentError).
    static QCoro::Task<std::unique_ptr<ApplicationDependencyFactory>>
    createForHost(ApplicationCompositionRequest request);

    ~ApplicationDependencyFactory();
    ApplicationDependencyFactory(const ApplicationDependencyFactory&) = delete;
    ApplicationDependencyFactory& operator=(const ApplicationDependencyFactory&) = delete;

    // Once, before anything else is used: the learner's language for every request from now on.
    void useLearnerLanguageSource(const LearnerLanguageSource& source);

    // What the screen host's navigator is made from; valid as long as the factory.
    ApplicationScreenHostNavigator::Services navigatorServices() const;

    ApplicationStateStore& store() const { return *store_; }
    HostAudioPermissionsAdapter& audioPermissions() const { return *audioPermissions_; }
    HostMicrophoneAdapter& microphone() const { return *microphone_; }
    HostSpeechRecognitionAdapter& speechRecognition() const { return *speechRecognition_; }
    HostVoiceCatalogHandoffDiagnosticsAdapter& voiceCatalogHandoff() const { return *voiceCatalogHandoff_; }
    WorkerLanguageModelApi& languageModelClient() const { return *languageModelClient_; }
    TutoringServiceOperations& modelOperations() const { return *modelOperations_; }
    VoiceCatalogService& installedVoices() const { return *installedVoices_; }
    SpeechOutputService& speechOutput() const { return *speechOutput_; }
    ProfileService& profileService() const { return *profileService_; }
    SpeechInputService& speechInputService() const { return *speechInputService_; }
    LanguageVariantService& languageVariantService() const { return *languageVariantService_; }
    VoiceSelectionService& voiceSelectionService() const { return *voiceSelectionService_; }
    PermissionRecoveryController& permissionRecoveryController() const { return *permissionRecoveryController_; }
    ConversationService& conversationService() const { return *conversationService_; }
    OnboardingService& onboardingService() const { return *onboardingService_; }

private:
    explicit ApplicationDependencyFactory(ApplicationCompositionRequest request);

    ApplicationCompositionRequest request_;
    // Declared in the order they are made, so that each is destroyed before what it uses.
    std::unique_ptr<ApplicationStateStore> store_;
    std::unique_ptr<HostDeviceIdentifierAdapter> deviceIdentifier_;
    std::unique_ptr<HostAppVersionAdapter> appVersion_;
    std::unique_ptr<HttpQualityEventClient, UninstallQualityClient> qualityEvents_;
    std::unique_ptr<FileTutorReplyFailureDiagnosticStore> tutorReplyFailureFile_;
    std::unique_ptr<ReportingTutorReplyFailureDiagnosticStore> tutorReplyFailures_;
    std::unique_ptr<FileProfileExtractionFailureDiagnosticStore> profileExtractionFailures_;
    std::unique_ptr<FileTranscriptRepairDiagnosticStore> transcriptRepairs_;
    std::unique_ptr<FileTutorCorrectionGuardDiagnosticStore> correctionGuard_;
    std::unique_ptr<FileQuestionParagraphGuardDiagnosticStore> questionParagraphGuard_;
    std::unique_ptr<FileSpeechRecognitionFailureDiagnosticStore> speechRecognitionFailureFile_;
    std::unique_ptr<ReportingSpeechRecognitionFailureDiagnosticStore> speechRecognitionFailures_;
    std::unique_ptr<HostSystemVoiceCatalogAdapter> systemVoiceCatalog_;
    std::unique_ptr<DailyUsageLimit> dailyUsageLimit_;
    std::unique_ptr<RoutingLlmAttemptRecorder> attemptRecorder_;
    std::unique_ptr<WorkerLanguageModelApi> languageModelClient_;
    std::unique_ptr<TutoringServiceOperations> modelOperations_;
    std::unique_ptr<HostAudioPermissionsAdapter> audioPermissions_;
    std::unique_ptr<HostMicrophoneAdapter> microphone_;
    std::unique_ptr<HostSpeechRecognitionAdapter> speechRecognition_;
    std::unique_ptr<HostSpeechSynthesisAdapter> speechSynthesis_;
    std::unique_ptr<HostVoiceCatalogHandoffDiagnosticsAdapter> voiceCatalogHandoff_;
    std::unique_ptr<VoiceCatalogService> installedVoices_;
    std::unique_ptr<SpeechOutputService> speechOutput_;
    std::unique_ptr<LanguageModelTranslationService> profileTranslations_;
    std::unique_ptr<ProfileService> profileService_;
    std::unique_ptr<SpeechInputService> speechInputService_;
    std::unique_ptr<LanguageVariantService> languageVariantService_;
    std::unique_ptr<VoiceSelectionService> voiceSelectionService_;
    std::unique_ptr<PermissionRecoveryController> permissionRecoveryController_;
    std::unique_ptr<ConversationService> conversationService_;
    std::unique_ptr<OnboardingService> onboardingService_;
};

} // namespace kelmora
