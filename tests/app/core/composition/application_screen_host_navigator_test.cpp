/*
 * Drives the screen navigator through its transitions and checks the destination it derives from
 * its own fields, the loaded data and the readiness of the dialects. Every test and table row
 * builds a NavigatorWorld of its own, which scripts the surroundings (ready dialects, failing
 * saves, the step after selection) and records notifications, public actions and saved states.
 * Most paths load data, open the tutor selection and choose a tutor before the transition under
 * test, since the navigator refuses steps taken out of order. Tables cover the priority of
 * destinations, the guard on unloaded data and the failed checks; the later tests follow longer
 * paths.
 */
#include "app/core/composition/application_screen_host_navigator.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/onboarding/language_variants.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/shared_english_texts.h"
#include "app/texts/tutor_catalog.h"
#include "base/errors.h"
#include "base/shared_completion.h"
#include "tests/support/navigator_world.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace kelmora::test {
namespace {

using Destination = ApplicationDestination;
// In these tests us is the dialect taken from the saved configuration, and uk is the one that
// still has to be set up or is marked ready by hand.
constexpr auto us = EnglishDialect::us;
constexpr auto uk = EnglishDialect::uk;

// Fills the correction's kind, English form and explanation, so the form passed in decides whether
// the correction is complete. Training needs a complete one.
TutorReply correctedReply(QString englishForm)
{
    TutorReply reply;
    reply.reply = QStringLiteral("Nice.");
    reply.correctionKind = CorrectionKind::grammar;
    reply.correctionEnglishForm = std::move(englishForm);
    reply.correctionExplanation = QStringLiteral("Past tense.");
    return reply;
}

// Without a second argument the reply is empty, which gives a completed turn that has no
// correction.
ConversationTurn exchange(QString id, TutorReply reply = {})
{
    return ConversationTurn{
        .id = std::move(id), .userMessage = QStringLiteral("I go yesterday"), .tutorReply = std::move(reply)};
}

// Returns the message of a StateError. A call that ends normally gives a text no check expects, so
// the comparison fails and says why. Other exceptions pass through and fail the test.
QString stateErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const StateError& error) {
        return error.message();
    }
    return QStringLiteral("(no state error)");
}

TEST(NavigatorDestination, FollowsTheRuleInItsOrder)
{
    struct Case {
        const char* name;
        std::function<void(NavigatorWorld&)> arrange;
        Destination expected;
    };
    // Several rows make two conditions true at once to fix which one wins, so a change in the
    // order of the navigator's rule shows up here even when each condition still works alone.
    const std::vector<Case> cases{
        {"nothing loaded yet", [](NavigatorWorld&) {}, Destination::loading},
        {"first launch", [](NavigatorWorld& w) { w.load(std::nullopt, false); }, Destination::uiLanguage},
        {"ui language passed", [](NavigatorWorld& w) { w.load(); }, Destination::welcome},
        {"load failed", [](NavigatorWorld& w) { w.failLoad(); }, Destination::loadFailure},
        {"reloading after entry",
         [](NavigatorWorld& w) {
             w.load();
             w.navigator.beginTutorSelection();
             // The reload is held half-way, after the tutor selection has been opened. Loading
             // therefore comes before whatever the navigator's fields say.
             w.holdLoads = true;
             auto reload = w.store.load();
             runPendingEvents();
         },
         Destination::loading},
        {"a failed reload whatever the fields say",
         [](NavigatorWorld& w) {
             // Everything a conversation needs was in place before the load failed, so this shows
             // that a failed load outranks the fields.
             w.inConversation();
             w.failLoad();
         },
         Destination::loadFailure},
        {"entry started",
         [](NavigatorWorld& w) {
             w.load();
             w.navigator.beginTutorSelection();
         },
         Destination::tutorSelection},
        {"tutor chosen without a configuration",
         [](NavigatorWorld& w) {
             // Without a configuration, choosing a tutor leaves no dialect to take over, so the
             // learner is asked for one. The next row loads a configuration, which supplies the
             // dialect, but nothing has marked it ready, so the wizard opens instead.
             w.load();
             w.navigator.beginTutorSelection();
             w.navigator.selectTutor(firstTutor());
         },
         Destination::dialectSelection},
        {"tutor chosen, its dialect not ready",
         [](NavigatorWorld& w) {
             w.load(configuration());
             w.navigator.beginTutorSelection();
             w.navigator.selectTutor(firstTutor());
         },
         Destination::configureDialect},
        {"ready dialect, the next step says profile",
         [](NavigatorWorld& w) {
             // Once the tutor is chosen and the dialect is ready, the navigator asks a function
             // supplied from outside for the last step. The world answers with this value and
             // notes the dialect it was asked about.
             w.stepAfterSelection = Destination::collectUserProfile;
             w.inConversation();
         },
         Destination::collectUserProfile},
        {"ready dialect, the next step says conversation", [](NavigatorWorld& w) { w.inConversation(); },
         Destination::conversation},
        {"variant target not configured",
         [](NavigatorWorld& w) {
             w.inConversation();
             runCoroutine(w.navigator.requestVariantChange(uk));
         },
         Destination::variantGate},
        {"variant target being configured beats the gate",
         [](NavigatorWorld& w) {
             // Going on to configure uk keeps it as the target of the change, so the conditions
             // for the gate and for the wizard both hold, and the wizard has to win.
             w.inConversation();
             runCoroutine(w.navigator.requestVariantChange(uk));
             w.navigator.configureVariantChange();
         },
         Destination::configureDialect},
        {"voice change",
         [](NavigatorWorld& w) {
             w.inConversation();
             w.navigator.requestProfileVoiceChange();
         },
         Destination::changeVoice},
        {"the gate beats a voice change",
         [](NavigatorWorld& w) {
             w.inConversation();
             w.navigator.requestProfileVoiceChange();
             runCoroutine(w.navigator.requestVariantChange(uk));
         },
         Destination::variantGate},
        {"advertisement",
         [](NavigatorWorld& w) {
             // The advertisement is allowed after a completed turn, so the conversation starts
             // with one. With an empty conversation the same call throws, as the table of failed
             // checks shows.
             w.inConversation(ApplicationState::empty().copyWith(
                 {.userConfiguration = configuration(),
                  .conversations = OrderedMap<TurnList>{{firstTutor().id, TurnList{exchange("turn-1")}}}}));
             w.navigator.showAdvertisementAfterCompletedTurn(TutorReply{});
         },
         Destination::conversationAdvertisement},
        {"the selected dialect stops being ready",
         [](NavigatorWorld& w) {
             // No navigator method is called after the ready dialects are cleared. Readiness is
             // looked up whenever the destination is asked for, not remembered from the time the
             // tutor was chosen.
             w.inConversation();
             w.variants.ready.clear();
         },
         Destination::configureDialect},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        NavigatorWorld world;
        each.arrange(world);
        EXPECT_EQ(world.navigator.destination(), each.expected);
    }
}

TEST(NavigatorDestination, AStoreOrVoiceChangeIsPassedOnAndTheLastStepSeesTheSelectedDialect)
{
    NavigatorWorld world;
    world.inConversation();
    EXPECT_EQ(world.navigator.destination(), Destination::conversation);
    EXPECT_EQ(world.stepsAsked.back(), us);

    runCoroutine(world.voices.refresh());
    // Entering the conversation leaves the count at 0, so this is the one notification passed on
    // from the voice refresh. For the save below only a lower bound is checked: at least one more
    // has to arrive.
    EXPECT_EQ(world.notifications, 1);
    runCoroutine(world.store.saveUiLanguageScreenPassed());
    EXPECT_GE(world.notifications, 2);
}

TEST(NavigatorGuard, EveryGuardedTransitionNeedsLoadedDataAndRecordsItsActionFirst)
{
    // The action is the text recorded for the transition. It is noted before the guard runs, so it
    // is expected even from a call that throws.
    struct Case {
        const char* name;
        const char* action; // empty: the transition has no public action
        std::function<void(ApplicationScreenHostNavigator&)> call;
    };
    const std::vector<Case> cases{
        {"completeUiLanguageScreen", "ui-language-continue",
         [](auto& n) { runCoroutine(n.completeUiLanguageScreen()); }},
        {"beginTutorSelection", "welcome-start", [](auto& n) { n.beginTutorSelection(); }},
        {"returnToWelcome", "back-to-welcome", [](auto& n) { n.returnToWelcome(); }},
        {"selectTutor", "tutor-selection-x",
         [](auto& n) {
             // The tutor does not have to be in the catalogue: the guard throws before the id
             // matters, but the action "tutor-selection-x" has already been built from it.
             Tutor tutor;
             tutor.id = QStringLiteral("x");
             n.selectTutor(tutor);
         }},
        {"returnToTutorSelection", "", [](auto& n) { n.returnToTutorSelection(); }},
        {"selectDialect", "choose-variant-uk", [](auto& n) { runCoroutine(n.selectDialect(uk)); }},
        {"returnToDialectSelection", "", [](auto& n) { n.returnToDialectSelection(); }},
        {"completeDialectConfiguration", "", [](auto& n) { runCoroutine(n.completeDialectConfiguration()); }},
        {"requestVariantChange", "variant-pill-uk", [](auto& n) { runCoroutine(n.requestVariantChange(uk)); }},
        {"requestCatalogVariantChange", "catalog-variant-us",
         [](auto& n) { runCoroutine(n.requestCatalogVariantChange(us)); }},
        {"configureVariantChange", "variant-gate-configure", [](auto& n) { n.configureVariantChange(); }},
        {"stayWithCurrentVariant", "variant-gate-stay", [](auto& n) { n.stayWithCurrentVariant(); }},
        {"requestProfileVoiceChange", "voice-change-entry", [](auto& n) { n.requestProfileVoiceChange(); }},
        {"completeProfileVoiceChange", "voice-change-complete", [](auto& n) { n.completeProfileVoiceChange(); }},
        {"showAdvertisementAfterCompletedTurn", "", [](auto& n) { n.showAdvertisementAfterCompletedTurn({}); }},
        {"closeAdvertisement", "", [](auto& n) { n.closeAdvertisement(); }},
    };
    // Data that was never loaded and data whose load failed count the same for the guard: both
    // give the same message.
    for (const bool failedLoad : {false, true}) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (failedLoad ? " after a failed load" : " before loading"));
            NavigatorWorld world;
            if (failedLoad)
                world.failLoad();
            EXPECT_EQ(stateErrorOf([&] { each.call(world.navigator); }),
                      QStringLiteral("Application data must load successfully before navigation."));
            // The test looks at the first character. For "" that is the terminating zero, so an
            // empty list is expected; for "welcome-start" it is a list of one.
            EXPECT_EQ(world.actions, *each.action ? QStringList{each.action} : QStringList{});
            // Apart from the recorded action the refused call leaves no trace: no notification, no
            // save and no advertisement ready to be closed.
            EXPECT_EQ(world.notifications, 0);
            EXPECT_EQ(world.saver.count(), 0);
            EXPECT_FALSE(world.navigator.isAdvertisementCloseReady());
        }
    }
}

TEST(NavigatorChecks, AFailedCheckThrowsItsMessageAndChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(NavigatorWorld&)> arrange;
        std::function<void(ApplicationScreenHostNavigator&)> call;
        const char* message;
    };
    // The two shared starting points differ by one step: both load a configuration, but only the
    // second opens the tutor selection. Neither has a tutor chosen.
    const auto welcomed = [](NavigatorWorld& w) { w.load(configuration()); };
    const auto entered = [](NavigatorWorld& w) {
        w.load(configuration());
        w.navigator.beginTutorSelection();
    };
    const std::vector<Case> cases{
        {"a tutor before the selection is open", welcomed, [](auto& n) { n.selectTutor(firstTutor()); },
         "Tutor selection must be opened before choosing a tutor."},
        {"a dialect without a tutor", entered, [](auto& n) { runCoroutine(n.selectDialect(us)); },
         "A tutor must be selected before choosing a dialect."},
        {"back to dialect selection with neither tutor nor target", entered,
         [](auto& n) { n.returnToDialectSelection(); }, "A tutor is required to return to dialect selection."},
        {"finishing the wizard of a dialect that is not ready",
         [](NavigatorWorld& w) {
             // Choosing the tutor takes us from the configuration, but us is not among the ready
             // dialects, so the wizard cannot be finished. The next row fails with the same
             // message because there is no dialect at all.
             w.load(configuration());
             w.navigator.beginTutorSelection();
             w.navigator.selectTutor(firstTutor());
         },
         [](auto& n) { runCoroutine(n.completeDialectConfiguration()); },
         "The selected dialect must be fully configured before continuing."},
        {"finishing the wizard without any dialect", entered,
         [](auto& n) { runCoroutine(n.completeDialectConfiguration()); },
         "The selected dialect must be fully configured before continuing."},
        {"a variant change without a tutor", entered, [](auto& n) { runCoroutine(n.requestVariantChange(uk)); },
         "A tutor is required before changing a variant."},
        {"a variant change without a configuration",
         [](NavigatorWorld& w) {
             // The tutor check comes first, so this row chooses a tutor in order to reach the
             // check for a saved configuration.
             w.load();
             w.navigator.beginTutorSelection();
             w.navigator.selectTutor(firstTutor());
         },
         [](auto& n) { runCoroutine(n.requestVariantChange(uk)); },
         "A saved configuration is required before changing a variant."},
        {"configuring without a target", entered, [](auto& n) { n.configureVariantChange(); },
         "A variant change target is required before setup."},
        {"a voice change without a tutor", entered, [](auto& n) { n.requestProfileVoiceChange(); },
         "A selected tutor and dialect are required to change voice."},
        {"a voice change without a dialect",
         [](NavigatorWorld& w) {
             w.load();
             w.navigator.beginTutorSelection();
             w.navigator.selectTutor(firstTutor());
         },
         [](auto& n) { n.requestProfileVoiceChange(); }, "A selected tutor and dialect are required to change voice."},
        {"training without a tutor", entered, [](auto& n) { runCoroutine(n.startTraining(QStringLiteral("turn-1"))); },
         "A tutor is required before training."},
        {"training on an unknown turn", [](NavigatorWorld& w) { w.inConversation(); },
         [](auto& n) { runCoroutine(n.startTraining(QStringLiteral("turn-9"))); },
         "Training source turn does not exist."},
        {"training on a turn whose correction is blank",
         [](NavigatorWorld& w) {
             // The form is a space followed by a no-break space, which must count as blank. The
             // kind and the explanation are filled in, so the form alone makes the correction
             // incomplete.
             w.inConversation(ApplicationState::empty().copyWith(
                 {.userConfiguration = configuration(),
                  .conversations = OrderedMap<TurnList>{
                      {firstTutor().id, TurnList{exchange("turn-1", correctedReply(QStringLiteral(" \u00a0")))}}}}));
         },
         [](auto& n) { runCoroutine(n.startTraining(QStringLiteral("turn-1"))); },
         "A complete correction is required before training."},
        {"an advertisement without a tutor", entered, [](auto& n) { n.showAdvertisementAfterCompletedTurn({}); },
         "A completed tutor turn is required before advertising."},
        {"an advertisement in an empty conversation", [](NavigatorWorld& w) { w.inConversation(); },
         [](auto& n) { n.showAdvertisementAfterCompletedTurn({}); },
         "A completed tutor turn is required before advertising."},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        NavigatorWorld world;
        each.arrange(world);
        // Arranging the world may already have notified, so the count starts again here; after
        // that, any notification would come from the refused call.
        world.notifications = 0;
        const Destination before = world.navigator.destination();
        // This is a copy, so the checks below compare with the fields as they were before the
        // call. The tutor is compared by presence only.
        const NavigationFields fields = world.navigator.fields();
        EXPECT_EQ(stateErrorOf([&] { each.call(world.navigator); }), QString::fromUtf8(each.message));
        EXPECT_EQ(world.notifications, 0);
        EXPECT_EQ(world.navigator.destination(), before);
        EXPECT_EQ(world.navigator.fields().selectedTutor.has_value(), fields.selectedTutor.has_value());
        EXPECT_EQ(world.navigator.fields().selectedDialect, fields.selectedDialect);
        EXPECT_EQ(world.navigator.fields().configuringDialect, fields.configuringDialect);
        EXPECT_EQ(world.navigator.fields().variantTarget, fields.variantTarget);
        EXPECT_EQ(world.navigator.fields().voiceChangeGender, fields.voiceChangeGender);
        // A refused transition must not have reached the dialect saves either, neither the plain
        // selection nor the commit of a variant change.
        EXPECT_TRUE(world.variants.selected.empty());
        EXPECT_TRUE(world.variants.committed.empty());
    }
}

TEST(NavigatorPaths, FirstLaunchThroughEveryStepWithItsActions)
{
    NavigatorWorld world;
    world.load(std::nullopt, false);
    EXPECT_EQ(world.navigator.destination(), Destination::uiLanguage);

    runCoroutine(world.navigator.completeUiLanguageScreen());
    EXPECT_TRUE(world.saver.last().uiLanguageScreenPassed());
    EXPECT_EQ(world.navigator.destination(), Destination::welcome);

    world.navigator.beginTutorSelection();
    EXPECT_EQ(world.navigator.destination(), Destination::tutorSelection);
    const Tutor& tutor = firstTutor();
    world.navigator.selectTutor(tutor);
    EXPECT_EQ(world.navigator.destination(), Destination::dialectSelection);

    // Reset so that the count below belongs to selectDialect() alone. It notifies once, saves uk
    // as the selection and opens the wizard, because uk is not ready yet.
    world.notifications = 0;
    runCoroutine(world.navigator.selectDialect(uk));
    EXPECT_EQ(world.variants.selected, std::vector{uk});
    EXPECT_EQ(world.notifications, 1);
    EXPECT_EQ(world.navigator.destination(), Destination::configureDialect);

    // Going back from the wizard records no action. Choosing uk a second time does, which is why
    // "choose-variant-uk" stands twice in the list at the end.
    world.navigator.returnToDialectSelection();
    EXPECT_EQ(world.navigator.destination(), Destination::dialectSelection);
    runCoroutine(world.navigator.selectDialect(uk));

    // Marking uk ready stands for the work done in the wizard. Without it the next call would
    // throw, as the table of failed checks shows.
    world.variants.ready.insert(uk);
    world.stepAfterSelection = Destination::collectUserProfile;
    runCoroutine(world.navigator.completeDialectConfiguration());
    EXPECT_EQ(world.navigator.destination(), Destination::collectUserProfile);
    EXPECT_EQ(world.stepsAsked.back(), uk);

    // Each step back goes one screen. Returning to the tutors is not a public action, so only the
    // return to the welcome screen appears in the list below.
    world.navigator.returnToTutorSelection();
    EXPECT_EQ(world.navigator.destination(), Destination::tutorSelection);
    world.navigator.returnToWelcome();
    EXPECT_EQ(world.navigator.destination(), Destination::welcome);

    EXPECT_EQ(world.actions,
              (QStringList{"ui-language-continue", "welcome-start", "tutor-selection-" + tutor.id, "choose-variant-uk",
                           "choose-variant-uk", "back-to-welcome"}));
}

TEST(NavigatorPaths, AFailedDialectSelectionClosesTheWizardAndPropagates)
{
    NavigatorWorld world;
    world.load(configuration());
    world.navigator.beginTutorSelection();
    world.navigator.selectTutor(firstTutor());
    // The wizard must be open before the failing call, otherwise finding it closed afterwards
    // would prove nothing.
    ASSERT_TRUE(world.navigator.fields().configuringDialect);
    world.variants.failing = true;
    world.notifications = 0;

    // The error reaches the caller, yet the navigator has not stood still: the wizard is closed
    // and listeners are told once. The selected dialect stays us, since uk was not saved.
    EXPECT_EQ(stateErrorOf([&] { runCoroutine(world.navigator.selectDialect(uk)); }), QStringLiteral("save failed"));
    EXPECT_FALSE(world.navigator.fields().configuringDialect);
    EXPECT_EQ(world.navigator.fields().selectedDialect, us);
    EXPECT_EQ(world.notifications, 1);
}

TEST(NavigatorVariantChange, FromTheConversationThroughTheGateAndTheWizard)
{
    NavigatorWorld world;
    world.inConversation();

    // Asking for the dialect already in use records the action and does nothing else: no gate and
    // no notification.
    runCoroutine(world.navigator.requestVariantChange(us));
    EXPECT_EQ(world.notifications, 0);
    EXPECT_EQ(world.actions, QStringList{"variant-pill-us"});

    runCoroutine(world.navigator.requestVariantChange(uk));
    EXPECT_EQ(world.navigator.destination(), Destination::variantGate);
    EXPECT_EQ(world.notifications, 1);
    // The read consumes the mark: opening the gate from the conversation suppresses the greeting
    // once, and the second read finds nothing left.
    EXPECT_TRUE(world.navigator.takeFreshConversationGreetingSuppression());
    EXPECT_FALSE(world.navigator.takeFreshConversationGreetingSuppression());

    world.navigator.stayWithCurrentVariant();
    EXPECT_EQ(world.navigator.destination(), Destination::conversation);

    runCoroutine(world.navigator.requestVariantChange(uk));
    world.navigator.configureVariantChange();
    EXPECT_EQ(world.navigator.destination(), Destination::configureDialect);
    // Finishing too early throws but keeps the target. Once uk is ready, the same call goes
    // through without the change being asked for again.
    EXPECT_EQ(stateErrorOf([&] { runCoroutine(world.navigator.completeDialectConfiguration()); }),
              QStringLiteral("The selected dialect must be fully configured before continuing."));

    world.variants.ready.insert(uk);
    runCoroutine(world.navigator.completeDialectConfiguration());
    ASSERT_EQ(world.variants.committed.size(), 1u);
    // The commit names the chosen tutor, because the change began in a conversation. From the
    // tutor grid the same commit carries no tutor.
    EXPECT_EQ(world.variants.committed[0], std::pair(uk, std::optional(firstTutor().id)));
    EXPECT_EQ(world.navigator.fields().selectedDialect, uk);
    EXPECT_FALSE(world.navigator.fields().variantTarget);
    EXPECT_EQ(world.navigator.destination(), Destination::conversation);
    // The mark read earlier was used up, so this one was set on the second way through the gate
    // and has survived the wizard.
    EXPECT_TRUE(world.navigator.takeFreshConversationGreetingSuppression());
    EXPECT_EQ(world.actions,
              (QStringList{"variant-pill-us", "variant-pill-uk", "variant-gate-stay", "variant-pill-uk",
                           "variant-gate-configure"}));
}

TEST(NavigatorVariantChange, AReadyDialectIsCommittedAtOnceAndAFailedCommitKeepsTheFields)
{
    NavigatorWorld world;
    world.inConversation();
    // A ready dialect skips the gate and the wizard, so the request itself makes the commit and
    // meets the scripted failure.
    world.variants.ready.insert(uk);
    world.variants.failing = true;
    EXPECT_EQ(stateErrorOf([&] { runCoroutine(world.navigator.requestVariantChange(uk)); }),
              QStringLiteral("save failed"));
    // The fields change only after the commit has succeeded. A failed save therefore leaves us
    // selected and no one notified, and the same request can simply be repeated.
    EXPECT_EQ(world.navigator.fields().selectedDialect, us);
    EXPECT_EQ(world.notifications, 0);

    world.variants.failing = false;
    runCoroutine(world.navigator.requestVariantChange(uk));
    EXPECT_EQ(world.navigator.fields().selectedDialect, uk);
    EXPECT_EQ(world.navigator.destination(), Destination::conversation);
    // Here no gate stood in front of the conversation, so no greeting is suppressed, unlike in the
    // test that goes through the gate.
    EXPECT_FALSE(world.navigator.takeFreshConversationGreetingSuppression());
}

TEST(NavigatorVariantChange, FromTheTutorGridWithoutATutor)
{
    NavigatorWorld world;
    world.load(configuration());
    world.navigator.beginTutorSelection();

    runCoroutine(world.navigator.requestCatalogVariantChange(us));
    EXPECT_EQ(world.notifications, 1); // only the beginning of the selection
    // The catalogue's request needs no tutor, whereas requestVariantChange() throws without one.
    runCoroutine(world.navigator.requestCatalogVariantChange(uk));
    EXPECT_EQ(world.navigator.destination(), Destination::variantGate);
    EXPECT_FALSE(world.navigator.variantTargetSpeechConfirmed());

    world.navigator.configureVariantChange();
    // With a variant change under way, going back from the wizard leads to the gate. The target is
    // enough here, so the missing tutor raises no error.
    world.navigator.returnToDialectSelection();
    EXPECT_EQ(world.navigator.destination(), Destination::variantGate);

    world.navigator.configureVariantChange();
    world.variants.ready.insert(uk);
    runCoroutine(world.navigator.completeDialectConfiguration());
    ASSERT_EQ(world.variants.committed.size(), 1u);
    // The commit has no tutor to name, and the learner lands on the tutor grid again. No
    // conversation was left, so no greeting has to be suppressed.
    EXPECT_EQ(world.variants.committed[0], std::pair(uk, std::optional<QString>()));
    EXPECT_EQ(world.navigator.destination(), Destination::tutorSelection);
    EXPECT_FALSE(world.navigator.fields().suppressFreshGreeting);
}

TEST(NavigatorVariantChange, TheGateReadsTheTargetsChecksAndVoices)
{
    NavigatorWorld world;
    UserConfiguration checked = configuration();
    checked.speechInputSetup = {.microphoneConfirmed = true, .ukSpeechRecognitionConfirmed = true};
    world.inConversation(ApplicationState::empty().copyWith({.userConfiguration = checked}));
    // The checks for uk are already confirmed in the configuration, yet the answer is false,
    // because no target has been requested. Both questions are about the pending target and not
    // about the selected dialect.
    EXPECT_FALSE(world.navigator.variantTargetSpeechConfirmed());
    EXPECT_FALSE(world.navigator.variantTargetHasVoice(TutorVoiceGender::female));

    // Only a male voice is saved for uk, so the two answers at the gate have to differ by gender.
    world.variants.savedVoices.insert({uk, TutorVoiceGender::male});
    runCoroutine(world.navigator.requestVariantChange(uk));
    EXPECT_TRUE(world.navigator.variantTargetSpeechConfirmed());
    EXPECT_FALSE(world.navigator.variantTargetHasVoice(TutorVoiceGender::female));
    EXPECT_TRUE(world.navigator.variantTargetHasVoice(TutorVoiceGender::male));

    // A reload that lost the configuration while the gate is open.
    world.load(ApplicationState::empty());
    // The male voice is still listed in the world, but without a configuration the answer is
    // false. The question about speech throws in the same situation, so callers must not expect
    // the two to behave alike.
    EXPECT_FALSE(world.navigator.variantTargetHasVoice(TutorVoiceGender::male));
    EXPECT_EQ(stateErrorOf([&] { world.navigator.variantTargetSpeechConfirmed(); }),
              QStringLiteral("A saved configuration is required while a variant change is pending."));
}

TEST(NavigatorConversation, FreshEntryTrainingAndTheirConsumingReads)
{
    NavigatorWorld world;
    const Tutor& tutor = firstTutor();
    // The blanks at both ends are part of the test: the opening message is expected to contain the
    // form exactly as it was stored, not trimmed.
    const QString form = QStringLiteral(" I went yesterday ");
    world.inConversation(ApplicationState::empty().copyWith(
        {.userConfiguration = configuration(),
         .conversations = OrderedMap<TurnList>{{tutor.id, TurnList{exchange("turn-1", correctedReply(form))}}}}));

    runCoroutine(world.navigator.startTraining(QStringLiteral("turn-1")));
    // During training the read gives false without using up the mark: the tutor's id stays in the
    // field, and the same read gives true once after finishTraining().
    EXPECT_FALSE(world.navigator.takeFreshConversationEntry());
    EXPECT_EQ(world.navigator.fields().freshEntryTutorId, tutor.id);
    const auto& context = std::get<TrainingConversationContext>(*world.navigator.fields().conversationContext);
    EXPECT_EQ(context.trainingSourceTurnId, QStringLiteral("turn-1"));
    // Looked up in the state last handed to the saver, so the practice conversation must have been
    // saved and not merely opened. It is found by the tutor and the turn it started from.
    const std::optional<TrainingConversation> practice = world.saver.last().trainingForSource(tutor.id, "turn-1");
    ASSERT_TRUE(practice);
    EXPECT_EQ(practice->openingUserMessage,
              sharedText(SharedText::trainingOpeningMessage, {{QStringLiteral("sentence"), form}}));
    EXPECT_TRUE(world.actions.isEmpty());

    world.navigator.finishTraining();
    EXPECT_TRUE(std::holds_alternative<MainConversationContext>(*world.navigator.fields().conversationContext));
    EXPECT_TRUE(world.navigator.takeFreshConversationEntry());
    EXPECT_FALSE(world.navigator.takeFreshConversationEntry());
}

TEST(NavigatorConversation, TheAdvertisementHoldsTheReplyUntilTaken)
{
    NavigatorWorld world;
    const Tutor& tutor = firstTutor();
    world.inConversation(ApplicationState::empty().copyWith(
        {.userConfiguration = configuration(),
         .conversations
         = OrderedMap<TurnList>{{tutor.id, TurnList{exchange("turn-1", correctedReply(QStringLiteral("I went")))}}}}));
    // The screen to return to depends on the destination: in the conversation it names the tutor,
    // while the advertisement is shown it falls back to the microphone step.
    EXPECT_EQ(world.navigator.returnScreenIdForPermissionRecovery(), "conversation/" + tutor.id);

    TutorReply reply;
    reply.reply = QStringLiteral("Held.");
    world.navigator.showAdvertisementAfterCompletedTurn(reply);
    EXPECT_EQ(world.navigator.destination(), Destination::conversationAdvertisement);
    EXPECT_TRUE(world.navigator.isAdvertisementCloseReady());
    EXPECT_EQ(world.navigator.returnScreenIdForPermissionRecovery(), QStringLiteral("onboarding/microphone"));

    world.navigator.closeAdvertisement();
    EXPECT_EQ(world.navigator.destination(), Destination::conversation);
    // The reply is kept while the advertisement is open and handed out once after it closes, so it
    // cannot be spoken twice.
    const std::optional<TutorReply> held = world.navigator.takeReplyToSpeakAfterAdvertisement();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->reply, QStringLiteral("Held."));
    EXPECT_FALSE(world.navigator.takeReplyToSpeakAfterAdvertisement());

    // The main conversation still holds turn-1, but a training conversation is open now, so the
    // advertisement is refused with the message used when there is no completed turn.
    runCoroutine(world.navigator.startTraining(QStringLiteral("turn-1")));
    EXPECT_EQ(stateErrorOf([&] { world.navigator.showAdvertisementAfterCompletedTurn(reply); }),
              QStringLiteral("A completed tutor turn is required before advertising."));
}

TEST(NavigatorRestore, LandsOnlyOnKnownScreensAndCatalogueTutors)
{
    struct Case {
        QString screenId;
        bool configured;
        Destination expected;
    };
    const Tutor& tutor = firstTutor();
    // A conversation is restored when its id belongs to a catalogue tutor and a configuration
    // exists; the same id without a configuration stays on the welcome screen. An empty id, an
    // unknown one and an unknown onboarding step are ignored without an error.
    const std::vector<Case> cases{
        {"onboarding/microphone", true, Destination::configureDialect},
        {"conversation/" + tutor.id, true, Destination::conversation},
        {"conversation/" + tutor.id, false, Destination::welcome},
        {"conversation/../x", true, Destination::welcome},
        {"conversation/", true, Destination::welcome},
        {"onboarding/voices", true, Destination::welcome},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.screenId.toStdString());
        NavigatorWorld world;
        // With us ready, a restored conversation can open directly. The microphone row still ends
        // in the wizard, so that id opens the wizard even for a ready dialect.
        world.variants.ready.insert(us);
        world.load(each.configured ? std::optional(configuration()) : std::nullopt);
        world.navigator.restoreReturnScreenId(each.screenId);
        EXPECT_EQ(world.navigator.destination(), each.expected);
        // An id that is not accepted leaves the navigator as it was and notifies no one; an
        // accepted one notifies exactly once.
        EXPECT_EQ(world.notifications, each.expected == Destination::welcome ? 0 : 1);
        EXPECT_TRUE(world.actions.isEmpty());
        if (each.expected == Destination::conversation) {
            // Restoring counts as entering the conversation afresh, just as choosing a tutor does.
            EXPECT_TRUE(world.navigator.takeFreshConversationEntry());
        }
        if (each.expected == Destination::configureDialect) {
            // The microphone step is restored without a tutor or a variant target, so going back
            // from its wizard has nowhere to lead.
            EXPECT_EQ(stateErrorOf([&] { world.navigator.returnToDialectSelection(); }),
                      QStringLiteral("A tutor is required to return to dialect selection."));
        }
    }
}

TEST(NavigatorDispose, DetachesOnceAndDropsListenersOnEveryCall)
{
    NavigatorWorld world;
    world.load();
    world.navigator.dispose();
    EXPECT_TRUE(world.navigator.fields().disposed);
    // Transitions can still be called after dispose() and do not throw; the world's listener has
    // been dropped, so its count stays at 0.
    world.navigator.beginTutorSelection();
    EXPECT_EQ(world.notifications, 0);

    int late = 0;
    // A listener connected after dispose() tells the two effects apart. Changes in the store and
    // the voices no longer arrive, because the navigator has detached from them, but its own
    // transitions still emit the signal.
    QObject::connect(&world.navigator, &ApplicationScreenHostNavigator::changed, [&late] { ++late; });
    runCoroutine(world.store.saveUiLanguageScreenPassed());
    runCoroutine(world.voices.refresh());
    EXPECT_EQ(late, 0);
    world.navigator.returnToWelcome();
    EXPECT_EQ(late, 1);

    // A second dispose() has nothing left to detach from but still drops the listeners, including
    // the late one, so the next transition leaves the count at 1.
    world.navigator.dispose();
    world.navigator.beginTutorSelection();
    EXPECT_EQ(late, 1);
}

} // namespace
} // namespace kelmora::test
