/*
 * Maps destinations to rows that build their screens and, where needed, name a key for them. A
 * builder reads the services and the navigator's fields as they are at that moment, and returns
 * null through missing when a required value is absent. The screens' callbacks mostly call the
 * navigator and do not replace widgets themselves; the host looks up the next row after the
 * navigator changes. Building a conversation also consumes one-time values, so a builder must run
 * once per new screen and not as a query.
 */
#include "app/shell/destination_views.h"

#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/ui_environment.h"
#include "app/core/composition/application_screen_host_navigator.h"
#include "app/core/composition/recent_tutor_ids.h"
#include "app/core/state/application_state_store.h"
#include "app/core/state/stored_configuration.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/profile/profile_service.h"
#include "app/screens/advertisement/conversation_advertisement_screen.h"
#include "app/screens/conversation/conversation_screen_host.h"
#include "app/screens/setup/dialect_selection/dialect_selection_screen.h"
#include "app/screens/setup/onboarding/onboarding_screen.h"
#include "app/screens/setup/profile_setup/profile_setup_screen.h"
#include "app/screens/setup/tutor_selection/tutor_selection_screen.h"
#include "app/screens/setup/ui_language/ui_language_screen.h"
#include "app/screens/setup/welcome/welcome_screen.h"
#include "app/screens/variant_gate/variant_gate_screen.h"
#include "app/shell/product_status_page.h"
#include "app/speech/input/permission_recovery_controller.h"
#include "app/speech/input/speech_input_service.h"
#include "app/speech/onboarding/language_variants.h"
#include "app/texts/app_localizations.h"
#include "app/texts/tutor_catalog.h"
#include "base/detached_task.h"
#include "base/error_description.h"
#include "base/errors.h"

#include <QHash>
#include <QPointer>

namespace kelmora {

namespace {
// A failure the screen has nothing to do with: the navigator has reset its own state.
void dropFailures(QCoro::Task<void> operation, const QString& context)
{
    // The wrapper owns the operation until it ends, and its catch keeps exceptions from reaching
    // runDetached. It is mutable because awaiting the moved task changes the captured value.
    auto run = [operation = std::move(operation)]() mutable -> QCoro::Task<void> {
        try {
            co_await std::move(operation);
        } catch (...) {
        }
    };
    runDetached(std::move(run), context);
}

// The error is recorded and not thrown, so a builder can return this result directly. The host
// takes the null as a sign to show its loading status in place of the screen.
QWidget* missing(const DestinationServices& services, const QString& what)
{
    if (services.recordError)
        services.recordError(std::make_exception_ptr(StateError(what)));
    return nullptr;
}

QWidget* uiLanguageScreen(const DestinationServices& services, QWidget* parent)
{
    LearnerLanguageChoice* choice = ui::UiEnvironment::learnerLanguageChoiceOf(parent);
    if (!choice)
        return missing(services, QStringLiteral("The UI language screen needs a learner language choice."));
    // Copied to a local so that the callbacks capture the navigator itself and not the services
    // reference, which is a parameter of this call. The other builders do the same.
    ApplicationScreenHostNavigator* navigator = services.navigator;
    return new UiLanguageScreen(
        *choice,
        [choice, navigator = QPointer(navigator)] {
            // The order matters: if confirm throws, the navigator is not moved on and the language
            // screen stays. The navigator is tested after the wait because it may be gone by then;
            // choice is a plain pointer and has to outlive the confirmation.
            auto proceed = [choice, navigator]() -> QCoro::Task<void> {
                co_await choice->confirm();
                if (navigator)
                    co_await navigator->completeUiLanguageScreen();
            };
            runDetached(std::move(proceed), QStringLiteral("ui_language.continue"));
        },
        parent);
}

QWidget* tutorSelectionScreen(const DestinationServices& services, QWidget* parent)
{
    ApplicationScreenHostNavigator* navigator = services.navigator;
    // The loaded state is required because the recent tutors come from it. They are worked out at
    // build, and this row has no key, so a later change in the store does not rebuild the screen.
    const std::optional<ApplicationState> state = services.store->data();
    if (!state)
        return missing(services, QStringLiteral("The tutor selection needs the loaded state."));
    std::optional<EnglishDialect> dialect;
    // A missing configuration is no error here, unlike in variantGateScreen: the dialect stays
    // empty and the catalogue is still shown.
    if (const std::optional<UserConfiguration> configuration = storedConfiguration(*services.store))
        dialect = configuration->currentEnglishDialect;
    return new TutorSelectionScreen({.tutors = tutorCatalog(),
                                     .recentTutorIds = recentTutorIds(*state),
                                     .dialect = dialect,
                                     .onVariantChange =
                                         [navigator](EnglishDialect chosen) {
                                             // The screen is not told how the request ends,
                                             // whereas the conversation's requestVariantChange
                                             // hands the task back to its screen.
                                             dropFailures(navigator->requestCatalogVariantChange(chosen),
                                                          QStringLiteral("tutor_selection.variant"));
                                         },
                                     .onSelect = [navigator](const Tutor& tutor) { navigator->selectTutor(tutor); },
                                     .onBack = [navigator] { navigator->returnToWelcome(); }},
                                    parent);
}

// A lost permission seen by the wizard becomes the pending interruption of the recovery view.
std::function<QCoro::Task<void>(PermissionInterruption)> reportInterruption(PermissionRecoveryController* recovery)
{
    // Without a recovery controller the result is an empty function, so the exit is absent and not
    // a call through null. Otherwise the task of report is returned, which lets the wizard wait
    // for it.
    if (!recovery)
        return {};
    return [recovery](PermissionInterruption interruption) { return recovery->report({.interruption = interruption}); };
}

QWidget* configureDialectScreen(const DestinationServices& services, QWidget* parent)
{
    if (!services.setup)
        return missing(services, QStringLiteral("The dialect wizard needs the set-up services."));
    ApplicationScreenHostNavigator* navigator = services.navigator;
    // onFinished returns the navigator's task, so the wizard can wait for the configuration to be
    // completed and see its failure. No gender is set here; changeVoiceScreen runs the same wizard
    // with the tutor's voice gender.
    return new OnboardingScreen(
        {.services = services.setup->wizard,
         .exits = {.onBack = [navigator] { navigator->returnToDialectSelection(); },
                   .onFinished = [navigator] { return navigator->completeDialectConfiguration(); },
                   .onPermissionInterrupted = reportInterruption(services.recovery)},
         .dialect = navigator->fields().variantTarget},
        parent);
}

QWidget* changeVoiceScreen(const DestinationServices& services, QWidget* parent)
{
    if (!services.setup)
        return missing(services, QStringLiteral("The voice change needs the set-up services."));
    ApplicationScreenHostNavigator* navigator = services.navigator;
    // A reference into the navigator's fields, used just while building; the callbacks capture the
    // navigator and not this reference.
    const std::optional<Tutor>& tutor = navigator->fields().selectedTutor;
    if (!tutor)
        return missing(services, QStringLiteral("The voice change needs the selected tutor."));
    // Back and finishing share this one exit, so leaving the voice change early leads to the same
    // navigator call as completing it.
    const auto complete = [navigator] { navigator->completeProfileVoiceChange(); };
    return new OnboardingScreen({.services = services.setup->wizard,
                                 .exits = {.onBack = complete,
                                           .onFinished = [complete]() -> QCoro::Task<void> {
                                               // Nothing is awaited here; the coroutine form is
                                               // needed because onFinished has to return a task.
                                               complete();
                                               co_return;
                                           },
                                           .onPermissionInterrupted = reportInterruption(services.recovery)},
                                 .dialect = navigator->fields().selectedDialect,
                                 .gender = tutor->voiceGender},
                                parent);
}

QWidget* collectUserProfileScreen(const DestinationServices& services, QWidget* parent)
{
    if (!services.setup)
        return missing(services, QStringLiteral("The profile set-up needs the set-up services."));
    ApplicationScreenHostNavigator* navigator = services.navigator;
    const std::optional<Tutor>& tutor = navigator->fields().selectedTutor;
    if (!tutor)
        return missing(services, QStringLiteral("The profile set-up needs the selected tutor."));
    // The callbacks hold pointers to the two services, which therefore have to outlive the screen.
    ProfileService* profiles = &services.setup->profiles;
    SpeechInputService* speechInput = &services.setup->wizard.speechInput;
    return new ProfileSetupScreen(
        {.tutor = *tutor,
         .store = *services.store,
         .startSetup
         = [profiles](const std::optional<UserProfile>& existing) { return profiles->startSetup(existing); },
         .startProfileInput = [speechInput] { return speechInput->startProfileInput(); }},
        [navigator] { navigator->returnToTutorSelection(); }, parent);
}

// The key decides when a conversation gets a new screen. For tutor "a1", no context gives
// "conversation-a1", and training from turn "t7" gives "conversation-training:a1:t7". Starting
// training, or training from another turn, therefore replaces the screen. Without context or tutor
// the key is "conversation-" and the builder then reports the missing tutor.
QString conversationKey(const DestinationServices& services)
{
    const NavigationFields& fields = services.navigator->fields();
    if (!fields.conversationContext)
        return QStringLiteral("conversation-") + (fields.selectedTutor ? fields.selectedTutor->id : QString());
    if (const auto* training = std::get_if<TrainingConversationContext>(&*fields.conversationContext))
        return QStringLiteral("conversation-training:%1:%2").arg(training->tutorId, training->trainingSourceTurnId);
    return QStringLiteral("conversation-") + contextTutorId(*fields.conversationContext);
}

QWidget* conversationScreen(const DestinationServices& services, QWidget* parent)
{
    if (!services.conversation)
        return missing(services, QStringLiteral("The conversation needs the conversation services."));
    ApplicationScreenHostNavigator* navigator = services.navigator;
    // A copy, so it stays as read even if the take calls below change the navigator's fields.
    const std::optional<Tutor> tutor = navigator->fields().selectedTutor;
    if (!tutor)
        return missing(services, QStringLiteral("The conversation needs the selected tutor."));
    // The last of the checks that can fail. They all come before the take calls, so a failed build
    // leaves the one-time values with the navigator.
    ui::FrameScheduler* frames = ui::FrameScheduler::of(parent);
    if (!frames)
        return missing(services, QStringLiteral("The conversation needs the frame scheduler."));
    // With no context set, a tutor "a1" gets a main conversation with tutorId "a1".
    const ConversationContext context
        = navigator->fields().conversationContext.value_or(MainConversationContext{.tutorId = tutor->id});
    // The finish callback keeps this value for the screen's whole life. That holds because a
    // training conversation has a key of its own and so does not share a screen with a main one.
    const bool training = std::holds_alternative<TrainingConversationContext>(context);
    // Taken once per new screen, in this order.
    const bool freshEntry = navigator->takeFreshConversationEntry();
    const bool suppressGreeting = navigator->takeFreshConversationGreetingSuppression();
    // The advertisement is a destination of its own, so showing it deletes the conversation
    // screen. A reply held back meanwhile has to come through the navigator to the new screen.
    std::optional<TutorReply> heldReply = navigator->takeReplyToSpeakAfterAdvertisement();
    // Captured as a pointer so that isVariantReady asks at the time of the call; an answer stored
    // at build would miss a variant that becomes ready later.
    LanguageVariants* variants = &services.conversation->variants;
    return new ConversationScreenHost(
        {.store = *services.store,
         .conversationService = services.conversation->conversations,
         .frames = *frames,
         .voices = services.conversation->installedVoices,
         .isVariantReady = [variants](EnglishDialect dialect) { return variants->isReady(dialect); },
         .exits = {.requestProfileVoiceChange = [navigator] { navigator->requestProfileVoiceChange(); },
                   .finish =
                       [navigator, training] {
                           if (training)
                               navigator->finishTraining();
                           else
                               navigator->returnToTutorSelection();
                       },
                   .showAdvertisementAfterCompletedTurn
                   = [navigator](const TutorReply& reply) { navigator->showAdvertisementAfterCompletedTurn(reply); },
                   .requestVariantChange
                   = [navigator](EnglishDialect dialect) { return navigator->requestVariantChange(dialect); }},
         .startTraining =
             [navigator](const QString& sourceTurnId) {
                 // The screen gets no task to wait for. When training starts, the changed key
                 // brings the new screen.
                 runDetached(navigator->startTraining(sourceTurnId), QStringLiteral("conversation.start_training"));
             },
         .request = {.tutor = *tutor,
                     .context = context,
                     .suppressFreshGreeting = suppressGreeting,
                     .freshConversationEntry = freshEntry,
                     .replyToSpeakAfterAdvertisement = std::move(heldReply)}},
        parent);
}

QWidget* advertisementScreen(const DestinationServices& services, QWidget* parent)
{
    ApplicationScreenHostNavigator* navigator = services.navigator;
    // closeReady is evaluated once, at build. The close callback is wrapped under a context name
    // because Qt does not support exceptions passing through its event handling.
    return new ConversationAdvertisementScreen(
        {.close
         = guardQtCallback(QStringLiteral("advertisement.close"), [navigator] { navigator->closeAdvertisement(); }),
         .closeReady = navigator->isAdvertisementCloseReady()},
        parent);
}

QWidget* variantGateScreen(const DestinationServices& services, QWidget* parent)
{
    ApplicationScreenHostNavigator* navigator = services.navigator;
    // The configuration is required because the gate shows the current dialect next to the target;
    // the tutor selection can do without it.
    const std::optional<UserConfiguration> configuration = storedConfiguration(*services.store);
    if (!configuration)
        return missing(services, QStringLiteral("The dialect gate needs the stored configuration."));
    const std::optional<EnglishDialect> target = navigator->fields().variantTarget;
    if (!target)
        return missing(services, QStringLiteral("The dialect gate needs the dialect change target."));
    // The three checks are read at build and all concern the target dialect. Voices are asked for
    // by gender, so one can be present while the other is missing.
    return new VariantGateScreen(
        {.currentDialect = configuration->currentEnglishDialect,
         .targetDialect = *target,
         .checks = {.hasSpeechRecognition = navigator->variantTargetSpeechConfirmed(),
                    .hasFemaleVoice = navigator->variantTargetHasVoice(TutorVoiceGender::female),
                    .hasMaleVoice = navigator->variantTargetHasVoice(TutorVoiceGender::male)},
         .stay
         = guardQtCallback(QStringLiteral("variant_gate.stay"), [navigator] { navigator->stayWithCurrentVariant(); }),
         .configure = guardQtCallback(QStringLiteral("variant_gate.configure"),
                                      [navigator] { navigator->configureVariantChange(); })},
        parent);
}

// The rows are built at the first call and then shared. Their functions take the services as an
// argument and capture nothing, so one table serves any host. The two status rows set
// inEntryCanvas to false and so fill the host even in the fixed window mode. A row with a constant
// key, or none, keeps its screen while the destination stays the same, whatever happens to the
// fields.
const QHash<ApplicationDestination, DestinationView>& table()
{
    static const QHash<ApplicationDestination, DestinationView> rows{
        {ApplicationDestination::loading,
         {.build = [](const DestinationServices&, QWidget* parent) -> QWidget* {
              return new ProductStatusPage(AppLocalizations::of(parent)->startupLoadingData(),
                                           QStringLiteral("application-loading"), parent);
          },
          .inEntryCanvas = false}},
        {ApplicationDestination::loadFailure,
         {.build = [](const DestinationServices& services, QWidget* parent) -> QWidget* {
              // This is the error of loading the store, reached as a normal destination; an
              // exception from the bootstrap itself is shown by the host without this table.
              const std::exception_ptr error = services.store->loadError();
              if (!error)
                  return missing(services, QStringLiteral("The load failure view needs the store's load error."));
              return new ProductStatusPage(
                  AppLocalizations::of(parent)->startupFailure(ErrorDescription::of(error).error),
                  QStringLiteral("application-startup-failure"), parent);
          },
          .inEntryCanvas = false}},
        {ApplicationDestination::uiLanguage, {.build = uiLanguageScreen}},
        {ApplicationDestination::welcome,
         {.build = [](const DestinationServices& services, QWidget* parent) -> QWidget* {
             ApplicationScreenHostNavigator* navigator = services.navigator;
             return new WelcomeScreen([navigator] { navigator->beginTutorSelection(); }, parent);
         }}},
        {ApplicationDestination::tutorSelection, {.build = tutorSelectionScreen}},
        {ApplicationDestination::dialectSelection,
         {.build = [](const DestinationServices& services, QWidget* parent) -> QWidget* {
             ApplicationScreenHostNavigator* navigator = services.navigator;
             return new DialectSelectionScreen({.onSelect =
                                                    [navigator](EnglishDialect dialect) {
                                                        // If the selection fails, the exception is dropped
                                                        // and the screen is not told.
                                                        dropFailures(navigator->selectDialect(dialect),
                                                                     QStringLiteral("dialect_selection.select"));
                                                    },
                                                .onBack = [navigator] { navigator->returnToTutorSelection(); }},
                                               parent);
         }}},
        {ApplicationDestination::configureDialect,
         {.build = configureDialectScreen,
          .key = [](const DestinationServices&) { return QStringLiteral("configure-dialect"); }}},
        {ApplicationDestination::changeVoice,
         {.build = changeVoiceScreen,
          .key = [](const DestinationServices&) { return QStringLiteral("profile-voice-change"); }}},
        {ApplicationDestination::collectUserProfile,
         {.build = collectUserProfileScreen,
          .key = [](const DestinationServices&) { return QStringLiteral("collect-user-profile"); }}},
        {ApplicationDestination::variantGate, {.build = variantGateScreen}},
        {ApplicationDestination::conversation, {.build = conversationScreen, .key = conversationKey}},
        {ApplicationDestination::conversationAdvertisement, {.build = advertisementScreen}},
    };
    return rows;
}
} // namespace

// Returns a copy of the row, or nothing for a destination without one; the host then shows its
// loading status and builds no screen.
std::optional<DestinationView> destinationViewFor(ApplicationDestination destination)
{
    const auto row = table().constFind(destination);
    if (row == table().constEnd())
        return std::nullopt;
    return *row;
}

} // namespace kelmora
