/*
 * Lays out hand-picked states of many shared controls at fixed pixel positions in one 1440 by 1004
 * widget, then shows it and saves it as a picture. The constructor does all the building: a
 * localization scope and a UI environment come first, then rows of controls, each row under a
 * caption. Hover, open and playing states are set through props, and the looping animations it can
 * reach are frozen at a chosen phase, so the picture depends neither on the pointer nor on timing.
 * The test then pumps frames through the gallery's environment and checks only that a file was
 * written, so nothing here compares pixels.
 */
#include "app/components/actions/action_button.h"
#include "app/components/actions/check_result_screen.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/header_menus/language_variant_header_menu.h"
#include "app/components/microphone/activity_indicators.h"
#include "app/components/microphone/audio_level_meter.h"
#include "app/components/microphone/looping_motion.h"
#include "app/components/microphone/microphone_control.h"
#include "app/components/microphone/recording_hint.h"
#include "app/components/microphone/recording_indicator.h"
#include "app/components/pills/pill_button.h"
#include "app/components/pills/replay_button.h"
#include "app/components/popovers/confirmation_popover.h"
#include "app/components/profile/profile_level_choices.h"
#include "app/components/profile/profile_level_texts.h"
#include "app/components/surfaces/porcelain_backdrop.h"
#include "app/components/tutor_identity/training_mode_badge.h"
#include "app/components/tutor_identity/tutor_avatar.h"
#include "app/components/tutor_identity/tutor_identity_block.h"
#include "app/components/tutor_identity/tutor_portrait.h"
#include "app/components/voice/voice_preview_state_label.h"
#include "app/components/voice/voice_quality_badge.h"
#include "app/texts/localization_scope.h"
#include "tests/support/frame_pump.h"
#include "tests/support/screenshot.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace kelmora::test {
namespace {

// The box is 900 wide wherever it starts, and its height comes from the text wrapped at that
// width. From x = 960 it reaches 1860, past the window's 1440, so captions on the right must be
// short enough to end before the edge. The parent owns the view.
void caption(const QString& text, QWidget* parent, QPoint at)
{
    auto* view = new ui::TextView(text, ui::inEnglish(TextStyles::hint()), parent);
    view->setGeometry(at.x(), at.y(), 900, view->heightForWidth(900));
}

// Sizes the widget to its own hint before moving it, so callers can read a final width() straight
// away to place the next one. Returning the concrete type keeps calls such as motion() available.
// Widgets that need a given width, such as wrapping text, use setGeometry instead.
template<class Widget>
Widget* at(Widget* widget, QPoint position)
{
    widget->adjustSize();
    widget->move(position);
    return widget;
}

// Every shared control in its states, to compare by eye.
class ControlsGallery : public PorcelainBackdrop {
public:
    // Each widget takes the gallery as parent, which places it in the picture and has it deleted
    // with the gallery, so no pointer needs freeing. Coordinates are absolute: a control that
    // grows does not push the rows below it down.
    ControlsGallery()
    {
        // The locale is fixed to English, and both this scope and the environment exist before the
        // first control is built.
        new LocalizationScope(Locale(QStringLiteral("en")), this);
        environment = new ui::UiEnvironment(this);
        resize(1440, 1004);

        caption(QStringLiteral("Calls to action: primary, hovered, ring, disabled, gold when disabled, secondary (3 "
                               "hovers), text, link hovered, bordered text"),
                this, {40, 16});
        // Does nothing when called. What counts is whether a control has a callback at all: the
        // entries meant to look disabled leave it out.
        const auto press = [] {};
        int x = 40;
        // Designated initialisers must keep the order in which the struct declares its fields, so
        // a new field has to go in its declared place. "Border" leaves secondaryHover unset and so
        // shows the default hover, next to the two explicit ones.
        const QList<ActionButtonProps> ctas{
            {.label = QStringLiteral("Continue"), .press = press},
            {.label = QStringLiteral("Hovered"), .press = press, .forcedHover = true},
            {.label = QStringLiteral("Ring"), .press = press, .ring = true},
            {.label = QStringLiteral("Disabled")},
            {.label = QStringLiteral("Gold off"), .goldWhenDisabled = true},
            {.label = QStringLiteral("Surface"),
             .press = press,
             .variant = ActionButtonVariant::secondary,
             .forcedHover = true,
             .secondaryHover = SecondaryActionHover::surface},
            {.label = QStringLiteral("Border"),
             .press = press,
             .variant = ActionButtonVariant::secondary,
             .forcedHover = true},
            {.label = QStringLiteral("Both"),
             .press = press,
             .variant = ActionButtonVariant::secondary,
             .forcedHover = true,
             .secondaryHover = SecondaryActionHover::borderAndForeground},
        };
        // Each button starts 14 pixels after the end of the one before: if the first is 160 wide,
        // the second stands at 40 + 160 + 14 = 214. A longer label therefore shifts the rest of
        // the row.
        for (const ActionButtonProps& props : ctas) {
            auto* cta = at(new ActionButton(props, this), {x, 44});
            x += cta->width() + 14;
        }
        at(new ActionButton({.label = QStringLiteral("Skip"), .press = press, .variant = ActionButtonVariant::text},
                            this),
           {40, 110});
        at(new ActionButton({.label = QStringLiteral("Learn more"),
                             .press = press,
                             .variant = ActionButtonVariant::text,
                             .forcedHover = true,
                             .textHover = TextActionHover::link},
                            this),
           {130, 110});
        // With its fixed width of 140 this button spans 260 to 400, leaving 30 pixels before the
        // next one at 430.
        at(new ActionButton({.label = QStringLiteral("Bordered"),
                             .press = press,
                             .variant = ActionButtonVariant::text,
                             .fixedSize = QSizeF(140, 44)},
                            this),
           {260, 110});
        at(new ActionButton({.label = QStringLiteral("Focused"), .press = press, .compact = true, .focused = true},
                            this),
           {430, 114});
        // There is no press callback here, because the opacity of 0.45 applies to the disabled
        // look.
        at(new ActionButton(
               {.label = QStringLiteral("Half"), .variant = ActionButtonVariant::secondary, .disabledOpacity = 0.45},
               this),
           {600, 110});

        caption(QStringLiteral("Result panel and tinted error card"), this, {960, 110});
        CheckResultProps result{.title = QStringLiteral("Microphone blocked"),
                                .body = QStringLiteral("Allow the microphone in the system settings."),
                                .iconGlyph = Glyph::mic,
                                .actions
                                = {ResultAction{.label = QStringLiteral("Try again"), .press = press},
                                   ResultAction{.label = QStringLiteral("Skip"), .press = press, .secondary = true}},
                                .gapBeforeActions = 18};
        auto* card = new ErrorCard({.panel = result, .tinted = true, .maximumWidth = 420}, this);
        // QWidget::heightForWidth returns -1 when a widget has no width-dependent height, hence
        // the fallback of 300. The width passed in matches maximumWidth, so the height is worked
        // out for the width the card really gets.
        card->setGeometry(960, 140, 420, card->heightForWidth(420) > 0 ? card->heightForWidth(420) : 300);

        caption(QStringLiteral("Microphone: ready, hovered, no action, recording, processing, limited, disabled; "
                               "wizard ready"),
                this, {40, 176});
        // The order matters: the loop below picks out the hovered entry and the one without an
        // action by index, not by label. Inserting a row before them would give those traits to
        // the wrong controls.
        const std::pair<MicrophoneState, const char*> states[]
            = {{MicrophoneState::ready, "Speak"},           {MicrophoneState::ready, "Hovered"},
               {MicrophoneState::ready, "No action"},       {MicrophoneState::recording, "Stop"},
               {MicrophoneState::processing, "Processing"}, {MicrophoneState::limited, "Limited"},
               {MicrophoneState::disabled, "Disabled"}};
        // Counts entries rather than grid columns. The remainder by 4 gives the column and the
        // quotient the row: entry 5 lands at 40 + 1 * 220 = 260 and 210 + 1 * 84 = 294.
        int column = 0;
        for (const auto& [state, label] : states) {
            MicrophoneProps props{.state = state, .label = QString::fromLatin1(label)};
            // Index 2 is "No action": it is in the ready state but has no callback, which sets it
            // apart from the disabled state at index 6.
            if (column != 2)
                props.press = press;
            props.forcedHover = column == 1;
            auto* control = at(new MicrophoneControl(props, this), {40 + (column % 4) * 220, 210 + (column / 4) * 84});
            // Either indicator can be null, depending on the state, so both are checked. Freezing
            // at a set phase makes the loop look the same in each run, however long the frames
            // take.
            if (control->recordingIndicator())
                control->recordingIndicator()->motion()->freezeAt(0.3);
            if (control->processingIndicator())
                control->processingIndicator()->motion()->freezeAt(0.4);
            ++column;
        }
        // Fills the eighth cell of the same grid, 40 + 3 * 220 = 700 across and 294 down, which
        // the seven entries above leave free.
        at(new MicrophoneControl(
               {.placement = MicrophonePlacement::wizard, .label = QStringLiteral("Wizard"), .press = press}, this),
           {700, 294});

        auto* indicator = at(new RecordingIndicator(this), {40, 400});
        indicator->motion()->freezeAt(0.15);
        auto* typing = at(new TypingIndicator(this), {130, 420});
        typing->motion()->freezeAt(0.5);
        auto* hint = new RecordingHint(QStringLiteral("composer-recording-hint"), this);
        hint->setGeometry(200, 414, 420, 24);
        QList<double> levels;
        // Gives 20 repeatable levels between 0 and 1 in about three humps: entry 0 is 0, entry 3
        // is about 0.997 and entry 6 about 0.14. The absolute value folds the negative half of the
        // sine upwards.
        for (int i = 0; i < 20; ++i)
            levels.append(std::abs(std::sin(i * 0.5)));
        at(new AudioLevelMeter({.levels = levels}, this), {660, 404});

        caption(QStringLiteral("Pills: action, hovered, state, training finish, disabled dim; replay: rest, hovered, "
                               "playing, translate, practice, disabled"),
                this, {40, 470});
        x = 40;
        const QList<PillButtonProps> pills{
            {.label = QStringLiteral("New conversation"), .press = press},
            {.label = QStringLiteral("Hovered"), .press = press, .forcedHover = true},
            {.label = QStringLiteral("State"), .press = press, .appearance = PillButtonAppearance::state},
            {.label = QStringLiteral("Finish practice"),
             .press = press,
             .appearance = PillButtonAppearance::trainingFinish},
            {.label = QStringLiteral("Dimmed"), .dimWhenDisabled = true},
        };
        for (const PillButtonProps& props : pills) {
            auto* pill = at(new PillButton(props, this), {x, 500});
            x += pill->width() + 14;
        }
        x = 40;
        // Each button gets its own id. The last is disabled by an explicit flag as well as by
        // having no callback, unlike the pills above, where leaving out press is enough.
        const QList<ReplayButtonProps> replays{
            {.id = QStringLiteral("r1"), .label = QStringLiteral("Listen"), .press = press},
            {.id = QStringLiteral("r2"), .label = QStringLiteral("Hovered"), .press = press, .forcedHover = true},
            {.id = QStringLiteral("r3"), .label = QStringLiteral("Playing"), .press = press, .playing = true},
            {.id = QStringLiteral("r4"),
             .label = QStringLiteral("Translate"),
             .press = press,
             .icon = ReplayIcon::translate},
            {.id = QStringLiteral("r5"), .label = QStringLiteral("Practice"), .press = press, .glyph = Glyph::practice},
            {.id = QStringLiteral("r6"), .label = QStringLiteral("Disabled"), .disabled = true},
        };
        for (const ReplayButtonProps& props : replays) {
            auto* replay = at(new ReplayButton(props, this), {x, 548});
            x += replay->width() + 16;
        }

        caption(QStringLiteral("Dialect menu open (UK needs setup), confirmation popover"), this, {40, 612});
        // Only the US dialect reports itself ready, which puts the other one in its needs-setup
        // state. The menu is open from the start, so no click has to be simulated.
        dialect = at(new LanguageVariantHeaderMenu({.current = EnglishDialect::us,
                                                    .select = [](EnglishDialect) {},
                                                    .isReady = [](EnglishDialect d) { return d == EnglishDialect::us; },
                                                    .open = true},
                                                   this),
                     {40, 640});
        auto* confirm = new ConfirmationPopover({.title = QStringLiteral("Clear the conversation?"),
                                                 .body = QStringLiteral("Everything said so far will be gone."),
                                                 .confirmLabel = QStringLiteral("Clear"),
                                                 .cancel = press,
                                                 .confirm = press},
                                                this);
        confirm->adjustSize();
        confirm->move(420, 640);

        caption(QStringLiteral("Identity block (placeholder portrait), arch avatars at highlight 0 and 1, badges, "
                               "preview labels, levels"),
                this, {780, 612});
        const Tutor tutor{.id = QStringLiteral("tamsara"), .name = QStringLiteral("Tamsara")};
        auto* block = new TutorIdentityBlock({.tutor = tutor,
                                              .blockKey = QStringLiteral("profile-tutor-strip"),
                                              .avatarId = QStringLiteral("chat-header-avatar"),
                                              .nameId = QStringLiteral("chat-tutor-name"),
                                              .metaId = QStringLiteral("chat-tutor-meta"),
                                              .showStyle = true},
                                             this);
        block->setGeometry(780, 640, 620, 75);
        // The index serves as both highlight and offset: 0 stands at x = 60 without highlight, 1
        // at x = 210 with the full one.
        for (int i = 0; i < 2; ++i)
            at(new TutorArchAvatar(
                   {.assetPath = tutorAssetForId(tutor.id), .initial = tutor.name, .highlight = double(i)}, this),
               {60 + i * 150, 770});
        at(new TrainingModeBadge(QStringLiteral("badge"), this), {1110, 740});
        int y = 770;
        // The badges stack at y = 770, 800 and 830, and only the premium one uses the compact
        // form.
        for (VoiceQuality quality : {VoiceQuality::premium, VoiceQuality::enhanced, VoiceQuality::basic}) {
            at(new VoiceQualityBadge({.quality = quality, .compact = quality == VoiceQuality::premium}, this),
               {1110, y});
            y += 30;
        }
        at(new VoicePreviewStateLabel(false, this), {1230, 740});
        at(new VoicePreviewStateLabel(true, this), {1230, 780});

        auto* choices = new ProfileLevelChoices({.selected = EnglishLevel::intermediate,
                                                 .onSelected = [](EnglishLevel) {},
                                                 .choiceWidth = profileLevelChoiceWidth},
                                                this);
        // Ends at 940 + 50 = 990, which leaves 14 pixels above the bottom edge of the 1004 high
        // gallery.
        choices->setGeometry(40, 940, 560, 50);
        auto* legend = new ProfileLevelLegend(this);
        legend->setGeometry(620, 864, 780, legend->sizeHint().height());
    }

    // Not an owning pointer: the environment is a child of the gallery. It is kept so that the
    // test can reach the frames it has to pump.
    ui::UiEnvironment* environment;
    LanguageVariantHeaderMenu* dialect;
};

TEST(ControlsGallery, SavesAScreenshotOfEveryState)
{
    // Loaded before the gallery is constructed, so the shared texts are in place when the controls
    // are built.
    loadAppSharedEnglishTexts();
    ControlsGallery gallery;
    gallery.show();
    // Runs two frames after show() and before the capture, using the gallery's own frame source.
    pumpFrames(gallery.environment->frames(), 2);
    const QString path = saveScreenshot(&gallery, QStringLiteral("shared-controls-gallery"));
    // An empty path ends the test here, since checking for the file would then mean nothing.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
} // namespace kelmora::test
