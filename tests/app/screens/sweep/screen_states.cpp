/*
 * Builds the fixed list of named screen states that the sweep goes through. An entry pairs a name
 * with a function that puts one screen on a given world's root, so nothing is shown while the list
 * is being made. Conversation states start from one shared base conversation and apply a change to
 * it, while onboarding and profile states hand launch-debug values to the world. The sweep test
 * builds its render and reference paths from the names, so they must be unique, and renaming an
 * entry moves its references.
 */
#include "tests/app/screens/sweep/screen_states.h"

#include "tests/app/screens/sweep/sweep_world.h"

namespace kelmora::test {

namespace {

using Props = ConversationScreenLayoutProps;

// The base props are made afresh inside the lambda at every show, so a change cannot leak into
// another state or into the same state at the next frame size. The change is captured by copy
// because the std::function passed in is usually a temporary, gone long before the state is shown.
ScreenState conversation(const char* name, const std::function<void(Props&)>& change)
{
    return {QString::fromLatin1(name), [change](SweepWorld& world) {
                Props props = SweepWorld::conversationInProgress();
                change(props);
                world.showConversation(props);
            }};
}

// With the dock at its idle height (which a recording keeps), the newest reply shows whole with
// its correction.
ScreenState conversationAtReply(const char* name, const std::function<void(Props&)>& change)
{
    // The sweep runs its scroll view check on these ids; a state from conversation() alone keeps
    // the list empty and skips that check.
    ScreenState state = conversation(name, change);
    state.wholeInView = SweepWorld::newestReplyWithCorrection();
    return state;
}

// The lambda keeps the pointer, not the text, and reads it at every show, so callers must pass a
// string literal or text that lives as long as the list. For example, "summary" gives the state
// onboarding-summary and reaches showOnboarding() unchanged.
ScreenState onboarding(const char* presentation)
{
    return {QStringLiteral("onboarding-") + QString::fromLatin1(presentation),
            [presentation](SweepWorld& world) { world.showOnboarding(presentation); }};
}

ScreenState profile(const char* name, json::Json launchDebug)
{
    // The captured JSON is const inside the lambda, so showProfile() receives a copy and the same
    // values are there again for the next frame.
    return {QString::fromLatin1(name), [launchDebug](SweepWorld& world) { world.showProfile(launchDebug); }};
}

// The history, header and dock take the sending state from separate fields, so all of them are set
// together; leaving one out would show an idle part beside a busy one.
void sending(Props& props)
{
    props.surface.history.sessionState
        = {.status = HistoryTurnStatus::sending, .text = QStringLiteral("I think the music was the best part of it.")};
    props.surface.header.busy = true;
    props.surface.dock.composer.enabled = false;
    // focusRow is optional and the arrow needs a value, which the base conversation sets. A change
    // that resets the row must not touch its fields afterwards.
    props.surface.dock.focusRow->actionsAvailable = false;
}

QList<ScreenState> allStates()
{
    return {
        {QStringLiteral("ui-language"), [](SweepWorld& world) { world.showUiLanguage(); }},
        {QStringLiteral("welcome"), [](SweepWorld& world) { world.showWelcome(); }},
        {QStringLiteral("tutor-selection"), [](SweepWorld& world) { world.showTutorSelection(); }},
        {QStringLiteral("tutor-selection-dialect-menu"),
         [](SweepWorld& world) {
             // The screen must be shown first, since press() looks for the control among the
             // widgets on the root. The conversation menus further down need no click, because
             // their open flags are part of the props.
             world.showTutorSelection();
             world.press(QStringLiteral("variant-pill"));
         }},
        {QStringLiteral("tutor-selection-ui-language-menu"),
         [](SweepWorld& world) {
             world.showTutorSelection();
             world.press(QStringLiteral("ui-language-pill"));
         }},
        {QStringLiteral("dialect-selection"), [](SweepWorld& world) { world.showDialectSelection(); }},
        onboarding("microphoneIntro"),
        onboarding("microphoneActive"),
        onboarding("microphoneTooQuiet"),
        onboarding("speechIntro"),
        onboarding("speechMismatch"),
        onboarding("speechPermissionDenied"),
        onboarding("voiceSelection"),
        onboarding("summary"),
        profile("profile-name", json::Json::object()),
        profile("profile-name-transcribed-error",
                {{"ProfileSetupScreen._composerMode", "transcribed"},
                 {"ProfileSetupScreen.composerDraft", "my name is Maria"},
                 {"ProfileSetupScreen.inputError", "name"}}),
        profile("profile-name-recording", {{"ProfileSetupScreen._composerMode", "recording"}}),
        profile("profile-level", {{"ProfileSetupScreen.answeredName", "Maria"}}),
        conversationAtReply("conversation", [](Props&) {}),
        conversation("conversation-draft",
                     [](Props& props) {
                         props.surface.dock.composer.draft
                             = QStringLiteral("We went to the big cinema in the centre and ate far too much popcorn.");
                     }),
        conversationAtReply("conversation-recording",
                            [](Props& props) {
                                props.surface.dock.composer.mode = ComposerMode::recording;
                                props.surface.dock.composer.listeningText = QStringLiteral("We went to the big cinema");
                                props.surface.dock.focusRow->actionsAvailable = false;
                            }),
        conversation("conversation-sending", sending),
        conversation("conversation-speech-error",
                     [](Props& props) {
                         props.surface.dock.composer.errorText = QStringLiteral(
                             "Speech couldn't be recognized. Try recording again or type your message.");
                     }),
        conversation("conversation-limit-reached",
                     [](Props& props) {
                         // Replaces the base conversation's usage, which has no limit scope and
                         // 3600 left, with the device scope and 0.
                         props.surface.dock.usage = DailyUsageView(DailyLimitScope::device, 0);
                         props.surface.dock.focusRow->actionsAvailable = false;
                     }),
        conversation("conversation-training",
                     [](Props& props) {
                         // Training is told to the header and the dock by flags of their own, and
                         // to the history by its no longer being the main conversation; the three
                         // have to agree. The focus row is removed altogether, not just disabled.
                         props.surface.header.training = true;
                         props.surface.history.mainConversation = false;
                         props.surface.dock.training = true;
                         props.surface.dock.trainingSentence = QStringLiteral("Yesterday I went to the cinema.");
                         props.surface.dock.focusRow.reset();
                     }),
        conversation("conversation-profile-name-edit",
                     [](Props& props) {
                         props.surface.header.profileEditActive = true;
                         // The history and the composer each hold the field being edited, so both
                         // must name the same one: the name here, the level in the next state.
                         props.surface.history.profileEdit = ProfileEdit::name;
                         props.surface.dock.focusRow.reset();
                         props.surface.dock.composer.profileEdit = ProfileEdit::name;
                         props.surface.dock.composer.draft = QStringLiteral("Maria");
                     }),
        conversation("conversation-profile-level-edit",
                     [](Props& props) {
                         props.surface.header.profileEditActive = true;
                         props.surface.history.profileEdit = ProfileEdit::level;
                         // The same level as in the base conversation's profile, so the choice
                         // shown agrees with the learner's current one.
                         props.surface.history.selectedLevel = EnglishLevel::intermediate;
                         props.surface.dock.focusRow.reset();
                         props.surface.dock.composer.profileEdit = ProfileEdit::level;
                     }),
        conversation("conversation-dialect-menu", [](Props& props) { props.surface.header.dialectMenuOpen = true; }),
        conversation("conversation-ui-language-menu",
                     [](Props& props) { props.surface.header.uiLanguageMenuOpen = true; }),
        conversation("conversation-profile-menu", [](Props& props) { props.surface.header.profileMenuOpen = true; }),
        conversation("conversation-clear-confirm", [](Props& props) { props.surface.header.clearConfirmOpen = true; }),
        conversation("conversation-finish-confirm",
                     [](Props& props) { props.surface.header.finishConfirmOpen = true; }),
        conversation("conversation-mode-menu", [](Props& props) { props.surface.dock.focusRow->menuOpen = true; }),
        {QStringLiteral("advertisement"), [](SweepWorld& world) { world.showAdvertisement(); }},
        {QStringLiteral("variant-gate"), [](SweepWorld& world) { world.showVariantGate(); }},
    };
}

} // namespace

const QList<ScreenState>& screenStates()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The entries hold no world of their own, which lets one list serve every frame's test.
    static const QList<ScreenState> states = allStates();
    return states;
}

} // namespace kelmora::test
