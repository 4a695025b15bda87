/*
 * Builds a screen navigator together with everything it depends on, so that tests can drive it
 * without real storage, voices or language setup. The store and the navigator are the real
 * classes; the loads, the saver, the voice list and the dialect decisions are scripted through
 * public members. Callbacks read those members when they are called, so a test may change them at
 * any time before the step that uses them. Most tests begin with load() or inConversation(), which
 * also reset the notification count.
 */
#pragma once

#include "app/core/composition/application_screen_host_navigator.h"
#include "app/core/state/application_state_store.h"
#include "app/speech/onboarding/language_variants.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "app/texts/tutor_catalog.h"
#include "base/errors.h"
#include "base/shared_completion.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/scripted_state_saver.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kelmora::test {

class FakeLanguageVariants : public LanguageVariants {
public:
    bool isReady(EnglishDialect dialect) const override { return ready.contains(dialect); }
    bool hasSavedVoice(EnglishDialect dialect, TutorVoiceGender gender) const override
    {
        return savedVoices.contains({dialect, gender});
    }
    QCoro::Task<LanguageVariantSelection> selectDialect(EnglishDialect dialect) override
    {
        // Recorded before the failure is raised, so a failed attempt shows up in `selected` as
        // well.
        selected.push_back(dialect);
        // Setup is needed exactly when the dialect is missing from `ready`. Selecting doesn't add
        // it, so asking again gives the same result.
        const LanguageVariantSelection selection{.needsSetup = !isReady(dialect)};
        if (failing)
            throw StateError(QStringLiteral("save failed"));
        co_return selection;
    }
    QCoro::Task<void> commitReadyDialect(EnglishDialect dialect, std::optional<QString> tutorId) override
    {
        committed.emplace_back(dialect, std::move(tutorId));
        if (failing)
            throw StateError(QStringLiteral("save failed"));
        // Makes this a coroutine even though nothing is awaited, so the error above is delivered
        // through the task and not thrown at the call.
        co_return;
    }

    std::set<EnglishDialect> ready;
    std::set<std::pair<EnglishDialect, TutorVoiceGender>> savedVoices;
    bool failing = false;
    std::vector<EnglishDialect> selected;
    std::vector<std::pair<EnglishDialect, std::optional<QString>>> committed;
};

class NoVoiceWatch : public VoiceListWatch {
public:
    QCoro::Task<void> cancel() override { co_return; }
};

class ListedVoices : public SystemVoiceCatalog {
public:
    std::shared_ptr<VoiceListWatch> watchInstalledVoices(WatchHandlers) override
    {
        // The handlers are dropped, so no change of the installed voices is ever reported.
        return std::make_shared<NoVoiceWatch>();
    }
    QCoro::Task<QList<SystemVoice>> refreshInstalledVoices() override { co_return QList<SystemVoice>(); }
    QCoro::Task<void> openDownloadSettings() override { co_return; }
};

inline UserConfiguration configuration(EnglishDialect dialect = EnglishDialect::us)
{
    return UserConfiguration{.currentEnglishDialect = dialect};
}

inline const Tutor& firstTutor()
{
    // The texts are loaded before the catalog is read, so callers need no setup of their own.
    loadAppSharedEnglishTexts();
    return tutorCatalog().front();
}

// A navigator over a real store whose loads the test scripts, the installed voices and fake
// dialect decisions.
class NavigatorWorld {
public:
    NavigatorWorld()
        : store([this]() { return loadState(); }, [this]() { return checkLoad(); }, saver.saver())
        , voices(voiceCatalog)
        , navigator({.store = &store,
                     .voices = &voices,
                     .languageVariants = &variants,
                     .stepAfterTutorAndDialect =
                         [this](const ApplicationState&, EnglishDialect dialect) {
                             // Keeps each dialect asked about, and answers with whatever
                             // stepAfterSelection holds at that moment.
                             stepsAsked.push_back(dialect);
                             return stepAfterSelection;
                         },
                     .recordPublicAction = [this](const QString& action) { actions.append(action); }})
    {
        QObject::connect(&navigator, &ApplicationScreenHostNavigator::changed, [this] { ++notifications; });
    }

    void load(ApplicationState next)
    {
        // Set before the load, because loadState() hands the store a copy of it.
        state = std::move(next);
        runCoroutine(store.load());
        // Changes caused by the load itself are left out, so a test counts only what it triggers
        // afterwards.
        notifications = 0;
    }
    void load(std::optional<UserConfiguration> config = std::nullopt, bool uiLanguagePassed = true)
    {
        load(ApplicationState::empty().copyWith(
            {.userConfiguration = config, .uiLanguageScreenPassed = uiLanguagePassed}));
    }
    void failLoad()
    {
        // Stays set, so later loads fail too until the test clears it.
        loadFailure = true;
        EXPECT_THROW(runCoroutine(store.load()), FormatError);
        notifications = 0;
    }

    // A configured learner in the conversation with the first tutor, the dialect ready.
    void inConversation(ApplicationState withState
                        = ApplicationState::empty().copyWith({.userConfiguration = configuration()}))
    {
        // Matches the default of configuration(). A state with another dialect needs that one
        // added to `ready` by the test.
        variants.ready.insert(EnglishDialect::us);
        load(std::move(withState));
        navigator.beginTutorSelection();
        navigator.selectTutor(firstTutor());
        // Clears the traces of getting here, but stepsAsked and the lists in `variants` keep what
        // the selection left in them.
        actions.clear();
        notifications = 0;
    }

    QCoro::Task<ApplicationState> loadState()
    {
        // The failure flag and the state are read after the wait, so a test can still change the
        // outcome of a load it is holding.
        if (holdLoads)
            co_await loadRelease;
        if (loadFailure)
            throw FormatError(QStringLiteral("$.conversations must be a list"));
        co_return ApplicationState(state);
    }

    // The check after a load: passes at once unless held, then fails when lateDamage is set.
    QCoro::Task<void> checkLoad()
    {
        if (holdChecks)
            co_await checkRelease;
        if (lateDamage)
            throw FormatError(QStringLiteral("$.conversations.maya[70].userMessage must be a string"));
    }

    test::ScriptedStateSaver saver;
    ApplicationState state;
    bool holdChecks = false;
    bool lateDamage = false;
    SharedCompletion<void> checkRelease;
    bool holdLoads = false;
    bool loadFailure = false;
    SharedCompletion<void> loadRelease;
    ApplicationStateStore store;
    ListedVoices voiceCatalog;
    VoiceCatalogService voices;
    FakeLanguageVariants variants;
    ApplicationDestination stepAfterSelection = ApplicationDestination::conversation;
    std::vector<EnglishDialect> stepsAsked;
    QStringList actions;
    int notifications = 0;
    // Declared last because it is built with pointers to the store, the voices and the variants.
    // It is also destroyed first, while they still exist.
    ApplicationScreenHostNavigator navigator;
};

} // namespace kelmora::test
