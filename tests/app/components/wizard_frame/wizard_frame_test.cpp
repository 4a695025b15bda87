/*
 * Checks the frame around the onboarding steps: the top header with its back button and menu
 * pills, the stepper and the step frame. Widgets are children of the stage window, mostly given a
 * geometry by hand at 1180 wide, which is why 590 recurs as the centre. The fixture also holds a
 * learner language choice that tests put in the window's environment when they need the language
 * pill. Many tests apply new props to a living widget or open its menus, then look parts up by id
 * to see what appeared, stayed or went.
 */
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/header_menus/language_variant_header_menu.h"
#include "app/components/header_menus/learner_language_header_menu.h"
#include "app/components/pills/pill_button.h"
#include "app/components/popovers/anchored_popover.h"
#include "app/components/surfaces/control_frame.h"
#include "app/components/surfaces/gold_surface.h"
#include "app/components/wizard_frame/back_button.h"
#include "app/components/wizard_frame/configuration_step_frame.h"
#include "app/components/wizard_frame/entry_header_pills.h"
#include "app/components/wizard_frame/onboarding_stepper.h"
#include "app/components/wizard_frame/top_header.h"
#include "app/learner_language/learner_language_choice.h"
#include "app/learner_language/learner_language_source.h"
#include "app/texts/learner_typography.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/frame_pump.h"
#include "tests/support/glyph_faces.h"
#include "tests/support/ink_rows.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_ui_language_platform.h"
#include "tests/support/screenshot.h"
#include "tests/support/ui_lookup.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class WizardFrame : public ::testing::Test {
protected:
    // The height is asked for at the width the header gets, as no layout does it here. The header
    // is shown explicitly because a child added to a window that is already visible stays hidden
    // until then, and some tests call this in a loop.
    TopHeader* header(const TopHeaderProps& props)
    {
        auto* made = new TopHeader(props, stage.window());
        made->setGeometry(0, 0, 1180, made->heightForWidth(1180));
        made->show();
        stage.show();
        return made;
    }

    // The environment receives the address of the fixture's own choice, so a header in this window
    // can find it without getting it through its props.
    void provideLanguageChoice() { ui::UiEnvironment::of(stage.window())->setLearnerLanguageChoice(&choice); }

    ComponentStage stage;
    LearnerLanguageSource source{LearnerLanguageService(Locale(QStringLiteral("en")))};
    RecordingUiLanguagePlatform platform;
    // Built from source and platform, so it has to be declared after them: members are initialised
    // in order of declaration.
    LearnerLanguageChoice choice{source, Locale(QStringLiteral("en")), platform, [](std::exception_ptr) {}};
};

TEST_F(WizardFrame, WordmarkStaysCentredOnTheFullWidthWhateverTheBackButton)
{
    for (const bool withBack : {false, true}) {
        // An empty function stands for no back button.
        TopHeader* made = header({.back = withBack ? std::function<void()>([] {}) : std::function<void()>()});
        QWidget* wordmark = findElement(made, QStringLiteral("app-wordmark"));
        ASSERT_NE(wordmark, nullptr);
        EXPECT_EQ(ui::elementTagsOf(wordmark).first()->spec().role, QStringLiteral("wordmark"));
        EXPECT_EQ(made->wordmark()->plainText(), QStringLiteral("KELMORA"));
        // Half of 1180 is 590. QRect::center works in whole pixels, so a wordmark 200 wide at x
        // 490 has its centre at 589; the tolerance of 1 covers that.
        EXPECT_LE(std::abs(wordmark->geometry().center().x() - 590), 1) << withBack;
        EXPECT_EQ(ui::find(made, QStringLiteral("back-button")) != nullptr, withBack);
        // Removed before the next pass so that headers do not pile up in the window.
        delete made;
    }
}

// The variant gate's and every entry screen's header under each UI language, built under it
// or changed to it.
TEST_F(WizardFrame, TheWordmarkIsSetInTheAppsSerifUnderEveryUiLanguage)
{
    // This header lives through every language change, while a second one is built afresh under
    // each language for comparison.
    TopHeader* made = header({.back = [] {}});
    for (const char* code : {"ja", "ko", "zh", "el", "en"}) {
        SCOPED_TRACE(code);
        // Set on the window before the second header is built, so that one starts under the new
        // typography and the first has to follow the change.
        Typography::setFor(stage.window(), Typography(Locale(QString::fromLatin1(code))));
        auto* built = new TopHeader({.back = [] {}}, stage.window());
        for (const TopHeader* shown : {made, built}) {
            EXPECT_EQ(facesSetting(*shown->wordmark()), QStringList(QStringLiteral("Instrument Serif")));
            EXPECT_EQ(shown->wordmark()->textStyle().weight, QFont::Normal);
        }
        // A text of the UI language takes the faces the header would be built with now.
        const auto backLabel = [](const TopHeader* shown) {
            return findElement<BackButton>(shown, QStringLiteral("back-button"))->label()->textStyle().families;
        };
        // The wordmark keeps its face in each language, but the back label must change with it.
        // Comparing the two headers catches an old one that kept the faces of an earlier language.
        EXPECT_EQ(backLabel(made), backLabel(built));
        delete built;
    }
}

TEST_F(WizardFrame, BackButtonReadsBackAndRunsItsAction)
{
    int pressed = 0;
    TopHeader* made = header({.back = [&] { ++pressed; }});
    auto* back = findElement<BackButton>(made, QStringLiteral("back-button"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->label()->plainText(), QStringLiteral("Back"));
    EXPECT_EQ(back->arrow()->plainText(), QStringLiteral("←"));
    const AccessibleReading reading = readAccessible(back);
    EXPECT_EQ(reading.identifier, QStringLiteral("back-button"));
    // Arrow and label are read as one name, and the button reports no children, so a screen reader
    // does not meet the two texts separately.
    EXPECT_EQ(reading.name, QStringLiteral("← Back"));
    EXPECT_EQ(reading.role, QAccessible::Button);
    EXPECT_EQ(reading.childCount, 0);
    // The button ends before the wordmark begins, so the centred wordmark is not covered.
    EXPECT_LT(back->geometry().right(), made->wordmark()->geometry().left());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    // A new action replaces the old one on the same button.
    int replaced = 0;
    made->apply({.back = [&] { ++replaced; }});
    // The button must be the same object, since the pointer found earlier is clicked again below.
    EXPECT_EQ(made->backButton(), back);
    QTest::mouseClick(back, Qt::LeftButton);
    // Still 1: the old action is gone and does not run beside the new one.
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(replaced, 1);
}

TEST_F(WizardFrame, PillsShowOnlyWhenAskedAndGivenADialect)
{
    struct Case {
        bool flag;
        std::optional<EnglishDialect> dialect;
        bool shown;
    };
    // Both conditions are needed, so only the first row shows the pills; each of the others lacks
    // at least one.
    const Case cases[] = {
        {true, EnglishDialect::uk, true},
        {true, std::nullopt, false},
        {false, EnglishDialect::uk, false},
        {false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        TopHeader* made = header({.dialect = c.dialect, .showHeaderPills = c.flag});
        EXPECT_EQ(ui::find(made, QStringLiteral("variant-pill")) != nullptr, c.shown) << c.flag;
        // When the pills are not shown there is no pills object at all, so pills() has to be
        // checked before use.
        EXPECT_EQ(made->pills() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_GT(made->pills()->geometry().top(), made->wordmark()->geometry().bottom());
            EXPECT_EQ(readAccessible(made->pills()->dialectMenu()->pill()).name, QStringLiteral("English UK"));
        }
        delete made;
    }
}

TEST_F(WizardFrame, LanguagePillNeedsAChoiceInScope)
{
    // Made before a choice is in the environment, so it starts with the dialect pill alone.
    TopHeader* alone = header({.dialect = EnglishDialect::us, .showHeaderPills = true});
    EXPECT_EQ(alone->pills()->languageMenu(), nullptr);
    EXPECT_EQ(ui::find(alone, QStringLiteral("ui-language-pill")), nullptr);
    provideLanguageChoice();
    // The header was not applied again: putting the choice in the environment is enough for the
    // existing pills to gain the language menu.
    ASSERT_NE(alone->pills()->languageMenu(), nullptr);
    EXPECT_NE(ui::find(alone, QStringLiteral("ui-language-pill")), nullptr);
    const QRect dialect = alone->pills()->dialectMenu()->geometry();
    const QRect language = alone->pills()->languageMenu()->geometry();
    // right() is the last column inside the rectangle, hence the extra 1: with dialect ending at
    // 99 and language starting at 110, the gap is 10.
    EXPECT_EQ(language.left() - dialect.right() - 1, EntryHeaderPills::spacing);
    // The pair is centred under the wordmark.
    const int pairCentre = alone->pills()->mapTo(alone, QPoint((dialect.left() + language.right()) / 2, 0)).x();
    // The tolerance covers the half pixel that integer halving can drop.
    EXPECT_LE(std::abs(pairCentre - 590), 1);
}

TEST_F(WizardFrame, OpeningOneMenuClosesTheOther)
{
    // Needed first, because without a choice there is no language menu to open.
    provideLanguageChoice();
    TopHeader* made
        = header({.dialect = EnglishDialect::us, .dialectSelected = [](EnglishDialect) {}, .showHeaderPills = true});
    EntryHeaderPills* pills = made->pills();
    QTest::mouseClick(pills->dialectMenu()->pill(), Qt::LeftButton);
    // Frames are pumped after each click, so the popovers have had time to react before their
    // state is read.
    pumpFrames(stage.frames());
    EXPECT_TRUE(pills->dialectMenu()->isOpen());
    QTest::mouseClick(pills->languageMenu()->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_TRUE(pills->languageMenuOpen());
    EXPECT_FALSE(pills->dialectMenuOpen());
    // The open state is read in three places that have to agree: the flag on the pills, the menu
    // itself and the popover, which has no entry once closed.
    EXPECT_FALSE(pills->dialectMenu()->isOpen());
    EXPECT_NE(pills->languageMenu()->popover()->entry(), nullptr);
    EXPECT_EQ(pills->dialectMenu()->popover()->entry(), nullptr);

    // The same in the other direction, since closing the other menu has to work from either side.
    QTest::mouseClick(pills->dialectMenu()->pill(), Qt::LeftButton);
    pumpFrames(stage.frames());
    EXPECT_TRUE(pills->dialectMenuOpen());
    EXPECT_FALSE(pills->languageMenuOpen());
    EXPECT_EQ(pills->languageMenu()->popover()->entry(), nullptr);

    // Closing one leaves the other closed.
    pills->setDialectMenuOpen(false);
    // Closing must not act as a switch that hands the open state over to the other menu.
    EXPECT_FALSE(pills->dialectMenuOpen());
    EXPECT_FALSE(pills->languageMenuOpen());
}

TEST_F(WizardFrame, HidingThePillsDropsTheirOpenMenus)
{
    TopHeader* made = header({.dialect = EnglishDialect::us, .showHeaderPills = true});
    made->pills()->setDialectMenuOpen(true);
    // showHeaderPills is left out and falls back to false, so this apply takes the pills away.
    made->apply({.dialect = EnglishDialect::us});
    made->apply({.dialect = EnglishDialect::us, .showHeaderPills = true});
    // The pills are fetched again instead of kept in a variable, because hiding them leaves
    // pills() null. The new ones start closed although the old ones were open.
    EXPECT_FALSE(made->pills()->dialectMenuOpen());
}

TEST_F(WizardFrame, StepMarksByDoneAndCurrent)
{
    auto* stepper = new OnboardingStepper({.currentStep = 3, .completedSteps = {1, 2, 3}}, stage.window());
    stepper->setGeometry(0, 0, 1180, stepper->heightForWidth(1180));
    stage.show();
    ASSERT_EQ(stepper->steps().size(), 6);
    const QStringList labels{
        QStringLiteral("Variant"),      QStringLiteral("Microphone"), QStringLiteral("Speech recognition"),
        QStringLiteral("Female voice"), QStringLiteral("Male voice"), QStringLiteral("Summary")};
    struct Case {
        int number;
        bool check;
        bool pill;
    };
    // 3 is current and done at once: done wins in the mark, the pill stays.
    const Case cases[] = {{1, true, false},  {2, true, false},  {3, true, true},
                          {4, false, false}, {5, false, false}, {6, false, false}};
    for (const Case& c : cases) {
        const QString stem = QStringLiteral("progress-segment-%1").arg(c.number);
        auto* step = findElement<OnboardingStep>(stage.window(), stem);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(ui::elementTagsOf(step).first()->spec().role, QStringLiteral("wizard_stepper_segment"));
        // Steps are numbered from 1 and the list from 0, so step 3 is labels[2].
        EXPECT_EQ(step->label()->plainText(), labels[c.number - 1]);
        EXPECT_EQ(step->height(), 32);
        EXPECT_NE(ui::find(step, stem + QStringLiteral("-mark")), nullptr);
        EXPECT_EQ(ui::find(step, QStringLiteral("wizard-step-check-glyph")) != nullptr, c.check) << c.number;
        EXPECT_EQ(ui::find(step, stem + QStringLiteral("-pill")) != nullptr, c.pill) << c.number;
        // The label colour follows the pill and not the check: steps 1 and 2 are done, yet look
        // like steps 4 to 6, and only step 3 gets the darker colour.
        EXPECT_EQ(step->label()->textStyle().color, QColor(c.pill ? 0xFF1D1A16 : 0xFF57524A)) << c.number;
    }
    auto* pill = qobject_cast<GoldSurface*>(ui::find(stepper, QStringLiteral("progress-segment-3-pill")));
    ASSERT_NE(pill, nullptr);
    // All flags are compared at once, so turning on the highlight fails just as losing the border,
    // ring or shadow does.
    EXPECT_EQ(pill->flags(), (GoldSurfaceFlags{.border = true, .highlight = false, .ring = true, .shadow = true}));
}

TEST_F(WizardFrame, CurrentStepWithoutDoneShowsItsNumberOnTheDarkDisc)
{
    // No completed steps are given, so the current step has no check and has to show its number.
    auto* stepper = new OnboardingStepper({.currentStep = 2}, stage.window());
    stepper->setGeometry(0, 0, 1180, stepper->heightForWidth(1180));
    stage.show();
    OnboardingStep* second = stepper->steps()[1];
    EXPECT_EQ(second->check(), nullptr);
    EXPECT_NE(second->pill(), nullptr);
    // The first layer of the current mark is painted by a radial gradient and has no flat fill.
    // The mark of a step to come has neither, which std::monostate stands for.
    EXPECT_FALSE(second->mark()->layers().first().fill.has_value());
    EXPECT_TRUE(std::holds_alternative<ui::RadialGradientSpec>(second->mark()->layers().first().gradient));
    OnboardingStep* fourth = stepper->steps()[3];
    EXPECT_FALSE(fourth->mark()->layers().first().fill.has_value());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(fourth->mark()->layers().first().gradient));
    // Moving on moves the pill.
    stepper->apply({.currentStep = 4, .completedSteps = {1, 2, 3}});
    // second and fourth were taken before the apply, so the stepper has to update its step widgets
    // in place and not build new ones.
    EXPECT_EQ(second->pill(), nullptr);
    EXPECT_NE(second->check(), nullptr);
    EXPECT_NE(fourth->pill(), nullptr);
}

TEST_F(WizardFrame, StepNumbersStandOnTheMiddleOfTheirMarkAndLabel)
{
    auto* stepper = new OnboardingStepper({.currentStep = 1}, stage.window());
    stepper->setGeometry(0, 0, 1180, stepper->heightForWidth(1180));
    stage.show();
    // The plain marks of the steps to come: muted digits on the stepper's paper.
    for (int number = 2; number <= 6; ++number) {
        OnboardingStep* step = stepper->steps()[number - 1];
        const QImage picture = step->grab().toImage();
        // The picture is in the step's own coordinates, so the mark and later the label are mapped
        // to the step before their pixels are searched.
        const QRect mark(step->mark()->mapTo(step, QPoint(0, 0)), step->mark()->size());
        // right() is the last column of the mark, so 1 is added to pass the end of the range.
        const std::optional<InkRows> digit = inkRowsIn(picture, mark.left(), mark.right() + 1);
        ASSERT_TRUE(digit) << number;
        // Dividing by 2.0 keeps the half pixel: a mark 25 high at top 3 has its middle at 15.5.
        EXPECT_NEAR(digit->middle(), mark.top() + mark.height() / 2.0, 1.0) << number;
        // The label's first capital spans its cap height.
        const QRect label(step->label()->mapTo(step, QPoint(0, 0)), step->label()->size());
        const std::optional<int> stem = firstInkColumn(picture, label.left());
        ASSERT_TRUE(stem) << number;
        // Two columns from the first ink stay within the first letter, so the descenders in Speech
        // or Summary cannot stretch the rows and shift the middle.
        const std::optional<InkRows> capitals = inkRowsIn(picture, *stem, *stem + 2);
        ASSERT_TRUE(capitals) << number;
        EXPECT_NEAR(digit->middle(), capitals->middle(), 1.0) << number;
    }
}

TEST_F(WizardFrame, StepperIsACentredBoxOnlyAsTallAsItsSteps)
{
    struct Case {
        int width;
        int runs;
    };
    // runs is the number of rows the six steps wrap into: all in one at 1180, two at 420 and one
    // step per row at 200.
    const Case cases[] = {{1180, 1}, {420, 2}, {200, 6}};
    for (const Case& c : cases) {
        auto* stepper = new OnboardingStepper({.currentStep = 1}, stage.window());
        stepper->setGeometry(0, 0, c.width, stepper->heightForWidth(c.width));
        stepper->show();
        stage.show();
        QWidget* box = findElement(stepper, QStringLiteral("onboarding-stepper"));
        ASSERT_NE(box, nullptr);
        // Both ids lead to the same widget, so a lookup by either one gets the box.
        EXPECT_EQ(box, findElement(stepper, QStringLiteral("onboarding-stepper-container")));
        EXPECT_LE(std::abs(box->geometry().center().x() - c.width / 2), 1) << c.width;
        EXPECT_LE(box->width(), c.width);
        // 8 for the box itself, 32 for each row and 4 between rows: one row gives 40, two give 76
        // and six give 220.
        EXPECT_EQ(box->height(), 8 + c.runs * 32 + (c.runs - 1) * 4) << c.width;
        for (OnboardingStep* step : stepper->steps())
            EXPECT_TRUE(box->rect().contains(step->geometry())) << c.width;
        // Removed before the next width so that one stepper stands in the window at a time.
        delete stepper;
    }
}

TEST_F(WizardFrame, StepFrameIdsOrderAndGaps)
{
    auto* frame = new ConfigurationStepFrame({.eyebrow = QStringLiteral("FIRST STEP"),
                                              .title = QStringLiteral("Which English?"),
                                              .body = QStringLiteral("Any time."),
                                              .eyebrowId = QStringLiteral("k"),
                                              .titleId = QStringLiteral("h"),
                                              .bodyId = QStringLiteral("b")},
                                             stage.window());
    auto* content = new QWidget;
    content->setFixedHeight(40);
    // The content goes in before the geometry is set, because the frame's height is taken from a
    // size hint that has to include it.
    frame->setContent(content);
    frame->setGeometry(0, 0, 600, frame->sizeHint().height());
    stage.show();
    EXPECT_EQ(findElement(stage.window(), QStringLiteral("configuration-step-frame")), frame);
    EXPECT_EQ(ui::elementTagsOf(frame).first()->spec().role, QStringLiteral("configuration_step"));
    QWidget* eyebrow = findElement(frame, QStringLiteral("k"));
    QWidget* title = findElement(frame, QStringLiteral("h"));
    QWidget* body = findElement(frame, QStringLiteral("b"));
    ASSERT_TRUE(eyebrow && title && body);
    // The gaps differ on purpose down the column: 20 under the eyebrow, 16 under the title and 28
    // before the content. The 1 is for bottom() being the last row inside.
    EXPECT_EQ(title->y() - eyebrow->geometry().bottom() - 1, 20);
    EXPECT_EQ(body->y() - title->geometry().bottom() - 1, 16);
    EXPECT_EQ(content->y() - body->geometry().bottom() - 1, 28);
    // The title takes the full width and is centred by its text alignment, not by its position.
    EXPECT_EQ(title->width(), 600);
    EXPECT_EQ(frame->title()->options().alignment, Qt::AlignHCenter);

    // The frame's first id was its default, as none was passed. New ids replace the old ones on
    // the same widget, so lookups by the old ids must find nothing.
    frame->apply({.frameId = QStringLiteral("voice-step"), .eyebrowId = QStringLiteral("k2")});
    EXPECT_EQ(findElement(stage.window(), QStringLiteral("voice-step")), frame);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("configuration-step-frame")), nullptr);
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("k")), nullptr);
}

TEST_F(WizardFrame, Screenshot)
{
    // Brings the language pill into the picture beside the dialect pill.
    provideLanguageChoice();
    auto* column = new QWidget(stage.window());
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(new TopHeader({.back = [] {},
                                     .dialect = EnglishDialect::us,
                                     .dialectSelected = [](EnglishDialect) {},
                                     .showHeaderPills = true},
                                    column));
    layout->addWidget(new OnboardingStepper({.currentStep = 3, .completedSteps = {1, 2}}, column));
    auto* frame = new ConfigurationStepFrame({.eyebrow = QStringLiteral("FIRST STEP"),
                                              .title = QStringLiteral("Which English do you want to learn now?"),
                                              .body = QStringLiteral("This setting applies to the whole app.")},
                                             column);
    layout->addWidget(frame);
    layout->addStretch();
    // The column is sized by hand since the stage window has no layout here; the stretch at its
    // end takes the height left over.
    column->setGeometry(0, 0, 1440, 1004);
    stage.show();
    // An empty result from saveScreenshot counts as a failure.
    EXPECT_FALSE(saveScreenshot(stage.window(), QStringLiteral("wizard_frame")).isEmpty());
}

} // namespace
} // namespace kelmora::test
