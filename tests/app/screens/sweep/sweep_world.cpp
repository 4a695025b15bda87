/*
 * Sets up a root widget with the texts, theme and language choice of one language, and puts real
 * screens on it one at a time, brought to rest so that their pictures can be repeated. useFrame()
 * comes first, then any number of show calls. Each of these builds a screen as a child of the root
 * and passes it to showScreen(), which removes the previous screen, lays out the new one and
 * settles it. Order of teardown matters throughout: a screen is closed before the objects it was
 * given are replaced or destroyed.
 */
#include "tests/app/screens/sweep/sweep_world.h"

#include "app/components/foundation/lazy_column.h"
#include "app/components/foundation/product_theme.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/advertisement/conversation_advertisement_screen.h"
#include "app/screens/conversation/conversation_screen.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/screens/conversation/surface/conversation_surface.h"
#include "app/screens/setup/dialect_selection/dialect_selection_screen.h"
#include "app/screens/setup/onboarding/onboarding_screen.h"
#include "app/screens/setup/profile_setup/profile_setup_screen.h"
#include "app/screens/setup/tutor_selection/tutor_selection_screen.h"
#include "app/screens/setup/ui_language/ui_language_screen.h"
#include "app/screens/setup/welcome/welcome_screen.h"
#include "app/screens/variant_gate/variant_gate_screen.h"
#include "app/speech/input/profile_speech_input_session.h"
#include "app/texts/localization_scope.h"
#include "app/texts/tutor_catalog.h"
#include "tests/support/frame_pump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace kelmora::test {

namespace {

// findChildren searches the whole tree, so nested lists count too. settle() compares successive
// totals to tell whether rows are still being built; a screen without such a list gives 0 each
// time.
std::size_t builtListRows(const QWidget& root)
{
    std::size_t rows = 0;
    for (const ui::LazyColumn* column : root.findChildren<ui::LazyColumn*>())
        rows += column->builtIndices().size();
    return rows;
}

// Long enough for every entrance, fade and shape animation to end; looping motions stop at a
// fixed phase.
constexpr std::chrono::milliseconds animationsDone{4000};

const Tutor& conversationTutor()
{
    // The id must be one the catalog holds, as the result of the lookup is dereferenced directly.
    return *findCatalogTutor(u"tobias-ter-hoeven");
}

ConversationTurn exchangeTurn(const char* id, const QString& message, const QString& reply)
{
    ConversationTurn turn;
    turn.id = QString::fromLatin1(id);
    turn.userMessage = message;
    turn.tutorReply.reply = reply;
    return turn;
}

} // namespace

SweepWorld::SweepWorld()
    : environment_(new ui::UiEnvironment(&root_))
{
    // The same two voice ids as in the configuration of conversationInProgress(); keep them in
    // step.
    load(SpeechInputSetup{},
         {.usFemaleVoiceId = QStringLiteral("us-f-ava"), .usMaleVoiceId = QStringLiteral("us-m-evan")});
    // A layout constructed with a widget installs itself there, so root_.layout() is set from here
    // on.
    new QVBoxLayout(&root_);
    root_.layout()->setContentsMargins(0, 0, 0, 0);
}

SweepWorld::~SweepWorld()
{
    // Members are destroyed in reverse order of declaration, so the choice, the profile service
    // and the speech input would go before root_. A screen left as a child of root_ would then
    // outlive the objects it refers to.
    closeScreen();
}

void SweepWorld::useFrame(const QString& language, QSize size)
{
    closeScreen();
    const Locale locale(language);
    // The choice was built on a reference to the language source, so it must go before the
    // assignment below destroys the old source.
    choice_.reset();
    languageSource_ = std::make_unique<LearnerLanguageSource>(LearnerLanguageService(locale));
    choice_ = std::make_unique<LearnerLanguageChoice>(*languageSource_, locale, uiLanguagePlatform_,
                                                      [](std::exception_ptr) {});
    // On the first call this is null and the delete does nothing. The new scope is a child of
    // root_, which deletes the last one.
    delete scope_;
    scope_ = new LocalizationScope(locale, &root_);
    // With scope_ as the context object, the connection ends when either the source or the scope
    // is deleted, so no call can reach a scope that has been replaced.
    QObject::connect(languageSource_.get(), &LearnerLanguageSource::changed, scope_,
                     [this] { scope_->setAppLocale(languageSource_->locale()); });
    applyProductTheme(&root_, buildProductTheme(locale));
    // The environment is given a plain pointer, so this has to be repeated whenever a new choice
    // is made.
    environment_->setLearnerLanguageChoice(choice_.get());
    // A fixed size keeps a screen that asks for more room from stretching the window.
    root_.setFixedSize(size);
}

void SweepWorld::showScreen(QWidget* screen)
{
    closeScreen();
    screen_ = screen;
    root_.layout()->addWidget(screen);
    root_.show();
    QApplication::setActiveWindow(&root_);
    settle();
}

void SweepWorld::settle()
{
    // Lists build their rows in batches timed by their clock, a frame apart. On the system's
    // clock what a frame shows would depend on the machine's load; on the world's, which stands
    // still, every batch builds all it may.
    for (ui::LazyColumn* column : root_.findChildren<ui::LazyColumn*>())
        column->setClock(clock);
    // Events and a few frames run before time is moved on, so that animations the new screen
    // starts are already under way when the driver advances past their end.
    runPendingEvents();
    pumpFrames(environment_->frames(), 3);
    animations_.advanceBy(animationsDone);
    std::size_t rows = builtListRows(root_);
    // The first round cannot end the loop, which gives a batch that arrives late another chance.
    // With 8 rows at the start and counts of 8, 12 and 12, rounds 0 and 1 go on and round 2 stops.
    // The limit of 40 rounds ends the wait even if the count keeps changing.
    for (int round = 0; round < 40; ++round) {
        pumpFrames(environment_->frames(), 2);
        runPendingEvents();
        const std::size_t now = builtListRows(root_);
        if (now == rows && round >= 1)
            break;
        rows = now;
    }
}

void SweepWorld::press(const QString& id)
{
    // A missing control fails the test but does not stop it: the null pointer passes both branches
    // and the world still settles.
    QWidget* control = ui::find(&root_, id);
    EXPECT_NE(control, nullptr) << "no control " << id.toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
    else if (control)
        QTest::mouseClick(control, Qt::LeftButton);
    settle();
}

void SweepWorld::closeScreen()
{
    // screen_ is a QPointer and turns null once the screen is deleted, so closing twice does no
    // harm. The controller is released after the screen, and the events left by both are run
    // before anything new is shown.
    delete screen_;
    controller.reset();
    runPendingEvents();
}

void SweepWorld::showUiLanguage()
{
    showScreen(new UiLanguageScreen(
        *choice_, [] {}, &root_));
}

void SweepWorld::showWelcome()
{
    showScreen(new WelcomeScreen([] {}, &root_));
}

void SweepWorld::showTutorSelection()
{
    showScreen(new TutorSelectionScreen(
        {.tutors = tutorCatalog(), .recentTutorIds = {conversationTutor().id}, .dialect = EnglishDialect::us}, &root_));
}

void SweepWorld::showDialectSelection()
{
    showScreen(new DialectSelectionScreen({.onSelect = [](EnglishDialect) {}, .onBack = [] {}}, &root_));
}

void SweepWorld::showOnboarding(const char* presentation)
{
    // Set before the screen is constructed, so that the presentation is in place from its first
    // moment.
    useLaunchDebug(json::Json{{"OnboardingScreen.presentation", presentation}});
    showScreen(new OnboardingScreen(request(), &root_));
}

void SweepWorld::showProfile(json::Json launchDebug)
{
    useLaunchDebug(std::move(launchDebug));
    showScreen(new ProfileSetupScreen(
        {.tutor = conversationTutor(),
         .store = store,
         .startSetup = [this](const std::optional<UserProfile>& existing) { return profiles_.startSetup(existing); },
         .startProfileInput =
             [this] {
                 // A new session for every call, built on this world's own members. The lambda
                 // runs while the screen is in use, so the world must outlive the screen.
                 // Interrupting the tutor's speech finishes at once.
                 return std::make_shared<ProfileSpeechInputSession>(
                     ProfileSpeechInputDependencies{.permissions = permissions,
                                                    .recognition = bounded_,
                                                    .speechOutput = hostedOutput.speechOutput,
                                                    .interruptTutorSpeech = []() -> QCoro::Task<void> { co_return; }});
             }},
        [] {}, &root_));
}

void SweepWorld::showConversation(const ConversationScreenLayoutProps& props)
{
    auto* screen = new ConversationScreen(props, {}, &root_);
    // Showing settles the screen first, because the scroll range is complete only when the rows
    // are built; read earlier, maximum() could stop short of the newest turn.
    showScreen(screen);
    // As the screen's end scroller leaves it: the newest turn in view.
    QScrollBar* history = screen->surface()->history()->scrollBar();
    history->setValue(history->maximum());
    // Scrolling can bring rows into range that were not built before, so the world settles again.
    settle();
}

void SweepWorld::showAdvertisement()
{
    showScreen(new ConversationAdvertisementScreen({.close = [] {}, .closeReady = true}, &root_));
}

void SweepWorld::showVariantGate()
{
    showScreen(new VariantGateScreen(
        {.currentDialect = EnglishDialect::us, .targetDialect = EnglishDialect::uk, .stay = [] {}, .configure = [] {}},
        &root_));
}

QStringList SweepWorld::newestReplyWithCorrection()
{
    // Both ids contain "turn-2", the id of the corrected turn in conversationInProgress(); change
    // them together.
    return {QStringLiteral("tutor-turn-turn-2-reply"), QStringLiteral("correction-turn-2-card")};
}

ConversationScreenLayoutProps SweepWorld::conversationInProgress()
{
    ConversationTurn corrected
        = exchangeTurn("turn-2", QStringLiteral("Yesterday I goed to the cinema with my flatmate."),
                       QStringLiteral("That sounds fun! What did you see?\n\nI love a good film on a rainy day."));
    corrected.tutorReply.correctionKind = CorrectionKind::grammar;
    corrected.tutorReply.correctionEnglishForm = QStringLiteral("Yesterday I \"went\" to the cinema.");
    corrected.tutorReply.correctionExplanation = QStringLiteral("\"Go\" is irregular: its past tense is \"went\".");
    corrected.tutorReply.learnerGoal = LearnerGoal::chat;
    corrected.tutorReply.topicNotes
        = TopicNotes{.mainMatter = QStringLiteral("Films seen at the cinema with a flatmate")};
    ConversationTurn plain = exchangeTurn("turn-1", QStringLiteral("I saw a film yesterday."),
                                          QStringLiteral("Lovely! Which one did you see?"));
    plain.tutorReply.learnerGoal = LearnerGoal::chat;
    // Copied from the corrected turn, which is why that one is built first; both turns thus share
    // one topic.
    plain.tutorReply.topicNotes = corrected.tutorReply.topicNotes;

    ConversationScreenLayoutProps props;
    ConversationHeaderProps& header = props.surface.header;
    header.tutor = conversationTutor();
    header.profile = {.name = QStringLiteral("Maria"), .englishLevel = EnglishLevel::intermediate};
    header.configuration = {.currentEnglishDialect = EnglishDialect::us,
                            .usFemaleVoiceId = QStringLiteral("us-f-ava"),
                            .usMaleVoiceId = QStringLiteral("us-m-evan")};
    header.voices = {usVoice("us-f-ava", "Ava", TutorVoiceGender::female, VoiceQuality::enhanced),
                     usVoice("us-m-evan", "Evan", TutorVoiceGender::male, VoiceQuality::enhanced)};
    ConversationHistoryProps& history = props.surface.history;
    history.greeting = QStringLiteral("Hello, I'm Tobias. What would you like to talk about today?");
    // The corrected turn last, so that the newest reply in view carries its correction.
    history.turns = TurnList{plain, corrected};
    ConversationDockProps& dock = props.surface.dock;
    dock.usage = DailyUsageView(std::nullopt, 3600);
    // The summary is derived from the turns, so history.turns must be filled before this.
    dock.focusRow = ConversationFocusRowData{.summary = ConversationFocusSummary::fromHistory(history.turns),
                                             .actionsAvailable = true};
    return props;
}

} // namespace kelmora::test
