/*
 * Checks how a tutor's picture is chosen, drawn and kept, and how the avatar and identity block
 * present it. Portrait tests use coverPortrait as the reference for a fresh drawing and compare
 * the library's images with it, by pixels for content and by cache key for reuse. Block tests
 * place a block in a stage window, activate its layout and then read ids and positions. They
 * depend on the shared English texts, loaded once for the whole suite.
 */
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/tutor_identity/portrait_library.h"
#include "app/components/tutor_identity/training_mode_badge.h"
#include "app/components/tutor_identity/tutor_avatar.h"
#include "app/components/tutor_identity/tutor_identity_block.h"
#include "app/components/tutor_identity/tutor_portrait.h"
#include "tests/support/component_stage.h"
#include "tests/support/shared_english_texts_loaded.h"
#include "tests/support/ui_lookup.h"

#include <QLayout>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// The match is exact: another case, a trailing space or an underscore for a hyphen each lead to
// the default picture. File names do not follow from the ids by one rule, so the mapping has to be
// kept by hand.
TEST(TutorAssetForId, ExactIdsElseHale)
{
    EXPECT_EQ(tutorAssetForId(QStringLiteral("tobias-ter-hoeven")), QStringLiteral("assets/tutors/hoeven.png"));
    EXPECT_EQ(tutorAssetForId(QStringLiteral("jory-fenner")), QStringLiteral("assets/tutors/joryfenner.png"));
    EXPECT_EQ(tutorAssetForId(QStringLiteral("mabel-of-quarrendale")), QStringLiteral("assets/tutors/mabel.png"));
    for (const char* other : {"", "Tamsara", "tamsara ", "jory_fenner", "someone"})
        EXPECT_EQ(tutorAssetForId(QString::fromLatin1(other)), QStringLiteral("assets/tutors/hale.png")) << other;
}

TEST(CoverPortrait, AMissingPortraitDrawsTheInitialOnStateFill)
{
    const QImage image = coverPortrait({QStringLiteral("assets/tutors/none.png"), QStringLiteral("tamsara"), {42, 42}});
    ASSERT_EQ(image.size(), QSize(42, 42));
    // The corner pixel lies outside the initial and shows the plain fill.
    EXPECT_EQ(image.pixelColor(1, 1), DesignTokens::color(Palette::stateFill));
    // Something (the initial) is drawn in the middle.
    bool inked = false;
    // Searches the middle square from 10 to 31 in both directions and stops at the first pixel
    // that differs from the fill. This leaves the letter's shape and font open.
    for (int x = 10; x < 32 && !inked; ++x)
        for (int y = 10; y < 32 && !inked; ++y)
            inked = image.pixelColor(x, y) != DesignTokens::color(Palette::stateFill);
    EXPECT_TRUE(inked);
}

TEST(PortraitLibrary, KeepsEachPortraitAtTheSizeAndRatioAsked)
{
    const QString hale = QStringLiteral("assets/tutors/hale.png");
    const QString missing = QStringLiteral("assets/tutors/none.png");
    // Neighbouring requests differ in one respect at a time: ratio, size, then file. The last two
    // differ only in the initial, which matters because a missing picture is drawn from it.
    const QList<PortraitRequest> requests{
        {hale, QStringLiteral("B"), {120, 148}, 1},
        {hale, QStringLiteral("B"), {120, 148}, 2},
        {hale, QStringLiteral("B"), {60, 60}, 1},
        {QStringLiteral("assets/tutors/mabel.png"), QStringLiteral("M"), {120, 148}, 1},
        {missing, QStringLiteral("A"), {42, 42}, 1},
        {missing, QStringLiteral("Z"), {42, 42}, 1},
    };
    PortraitLibrary library;
    QList<QImage> first;
    // All requests are made before any is checked, so entries that got mixed up would show in the
    // loop below.
    for (const PortraitRequest& request : requests)
        first.append(library.portraitFor(request));
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const QImage expected = coverPortrait(requests[i]);
        EXPECT_EQ(first[i], expected) << i;
        EXPECT_EQ(first[i].devicePixelRatio(), expected.devicePixelRatio()) << i;
        // Asked again, the kept image comes back rather than a new decoding.
        EXPECT_EQ(library.portraitFor(requests[i]).cacheKey(), first[i].cacheKey()) << i;
    }
}

TEST(PortraitLibrary, AWindowSharingAWarmedLibraryDrawsTheSamePortraits)
{
    const TutorArchAvatar::Props props{.assetPath = QStringLiteral("assets/tutors/tamsara.png"),
                                       .initial = QStringLiteral("T")};
    const auto library = std::make_shared<PortraitLibrary>();
    // Warming up yields a future; waiting for it ensures the portrait is in place before its key
    // is read.
    PortraitLibrary::warmUp(library, {TutorArchAvatar::portraitRequest(props, 1)}).waitForFinished();
    const qint64 warmed = library->portraitFor(TutorArchAvatar::portraitRequest(props, 1)).cacheKey();

    ComponentStage shared;
    // The library is handed to the window before the avatar is created there, so the avatar finds
    // it from the start.
    ui::UiEnvironment::of(shared.window())->setPortraits(library);
    auto* fromLibrary = new TutorArchAvatar(props, shared.window());
    shared.show();
    // The second window is given no library, which makes its avatar an independent reference.
    ComponentStage own;
    auto* decodedOwn = new TutorArchAvatar(props, own.window());
    own.show();

    EXPECT_EQ(fromLibrary->grab().toImage(), decodedOwn->grab().toImage());
    EXPECT_EQ(&ui::UiEnvironment::of(shared.window())->portraits(), library.get());
    // The key is unchanged after drawing, so the window used the warmed image without replacing
    // it.
    EXPECT_EQ(library->portraitFor(TutorArchAvatar::portraitRequest(props, 1)).cacheKey(), warmed);
}

// Progress 0 gives the base colours and 1 the brightened ones. At 0.5 the ring's lightness must
// lie strictly between the two, without fixing the exact blend.
TEST(ArchAvatarColors, BlendTowardsTheBrightenedForms)
{
    EXPECT_EQ(archAvatarColors(0), (ArchAvatarColors{QColor(0xFFF3E2B3), QColor(0xFFB08840)}));
    const ArchAvatarColors bright = archAvatarColors(1);
    EXPECT_EQ(bright.border.rgba(), DesignTokens::brightened(QColor(0xFFF3E2B3)).rgba());
    EXPECT_EQ(bright.ring.rgba(), DesignTokens::brightened(QColor(0xFFB08840)).rgba());
    const ArchAvatarColors half = archAvatarColors(0.5);
    EXPECT_GT(half.ring.lightnessF(), QColor(0xFFB08840).lightnessF());
    EXPECT_LT(half.ring.lightnessF(), bright.ring.lightnessF());
}

class IdentityBlock : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, as the blocks need their texts when they are
    // built.
    static void SetUpTestSuite() { loadAppSharedEnglishTexts(); }

    TutorIdentityProps props(bool showStyle)
    {
        return {.tutor = Tutor{.id = QStringLiteral("tamsara"), .name = QStringLiteral("Tamsara")},
                .blockKey = QStringLiteral("chat-secondary-header"),
                .avatarId = QStringLiteral("chat-header-avatar"),
                .nameId = QStringLiteral("chat-tutor-name"),
                .metaId = QStringLiteral("chat-tutor-meta"),
                .showStyle = showStyle};
    }

    ComponentStage stage;
};

TEST_F(IdentityBlock, IdsLinesAndTheTrailingGap)
{
    auto* block = new TutorIdentityBlock(props(false), stage.window());
    block->setGeometry(0, 0, 900, 75);
    stage.show();
    // Activating the layout computes positions at once instead of waiting for a layout event.
    block->layout()->activate();
    EXPECT_EQ(ui::find(stage.window(), QStringLiteral("chat-secondary-header")), block);
    for (const char* id : {"chat-header-avatar", "chat-tutor-name", "chat-tutor-meta"})
        EXPECT_NE(findElement(block, QString::fromLatin1(id)), nullptr) << id;
    EXPECT_EQ(block->description()->options().maxLines, 4);
    // Without a trailing widget the text column stops 48 short of the block's 900. The 1 is added
    // because right() is the last column inside the rectangle.
    EXPECT_EQ(block->textColumn()->geometry().right() + 1, 900 - 48);

    auto* trailing = new QWidget;
    trailing->setFixedSize(100, 32);
    block->setTrailing(trailing);
    block->layout()->activate();
    // The gap between text and trailing widget is 12; subtracting 1 again makes up for the
    // inclusive right edge.
    EXPECT_EQ(trailing->geometry().left() - block->textColumn()->geometry().right() - 1, 12);

    // Showing the style takes room from the description, whose limit drops from 4 lines to 2.
    block->apply(props(true));
    EXPECT_EQ(block->description()->options().maxLines, 2);
}

TEST_F(IdentityBlock, TrainingBadgeStandsForTheDescription)
{
    auto* block = new TutorIdentityBlock(props(false), stage.window());
    TutorIdentityProps training = props(false);
    training.metaId = QStringLiteral("training-mode-badge");
    training.metaSemanticId = QStringLiteral("training-mode-badge");
    // The new ids are applied before the badge is put in. The badge is built with a different id,
    // yet must be found below under the one from the props.
    block->apply(training);
    block->setMeta(new TrainingModeBadge(QStringLiteral("chat-tutor-meta"), block));
    stage.show();
    QWidget* badge = findElement(block, QStringLiteral("training-mode-badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(qobject_cast<TrainingModeBadge*>(badge));
    // The description still exists but is hidden. This is read after the stage is shown, since
    // before that it would count as invisible anyway.
    EXPECT_FALSE(block->description()->isVisible());
    EXPECT_EQ(ui::accessibilityIdentifierOf(badge), QStringLiteral("training-mode-badge"));
}

} // namespace
} // namespace kelmora::test
