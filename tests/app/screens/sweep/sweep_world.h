#pragma once

#include "app/conversation/session/language_model_translation_service.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/profile/profile_service.h"
#include "app/screens/conversation/conversation_screen_layout_props.h"
#include "app/speech/input/bounded_speech_recognition.h"
#include "tests/app/screens/setup/onboarding/onboarding_screen_fixture.h"
#include "tests/support/manual_animation_driver.h"
#include "tests/support/recording_ui_language_platform.h"
#include "tests/support/scripted_language_model.h"
#include "tests/support/scripted_profile_extraction_store.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace kelmora {
namespace ui {
class UiEnvironment;
}
class LocalizationScope;
} // namespace kelmora

namespace kelmora::test {

// The application's root as the shell makes it (texts, theme and language choice of one UI
// language) over the real set-up sessions on scripted audio, a fake voice list and a real store,
// in a window of a given size. Screens are built one at a time on the root.
class SweepWorld : public OnboardingScreenFixture {
public:
    SweepWorld();
    ~SweepWorld() override;

    // The UI language and the window's size for every screen shown next.
    void useFrame(const QString& language, QSize size);
    QWidget* root() noexcept { return &root_; }

    // Replaces the shown screen with this one, laid over the whole root, and settles.
    void showScreen(QWidget* screen);
    void settle();
    // Clicks the shown control with this id and settles.
    void press(const QString& id);
    void closeScreen();

    // Screens of each destination, as the destination builders make them.
    void showUiLanguage();
    void showWelcome();
    void showTutorSelection();
    void showDialectSelection();
    void showOnboarding(const char* presentation);
    void showProfile(json::Json launchDebug);
    void showConversation(const ConversationScreenLayoutProps& props);
    void showAdvertisement();
    void showVariantGate();

    // A conversation in progress: a corrected turn, a plain one, the focus row with its topic,
    // an idle composer and a day with time left.
    static ConversationScreenLayoutProps conversationInProgress();
    // The ids of that conversation's newest reply and of its correction card.
    static QStringList newestReplyWithCorrection();

private:
    ManualAnimationDriver animations_;
    KeptRunningAnimation keptRunning_;
    QWidget root_;
    ui::UiEnvironment* environment_;
    LocalizationScope* scope_ = nullptr;
    std::unique_ptr<LearnerLanguageSource> languageSource_;
    RecordingUiLanguagePlatform uiLanguagePlatform_;
    std::unique_ptr<LearnerLanguageChoice> choice_;
    QPointer<QWidget> screen_;

    ScriptedLanguageModel model_;
    LanguageModelTranslationService translation_{{model_, [] { return Locale(QStringLiteral("en")); }}};
    ScriptedProfileExtractionStore extractionFailures_;
    ProfileService profiles_{{model_, store, translation_, extractionFailures_}};
    BoundedSpeechRecognition bounded_{{.recognition = recognition, .diagnostics = speechDiagnostics, .clock = clock}};
};

} // namespace kelmora::test
