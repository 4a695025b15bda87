/*
 * Checks the English level picker of the profile: fixed labels, widths and ids, the colours of a
 * choice, the legend text and the row of buttons. The free functions are tested first with tables
 * of values. The widget tests then rely on the same widths, passing profileLevelChoiceWidth in as
 * the props' width function, so a changed width also shifts the row and wrap positions expected at
 * the end. The shared English texts are loaded once for the whole suite.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/placeholder_pieces.h"
#include "app/components/foundation/text_span.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/texts/app_localizations.h"
#include "tests/support/accessibility_readers.h"
#include "tests/support/component_stage.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class ProfileLevels : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the suite's first test, so the texts are there before any
    // label is read.
    static void SetUpTestSuite() { loadAppSharedEnglishTexts(); }
    ComponentStage stage;
};

TEST_F(ProfileLevels, LabelsWidthsAndIds)
{
    struct Case {
        EnglishLevel level;
        const char* label;
        double width;
        const char* id;
    };
    const Case cases[] = {{EnglishLevel::beginner, "Beginner", 109, "profile-level-beginner"},
                          {EnglishLevel::elementary, "Elementary", 126, "profile-level-elementary"},
                          {EnglishLevel::intermediate, "Intermediate", 135, "profile-level-intermediate"},
                          {EnglishLevel::advanced, "Advanced", 116, "profile-level-advanced"}};
    for (const Case& c : cases) {
        EXPECT_EQ(profileLevelEnglishLabel(c.level), QString::fromLatin1(c.label));
        EXPECT_EQ(profileLevelChoiceWidth(c.level), c.width);
        EXPECT_EQ(profileLevelId(c.level), QString::fromLatin1(c.id));
    }
}

// Either selection or hover brings in the given fill. For the border hover comes first, so a
// selected and hovered choice has the same look as one that is only hovered.
TEST_F(ProfileLevels, LookBySelectionAndHover)
{
    const QColor fill(0xFFF1EBE0);
    EXPECT_EQ(profileLevelLook(false, false, fill), (ProfileLevelLook{QColor(0xFFFDFBF7), QColor(0xFFD9CFBD)}));
    EXPECT_EQ(profileLevelLook(true, false, fill), (ProfileLevelLook{fill, QColor(0xFF787066)}));
    EXPECT_EQ(profileLevelLook(false, true, fill), (ProfileLevelLook{fill, QColor(0xFF877F74)}));
    EXPECT_EQ(profileLevelLook(true, true, fill), (ProfileLevelLook{fill, QColor(0xFF877F74)}));
}

// The line is split at the placeholder and the level's name goes in its place. Empty pieces are
// left out, so a line starting with the placeholder yields two pieces, not three. Text after a
// second placeholder is dropped, and a line with no placeholder gets the name at its end, so the
// name always appears in these cases.
TEST_F(ProfileLevels, LegendSpansWhereverTheTranslationPutsTheName)
{
    const QChar p = ui::placeholderCharacter;
    struct Case {
        QString line;
        QStringList pieces;
    };
    const Case cases[] = {
        {QString(p) + " - short sentences.", {"Beginner", " - short sentences."}},
        {"Level " + QString(p), {"Level ", "Beginner"}},
        {"A " + QString(p) + " b " + QString(p) + " dropped", {"A ", "Beginner", " b "}},
        {"No name here", {"No name here", "Beginner"}},
    };
    ui::TextStyle lineStyle;
    // An unusual face, so the check below fails if the name is given a default style instead of
    // the line's.
    lineStyle.families = {QStringLiteral("Line Face")};
    for (const Case& c : cases) {
        const ui::TextSpan span = profileLevelLegendSpan(c.line, EnglishLevel::beginner, lineStyle);
        QStringList pieces;
        for (const ui::TextSpan& child : span.children)
            pieces.append(child.text);
        EXPECT_EQ(pieces, c.pieces) << c.line.toStdString();
        for (const ui::TextSpan& child : span.children) {
            if (child.text == QStringLiteral("Beginner")) {
                EXPECT_EQ(child.style->weight, QFont::Bold);
                EXPECT_EQ(child.style->families, lineStyle.families) << "the name is set in the line's face";
            }
        }
    }
}

// The accessible name must equal the label as built from the texts, with the level names already
// put in and no placeholder left for a reader to speak.
TEST_F(ProfileLevels, LegendLabelIsFiveLines)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(stage.window());
    const QStringList lines = profileLevelLegendLabel(*texts).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("Beginner - short sentences, simple words and more hints."));
    EXPECT_FALSE(lines.join(QString()).contains(ui::placeholderCharacter));
    auto* legend = new ProfileLevelLegend(stage.window());
    stage.show();
    EXPECT_EQ(readAccessible(legend->text()).name, profileLevelLegendLabel(*texts));
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("profile-level-legend")), legend->text());
}

// The same button pointer is used before and after apply, so the props must update the buttons in
// place, not rebuild them. The list still holds one level after the second click, as disabled
// choices do not report.
TEST_F(ProfileLevels, ChoicesPressWhileEnabledAndKeepTheirLookWhenDisabled)
{
    QList<EnglishLevel> pressed;
    ProfileLevelChoicesProps props{.selected = EnglishLevel::elementary,
                                   .onSelected = [&](EnglishLevel level) { pressed.append(level); },
                                   .choiceWidth = profileLevelChoiceWidth};
    auto* choices = new ProfileLevelChoices(props, stage.window());
    choices->setGeometry(0, 0, 900, 50);
    stage.show();
    auto* advanced = findElement<QAbstractButton>(stage.window(), QStringLiteral("profile-level-advanced"));
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->size(), QSize(116, 50));
    EXPECT_EQ(readAccessible(advanced).identifier, QStringLiteral("profile-level-advanced"));
    QTest::mouseClick(advanced, Qt::LeftButton);
    EXPECT_EQ(pressed, QList<EnglishLevel>{EnglishLevel::advanced});
    // One row, centred, 8 apart.
    const int rowWidth = 109 + 126 + 135 + 116 + 3 * 8;
    // The row is 486 of buttons and 24 of gaps, 510 in all, so it starts at (900 - 510) / 2 = 195.
    EXPECT_EQ(choices->buttons().first()->x(), (900 - rowWidth) / 2);

    props.enabled = false;
    choices->apply(props);
    QTest::mouseClick(advanced, Qt::LeftButton);
    EXPECT_EQ(pressed.size(), 1);
    // The second button is the selected one, and it keeps its selected fill while disabled.
    EXPECT_EQ(choices->buttons()[1]->look().fill, QColor(0xFFF1EBE0));
    EXPECT_TRUE(readAccessible(advanced).state.disabled);
    EXPECT_EQ(ui::elementTagsOf(choices).first()->spec().id, QStringLiteral("profile-level-options"));
}

// In 300, the first two take 109 + 8 + 126 = 243 and the third would bring it to 386, so it starts
// a second row at 50 + 8 = 58. The last two need 259 and share that row, which makes the height
// 108.
TEST_F(ProfileLevels, ChoicesWrapWhenNarrow)
{
    auto* choices = new ProfileLevelChoices({.choiceWidth = profileLevelChoiceWidth}, stage.window());
    stage.show();
    EXPECT_EQ(choices->heightForWidth(300), 50 + 8 + 50);
    choices->setGeometry(0, 0, 300, 108);
    EXPECT_EQ(choices->buttons()[2]->y(), 58);
}

} // namespace
} // namespace kelmora::test
