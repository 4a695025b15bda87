/*
 * Drives a ConversationHeader in a stage window and checks what it shows and which actions its
 * controls trigger. Tests start from mainProps, change a few fields, and pass the result to show
 * or later to apply. The header's callbacks append a word to pressed and do nothing else, so a
 * click never changes the props: a menu opens or closes when a test applies new ones. That makes
 * pressed a plain record of clicks in their order. The last test needs no window and calls the
 * voice choice directly.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/header_menus/language_variant_header_menu.h"
#include "app/components/header_menus/menu_stroke_icon.h"
#include "app/components/pills/pill_button.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/components/tutor_identity/tutor_identity_block.h"
#include "app/components/voice/voice_quality_badge.h"
#include "app/screens/conversation/header/conversation_header.h"
#include "app/screens/conversation/header/conversation_header_voice.h"
#include "app/screens/conversation/header/conversation_voice_pill_label.h"
#include "app/screens/conversation/header/learner_profile_actions_popover.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The configuration and the installed voice share this id. That match is what lets the header show
// the voice by name.
constexpr auto savedVoiceId = "voice.en-us.female.ava";

Tutor tutorNamed(const QString& name)
{
    Tutor tutor;
    tutor.id = QStringLiteral("header-test-tutor");
    tutor.name = name;
    // The gender takes part in choosing the voice: together with the US dialect it points at
    // usFemaleVoiceId, the slot filled in configurationWithVoice.
    tutor.voiceGender = TutorVoiceGender::female;
    return tutor;
}

UserConfiguration configurationWithVoice()
{
    UserConfiguration configuration;
    configuration.currentEnglishDialect = EnglishDialect::us;
    configuration.usFemaleVoiceId = QString::fromLatin1(savedVoiceId);
    return configuration;
}

SystemVoice installedVoice()
{
    return {.id = QString::fromLatin1(savedVoiceId),
            .name = QStringLiteral("Ava (Enhanced)"),
            .locale = QStringLiteral("en-US"),
            .gender = TutorVoiceGender::female,
            .quality = VoiceQuality::enhanced};
}

// The idle baseline: busy, training, the menu flags and the seeded voice keep their defaults, so a
// test states just what differs.
ConversationHeaderProps mainProps()
{
    ConversationHeaderProps props;
    props.tutor = tutorNamed(QStringLiteral("Mia"));
    props.profile = {.name = QStringLiteral("Ann"), .englishLevel = EnglishLevel::intermediate};
    props.configuration = configurationWithVoice();
    props.voices = {installedVoice()};
    return props;
}

// A header driven as the screen drives it: each action is counted.
class Header : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the English texts that the label checks
    // compare against are there for all of them.
    static void SetUpTestSuite() { loadAppSharedEnglishTexts(); }

    ConversationHeader* show(const ConversationHeaderProps& props)
    {
        header = new ConversationHeader(props, actions(), stage.window());
        // The width is fixed at 1440 so that the centre of the header is known to be 720, while
        // the height is the one the header asks for.
        header->setGeometry(0, 0, 1440, header->sizeHint().height());
        stage.show();
        pumpFrames(stage.frames(), 2);
        return header;
    }

    // Updates the header made by show, so show must have run. Tests use it to check that a change
    // reaches the existing header and not just a new one.
    void apply(const ConversationHeaderProps& props)
    {
        header->apply(props);
        pumpFrames(stage.frames(), 2);
    }

    ConversationHeaderActions actions()
    {
        // Most entries ignore their argument: opening and closing the dialect menu both record
        // "dialect-menu". The profile edit keeps its argument, so editing the level records
        // "edit-level".
        return {.openProfileMenu = [this] { pressed.append(QStringLiteral("profile")); },
                .closeProfileMenu = [this] { pressed.append(QStringLiteral("close-profile")); },
                .startProfileEdit
                = [this](ProfileEdit edit) { pressed.append(QStringLiteral("edit-") + memberName(edit)); },
                .dialectOpenChanged = [this](bool) { pressed.append(QStringLiteral("dialect-menu")); },
                .dialectSelected = [this](EnglishDialect) { pressed.append(QStringLiteral("dialect")); },
                .voiceChange = [this] { pressed.append(QStringLiteral("voice")); },
                .toggleClear = [this] { pressed.append(QStringLiteral("clear")); },
                .finishRequest = [this] { pressed.append(QStringLiteral("finish")); }};
    }

    // Coordinates of the whole window make rectangles of widgets with different parents
    // comparable, such as a popover and its pill.
    static QRect inWindow(QWidget* widget) { return {widget->mapTo(widget->window(), QPoint()), widget->size()}; }

    static QString roleOf(QWidget* widget, const QString& id)
    {
        // One widget can carry several element tags, so the role is taken from the tag with the
        // asked id and not from the first one.
        for (const ui::ElementTag* tag : ui::elementTagsOf(widget))
            if (tag->spec().id == id)
                return tag->spec().role;
        return {};
    }

    static bool dimmed(QWidget* widget)
    {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        // An opacity effect can stay attached while it is switched off, so its presence alone does
        // not count as dimmed.
        return effect && effect->isEnabled() && qFuzzyCompare(effect->opacity(), PillButton::dimOpacity);
    }

    ComponentStage stage;
    ConversationHeader* header = nullptr;
    QStringList pressed;
};

TEST_F(Header, IdleMainConversationShowsBothBandsAndEveryControlActs)
{
    show(mainProps());
    EXPECT_EQ(header->wordmark()->plainText(), QStringLiteral("KELMORA"));
    // The text has a key of its own inside the wordmark's element.
    EXPECT_EQ(findElement(stage.window(), QStringLiteral("app-wordmark-text")), header->wordmark());
    QWidget* wordmarkElement = findElement(stage.window(), QStringLiteral("app-wordmark"));
    ASSERT_NE(wordmarkElement, nullptr);
    EXPECT_TRUE(wordmarkElement->isAncestorOf(header->wordmark()));
    EXPECT_EQ(roleOf(wordmarkElement, QStringLiteral("app-wordmark")), QStringLiteral("wordmark"));
    EXPECT_NE(findElement(stage.window(), QStringLiteral("chat-primary-header")), nullptr);
    EXPECT_NE(findElement(stage.window(), QStringLiteral("chat-secondary-header")), nullptr);
    EXPECT_EQ(header->profilePill()->props().label, QStringLiteral("Ann · Intermediate"));
    EXPECT_EQ(roleOf(header->finishPill(), QStringLiteral("chat-finish")), QStringLiteral("button"));
    EXPECT_EQ(header->finishPill()->props().label, QStringLiteral("End conversation"));
    EXPECT_EQ(header->finishPill(), findElement(stage.window(), QStringLiteral("finish-conversation-button")));

    // The callbacks open nothing, so no popover can cover the next pill, and the four clicks must
    // arrive in just this order.
    QTest::mouseClick(header->voicePill(), Qt::LeftButton);
    QTest::mouseClick(header->profilePill(), Qt::LeftButton);
    QTest::mouseClick(header->clearPill(), Qt::LeftButton);
    QTest::mouseClick(header->finishPill(), Qt::LeftButton);
    EXPECT_EQ(pressed, (QStringList{"voice", "profile", "clear", "finish"}));
    // The wordmark is centred on the whole width.
    const QRect mark = inWindow(header->wordmark());
    // QRect::center() works on whole pixels. A mark 100 wide starting at 670 ends at 769 and has
    // its centre at 719, hence the tolerance of 1.
    EXPECT_NEAR(mark.center().x(), 720, 1);
    saveScreenshot(stage.window(), QStringLiteral("conversation-header-main"));
}

// Each listed part must have one paint owner with one colour. A second tag or colour on the same
// widget fails the test even when the expected one is among them.
TEST_F(Header, DeclaresThePaintedPartsToTheCapture)
{
    show(mainProps());
    struct Part {
        const char* id;
        QWidget* host;
        ui::VisualPaintAspect aspect;
        QRgb color;
    };
    const Part parts[] = {
        {"primary", header->wordmark(), ui::VisualPaintAspect::foreground, Palette::mutedInk},
        {"waveform-glyph", findElement(stage.window(), QStringLiteral("conversation-voice-waveform")),
         ui::VisualPaintAspect::glyph, Palette::ink},
        {"disclosure-icon", header->profilePill()->findChild<MenuStrokeIcon*>(), ui::VisualPaintAspect::glyph,
         Palette::ink},
    };
    for (const Part& part : parts) {
        // Adds the part's id to failure messages, since the same checks run for all the parts.
        SCOPED_TRACE(part.id);
        ASSERT_NE(part.host, nullptr);
        const QList<ui::PaintOwnerTag*> owners = ui::paintOwnerTagsOf(part.host);
        // Must stop the test on failure, because first() on an empty list is not allowed. The
        // parts after a failing one are then not checked.
        ASSERT_EQ(owners.size(), 1);
        EXPECT_EQ(owners.first()->visualPartId(), QString::fromLatin1(part.id));
        ASSERT_EQ(owners.first()->colors().size(), 1);
        EXPECT_EQ(owners.first()->colors().first().first, part.aspect);
        EXPECT_EQ(owners.first()->colors().first().second, DesignTokens::color(part.color));
    }
}

// Busy blocks the pointer for the row as a whole and leaves the pills enabled. isEnabled()
// therefore does not tell whether a click will act, and controlsTakePointer() has to be asked.
TEST_F(Header, WhileBusyTheControlsRowIgnoresThePointerButStaysEnabled)
{
    ConversationHeaderProps props = mainProps();
    props.busy = true;
    show(props);
    ASSERT_NE(header->controlsRow(), nullptr);
    EXPECT_FALSE(header->controlsTakePointer());
    EXPECT_TRUE(header->voicePill()->isEnabled());
    EXPECT_TRUE(header->dialectMenu()->pill()->isEnabled());
    QTest::mouseClick(header->voicePill(), Qt::LeftButton);
    QTest::mouseClick(header->dialectMenu()->pill(), Qt::LeftButton);
    EXPECT_TRUE(pressed.isEmpty());

    // The same header must take clicks again once busy ends. pressed was still empty at this
    // point, so the final list holds just the two clicks below.
    props.busy = false;
    apply(props);
    QTest::mouseClick(header->voicePill(), Qt::LeftButton);
    QTest::mouseClick(header->dialectMenu()->pill(), Qt::LeftButton);
    EXPECT_EQ(pressed, (QStringList{"voice", "dialect-menu"}));
}

struct BusyFinishCase {
    const char* name;
    bool training;
    const char* label;
    const char* key;
    // Drives three checks at once: a pill that acts has the role "button", is not dimmed and
    // reports its click, and one that doesn't act is the opposite in all three.
    bool acts;
};

// Takes the window and the recording from Header and adds the case, so the helpers above work
// unchanged in the parameterized test.
class BusyFinish : public Header, public ::testing::WithParamInterface<BusyFinishCase> { };

TEST_P(BusyFinish, FinishPillActsOnlyWhereLeavingIsSafe)
{
    ConversationHeaderProps props = mainProps();
    props.busy = true;
    props.training = GetParam().training;
    show(props);
    PillButton* finish = findElement<PillButton>(stage.window(), QString::fromLatin1(GetParam().key));
    // The key differs between the main and the training conversation, so this shows that the one
    // finish pill carries the key that belongs to the case.
    ASSERT_EQ(finish, header->finishPill());
    EXPECT_EQ(finish->props().label, QString::fromLatin1(GetParam().label));
    EXPECT_EQ(roleOf(finish, QStringLiteral("chat-finish")),
              GetParam().acts ? QStringLiteral("button") : QStringLiteral("text"));
    EXPECT_EQ(dimmed(finish), !GetParam().acts);
    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_EQ(pressed.contains(QStringLiteral("finish")), GetParam().acts);
    // The profile pill never opens while a turn is in flight; the clear pill is dimmed and inert.
    QTest::mouseClick(header->profilePill(), Qt::LeftButton);
    EXPECT_FALSE(pressed.contains(QStringLiteral("profile")));
    // Training has no clear pill, so this branch runs in the main case only.
    if (PillButton* clear = header->clearPill()) {
        EXPECT_TRUE(dimmed(clear));
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_FALSE(pressed.contains(QStringLiteral("clear")));
    }
}

// While busy, the main conversation's finish pill is inert but the training one still works. The
// last argument turns the name field into the test's suffix, so names must be unique and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Header, BusyFinish,
    ::testing::Values(BusyFinishCase{"main", false, "End conversation", "finish-conversation-button", false},
                      BusyFinishCase{"training", true, "End practice", "finish-training-button", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Header, TrainingHasNoClearPillAndShowsTheBadgeAsItsMeta)
{
    ConversationHeaderProps props = mainProps();
    props.training = true;
    show(props);
    EXPECT_EQ(header->clearPill(), nullptr);
    // The button's element is still in the window but hidden, while clearPill() already returns
    // null. Looking up the id is therefore no proof that the pill is on show.
    EXPECT_FALSE(ui::find(stage.window(), QStringLiteral("new-conversation-button"))->isVisibleTo(stage.window()));
    QWidget* badge = findElement(stage.window(), QStringLiteral("training-mode-badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    // The badge answers to two ids in training: its own and the one of the tutor's meta line.
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("chat-tutor-meta")), badge);

    // Going back on the same header must remove the badge and bring the clear pill back, so
    // neither is settled when the header is made.
    props.training = false;
    apply(props);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("training-mode-badge")), nullptr);
    EXPECT_NE(header->clearPill(), nullptr);
}

TEST_F(Header, ProfileEditLeavesOnlyTheWordmarkAndTheTutor)
{
    ConversationHeaderProps props = mainProps();
    props.profileEditActive = true;
    // The menu is asked for together with the edit, to show that the edit wins and no popover is
    // entered.
    props.profileMenuOpen = true;
    show(props);
    EXPECT_EQ(header->controlsRow(), nullptr);
    EXPECT_EQ(header->profilePill(), nullptr);
    EXPECT_EQ(header->finishPill(), nullptr);
    EXPECT_EQ(header->profilePopover()->entry(), nullptr);
    EXPECT_TRUE(header->wordmark()->isVisible());
    EXPECT_TRUE(header->identity()->isVisible());
}

// A pill's label is measured again whenever it changes: a new name, another language.
TEST_F(Header, PillsTakeTheWidthOfTheirNewLabels)
{
    show(mainProps());
    // Both widths are compared with their hints, because a label can be wide enough by itself
    // inside a pill that is still too narrow for it.
    const auto showsWhole = [](PillButton* pill) {
        return pill->label()->width() >= pill->label()->sizeHint().width() && pill->width() >= pill->sizeHint().width();
    };
    ConversationHeaderProps renamed = mainProps();
    // Much longer than "Ann", so a pill that kept its first width would cut the label.
    renamed.profile.name = QStringLiteral("Maria Konstantinopoulou");
    header->apply(renamed);
    pumpFrames(stage.frames(), 2);
    EXPECT_EQ(header->profilePill()->label()->plainText(), QStringLiteral("Maria Konstantinopoulou · Intermediate"));
    EXPECT_TRUE(showsWhole(header->profilePill()));

    // The props applied next are the same as before, so the language is all that changes. The
    // header must measure its pills again even for equal props.
    stage.scope()->setAppLocale(Locale(QStringLiteral("de")));
    header->apply(renamed);
    pumpFrames(stage.frames(), 2);
    // Checks just that the text is no longer English, so the test does not depend on the wording
    // of the translation.
    EXPECT_NE(header->finishPill()->label()->plainText(), QStringLiteral("End conversation"));
    for (PillButton* pill : {header->profilePill(), header->clearPill(), header->finishPill()})
        EXPECT_TRUE(showsWhole(pill)) << pill->label()->plainText().toStdString();
}

TEST_F(Header, TutorAndLearnerNamesAreShownAsPlainText)
{
    ConversationHeaderProps props = mainProps();
    props.tutor = tutorNamed(QStringLiteral("<b>Mia</b>"));
    // Read as rich text, the tags would vanish and &amp; would become a bare ampersand. The
    // profile label also joins the name with the level, so the raw text has to survive that step
    // too.
    props.profile.name = QStringLiteral("<i>Ann</i> &amp;");
    props.seededVoiceName = QStringLiteral("<u>Ava</u>");
    show(props);
    EXPECT_EQ(header->identity()->name()->plainText(), QStringLiteral("<b>Mia</b>"));
    EXPECT_EQ(header->profilePill()->label()->plainText(), QStringLiteral("<i>Ann</i> &amp; · Intermediate"));
    EXPECT_EQ(header->voiceLabel()->name()->plainText(), QStringLiteral("<u>Ava</u>"));
}

TEST_F(Header, PopoversStandBelowTheirPillsAlignedToTheirEnds)
{
    ConversationHeaderProps props = mainProps();
    props.profileMenuOpen = true;
    show(props);
    QWidget* menu = findElement(stage.window(), QStringLiteral("learner-profile-popover"));
    ASSERT_NE(menu, nullptr);
    const QRect pill = inWindow(header->profilePill());
    // bottom() is the last row inside the pill, so 1 is added to reach its edge. A pill whose
    // bottom() is 71 puts the menu at 71 + 1 + 6 = 78.
    EXPECT_EQ(inWindow(menu).top(), pill.bottom() + 1 + 6);
    // Both right edges are counted the same way, so they compare without a correction.
    EXPECT_EQ(inWindow(menu).right(), pill.right());
    EXPECT_EQ(menu->width(), LearnerProfileActionsPopover::cardWidth);
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("learner-field-name-value"))->plainText(),
              QStringLiteral("Ann"));
    EXPECT_EQ(findElement<ui::TextView>(stage.window(), QStringLiteral("learner-field-level-value"))->plainText(),
              QStringLiteral("Intermediate"));
    saveScreenshot(stage.window(), QStringLiteral("conversation-header-profile-menu"));
    QTest::mouseClick(findElement(stage.window(), QStringLiteral("actionButton:learner-profile-edit-level")),
                      Qt::LeftButton);
    // Choosing an edit does not close the menu here, since the callback leaves the props alone.
    // The cancel button is therefore still there to click.
    QTest::mouseClick(findElement(stage.window(), QStringLiteral("profile-menu-cancel")), Qt::LeftButton);
    EXPECT_EQ(pressed, (QStringList{"edit-level", "close-profile"}));

    // One apply closes the first popover and opens the other, so the two must not hold each other
    // up.
    props.profileMenuOpen = false;
    props.clearConfirmOpen = true;
    apply(props);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("learner-profile-popover")), nullptr);
    QWidget* clear = findElement(stage.window(), QStringLiteral("new-conversation-confirm"));
    ASSERT_NE(clear, nullptr);
    const QRect clearPill = inWindow(header->clearPill());
    // This popover stands 8 pixels away, not 6: with a pill bottom() of 71 its top is at 80.
    EXPECT_EQ(inWindow(clear).top(), clearPill.bottom() + 1 + 8);
    EXPECT_EQ(inWindow(clear).right(), clearPill.right());
}

TEST_F(Header, ProfileMenuEditsAreDisabledWhileBusyButCancelCloses)
{
    ConversationHeaderProps props = mainProps();
    props.profileMenuOpen = true;
    props.busy = true;
    show(props);
    QWidget* edit = findElement(stage.window(), QStringLiteral("learner-profile-edit-name"));
    ASSERT_NE(edit, nullptr);
    // Here busy really disables the button, unlike in the controls row, where the pills stay
    // enabled and just the pointer is blocked.
    EXPECT_FALSE(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::mouseClick(findElement(stage.window(), QStringLiteral("profile-menu-cancel")), Qt::LeftButton);
    // The edit was clicked first, so a button that still acted would appear before "close-profile"
    // in this list.
    EXPECT_EQ(pressed, QStringList{"close-profile"});
}

struct VoiceCase {
    const char* name;
    // saved and installed take something away from the baseline: false removes the saved id or
    // empties the list of voices.
    bool saved;
    bool installed;
    std::optional<QString> seededName;
    std::optional<VoiceQuality> seededQuality;
    QString shownName;
    bool badge;
    QString accessibilityLabel;
};

class VoicePill : public Header, public ::testing::WithParamInterface<VoiceCase> { };

TEST_P(VoicePill, NamesTheSavedInstalledVoiceUnlessSeeded)
{
    const VoiceCase& voice = GetParam();
    ConversationHeaderProps props = mainProps();
    if (!voice.saved)
        props.configuration.usFemaleVoiceId.reset();
    if (!voice.installed)
        props.voices.clear();
    props.seededVoiceName = voice.seededName;
    props.seededVoiceQuality = voice.seededQuality;
    show(props);
    EXPECT_EQ(header->voiceLabel()->name()->plainText(), voice.shownName);
    // The badge, the pill's accessible label and the element id of the quality must all agree on
    // whether a quality is known.
    EXPECT_EQ(header->voiceLabel()->badge() != nullptr, voice.badge);
    EXPECT_EQ(header->voicePill()->props().label, voice.accessibilityLabel);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("voice-change-entry-quality")) != nullptr, voice.badge);
}

// A saved id that matches an installed voice gives "Ava" with a badge, and if either is missing
// the pill falls back to "Voice". A seeded name replaces both: "Zoe" without a quality gets no
// badge, although the installed voice is enhanced, and "Zoe" with premium is shown with nothing
// saved or installed.
INSTANTIATE_TEST_SUITE_P(
    Header, VoicePill,
    ::testing::Values(VoiceCase{"installed", true, true, {}, {}, "Ava", true, "Ava, speech quality: Enhanced"},
                      VoiceCase{"not_saved", false, true, {}, {}, "Voice", false, "Voice"},
                      VoiceCase{"not_installed", true, false, {}, {}, "Voice", false, "Voice"},
                      VoiceCase{"seeded_without_quality", true, true, QStringLiteral("Zoe"), {}, "Zoe", false, "Zoe"},
                      VoiceCase{"seeded_with_quality", false, false, QStringLiteral("Zoe"), VoiceQuality::premium,
                                "Zoe", true, "Zoe, speech quality: Premium"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConversationHeaderVoice, TheVoiceOfTheCurrentDialectAndTheTutorsGenderIsChosen)
{
    ConversationVoiceQuery query{.configuration = configurationWithVoice(), .voices = {installedVoice()}};
    query.configuration.ukFemaleVoiceId = QStringLiteral("voice.en-gb");
    // Kate is given no quality, and is reported below with the quality basic.
    query.voices.append({.id = QStringLiteral("voice.en-gb"), .name = QStringLiteral("Kate")});
    // Both voices are saved and installed, so the US dialect alone decides for Ava here. The same
    // query is then changed one field at a time.
    EXPECT_EQ(conversationVoiceShown(query).name, QStringLiteral("Ava"));
    query.configuration.currentEnglishDialect = EnglishDialect::uk;
    EXPECT_EQ(conversationVoiceShown(query), (ConversationVoiceShown{QStringLiteral("Kate"), VoiceQuality::basic}));
    query.gender = TutorVoiceGender::male;
    // No male voice is saved for the UK dialect, so the result is empty. The female voice is not
    // used in its place.
    EXPECT_EQ(conversationVoiceShown(query), ConversationVoiceShown{});
}

} // namespace
} // namespace kelmora::test
