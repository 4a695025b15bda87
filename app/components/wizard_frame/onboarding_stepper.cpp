/*
 * Draws a row of numbered wizard steps that wraps and stays centred in a shared box. The stepper
 * holds the current step and the set of completed ones, and refreshTexts turns these, with the
 * localized labels, into fresh props for each segment. A segment then adjusts its children in
 * apply, creating or deleting the pill and the check mark only when its state flips. Both classes
 * place children by hand, so each change of content ends in a size hint update and a new
 * placement.
 */
#include "app/components/wizard_frame/onboarding_stepper.h"

#include "app/components/foundation/centred_wrap.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/surfaces/gold_surface.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"

#include <cmath>

namespace kelmora {

namespace {
constexpr QRgb doneGreen = Palette::translationGreen;
constexpr int labelGap = 6;
constexpr QMargins segmentPadding(6, 0, 12, 0);
constexpr QMargins containerPadding(4, 4, 4, 4);

// Numbers from 1 to 5 have their own text; 6 and any other number get the summary label.
QString stepLabel(const AppLocalizations& texts, int number)
{
    switch (number) {
    case 1:
        return texts.stepperVariant();
    case 2:
        return texts.stepperMicrophone();
    case 3:
        return texts.stepperSpeechRecognition();
    case 4:
        return texts.stepperFemaleVoice();
    case 5:
        return texts.stepperMaleVoice();
    default:
        return texts.stepperSummary();
    }
}

// Done wins over current: a step that is both gets the green disc, not the gradient. A step that
// is neither has no fill.
ui::Decoration markDecoration(const OnboardingStepProps& props)
{
    ui::Decoration disc;
    disc.radii = ui::CornerRadii::all(Radius::pill);
    if (props.done)
        disc.fill = DesignTokens::color(doneGreen);
    else if (props.current)
        disc.gradient = ui::RadialGradientSpec{
            QPointF(-0.3, -0.4), 1, {{0, QColor(0xFF5A5045)}, {0.62, QColor(0xFF1D1A16)}, {1, QColor(0xFF0B0A08)}}};
    return disc;
}

ui::Decoration containerDecoration()
{
    ui::Decoration box;
    box.radii = ui::CornerRadii::all(Radius::control);
    box.fill = DesignTokens::color(Palette::paper);
    box.shadows = {ui::BoxShadow{QColor::fromRgba(0x40503719), QPointF(0, 10), 24, -14},
                   ui::BoxShadow{DesignTokens::color(Palette::cardEdge), QPointF(), 0, 1}};
    box.insetEdges.top = QColor(Qt::white);
    return box;
}
} // namespace

OnboardingStep::OnboardingStep(const OnboardingStepProps& props, QWidget* parent)
    : QWidget(parent)
    , row_(new QWidget(this))
    , mark_(new ui::DecoratedBox(row_))
    , number_(new ui::TextView(mark_))
    , label_(new ui::TextView(row_))
{
    mark_->setFixedSize(markSize, markSize);
    number_->setOptions({.alignment = Qt::AlignHCenter, .softWrap = false, .maxLines = 1});
    label_->setOptions({.softWrap = false, .maxLines = 1});
    // The tag must exist before apply runs, because renumbering there updates the first tag in the
    // list.
    ui::markElement(this,
                    {.id = QStringLiteral("progress-segment-%1").arg(props.number),
                     .role = QStringLiteral("wizard_stepper_segment")});
    apply(props);
}

void OnboardingStep::apply(const OnboardingStepProps& props)
{
    // Compared before props_ is overwritten. The check for a missing key makes the first call set
    // the keys even when the number equals the default one.
    const bool renumber = props.number != props_.number || !ui::keyTagOf(row_);
    props_ = props;
    const QString stem = QStringLiteral("progress-segment-%1").arg(props.number);
    if (renumber) {
        // The old key is removed before the new one is set, so the row does not keep a key with
        // its former number.
        delete ui::keyTagOf(row_);
        ui::setKey(row_, stem);
        delete ui::keyTagOf(mark_);
        ui::setKey(mark_, stem + QStringLiteral("-mark"));
        ui::elementTagsOf(this).first()->update({.id = stem, .role = QStringLiteral("wizard_stepper_segment")});
    }

    if (props.current && !pill_) {
        pill_ = new GoldSurface({.border = true, .ring = true, .shadow = true}, this);
        // The pill is created after the row and would cover it, so it goes to the bottom. As the
        // segment may already be visible, it also has to be shown explicitly.
        pill_->lower();
        pill_->show();
    } else if (!props.current && pill_) {
        delete pill_;
        // This is a plain pointer that deletion does not clear, and placeContent tests it.
        pill_ = nullptr;
    }
    // An existing pill survives a change of number, so its key is renewed on each call and not
    // just on creation.
    if (pill_) {
        delete ui::keyTagOf(pill_);
        ui::setKey(pill_, stem + QStringLiteral("-pill"));
    }

    mark_->setLayers({markDecoration(props)});
    if (props.done && !check_) {
        check_ = new GlyphIcon({.glyph = Glyph::check, .size = 11, .color = Qt::white, .strokeWidth = 2.6}, mark_);
        ui::setKey(check_, QStringLiteral("wizard-step-check-glyph"));
        // Centres the glyph of size 11 in the mark; in a mark of 25 it would sit at 7, 7. The
        // mark's size is fixed, so this position is set once and placeContent leaves it alone.
        check_->move((markSize - 11) / 2, (markSize - 11) / 2);
        check_->show();
    } else if (!props.done && check_) {
        delete check_;
        check_ = nullptr;
    }
    // The check mark takes the number's place. The number is still styled and filled below, so it
    // is ready when the step stops being done.
    number_->setVisible(!props.done);
    ui::TextStyle numberStyle = TextStyles::stepNumber();
    // The face's own line box, centred on the mark, centres the figures: a taller box would lower
    // them by its share of leading below the baseline.
    if (props.current)
        numberStyle.color = DesignTokens::color(Palette::goldOnDark);
    number_->setTextStyle(ui::inSans(this, numberStyle));
    number_->setText(QString::number(props.number));

    ui::TextStyle labelStyle = TextStyles::stepLabel();
    if (props.current)
        labelStyle.color = DesignTokens::color(Palette::ink);
    label_->setTextStyle(ui::inSans(this, labelStyle));
    label_->setText(props.label);
    // A screen reader hears which step is done (checked) and which is current (selected).
    ui::setSemantics(this,
                     {.label = props.label, .excludeChildren = true, .checked = props.done, .selected = props.current});
    updateGeometry();
    placeContent();
}

// The parts match placeContent: a label 50 wide asks for 6 + markSize + 6 + 50 + 12, which is
// markSize + 74.
QSize OnboardingStep::sizeHint() const
{
    return {segmentPadding.left() + markSize + labelGap + label_->sizeHint().width() + segmentPadding.right(),
            segmentHeight};
}

// The pill fills the whole segment, while the row takes its natural width whatever the segment's
// own width is. Coordinates are nested: mark and label are relative to the row, the number to the
// mark. The number spans the full mark and is centred across it by its text alignment.
void OnboardingStep::placeContent()
{
    if (pill_)
        pill_->setGeometry(rect());
    const QSize label = label_->sizeHint();
    row_->setGeometry(segmentPadding.left(), 0, markSize + labelGap + label.width(), segmentHeight);
    mark_->move(0, (segmentHeight - markSize) / 2);
    const QSize number = number_->sizeHint();
    number_->setGeometry(0, (markSize - number.height()) / 2, markSize, number.height());
    label_->setGeometry(markSize + labelGap, (segmentHeight - label.height()) / 2, label.width(), label.height());
}

void OnboardingStep::resizeEvent(QResizeEvent*)
{
    placeContent();
}

OnboardingStepper::OnboardingStepper(const OnboardingStepperProps& props, QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , container_(new ui::DecoratedBox(this))
{
    container_->setLayers({containerDecoration()});
    ui::setKey(container_, QStringLiteral("onboarding-stepper-container"));
    // The element is the centred box, not the full width the stepper is given.
    ui::markElement(container_, {.id = QStringLiteral("onboarding-stepper"), .role = QStringLiteral("wizard_stepper")});
    // The segments start with just a number, which stays their identity; refreshTexts below fills
    // in label and state.
    for (int number = 1; number <= stepCount; ++number)
        steps_.append(new OnboardingStep({.number = number}, container_));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refreshTexts();
    // The scope is looked up once, at construction, from the parent given there.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                ui::guarded(QStringLiteral("onboarding_stepper.texts"), [this] { refreshTexts(); }));
}

void OnboardingStepper::apply(const OnboardingStepperProps& props)
{
    props_ = props;
    refreshTexts();
}

// Serves both new props and a language change, because label, current and done are derived anew
// for each segment. The shared pointer keeps the texts alive through the loop.
void OnboardingStepper::refreshTexts()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    for (OnboardingStep* step : steps_) {
        const int number = step->props().number;
        step->apply({.number = number,
                     .label = stepLabel(*texts, number),
                     .current = number == props_.currentStep,
                     .done = props_.completedSteps.contains(number)});
    }
    updateGeometry();
    // New labels can change the wrapping while the stepper's own size stays the same, so the
    // segments are placed here too.
    layoutFor(width(), true);
}

// Returns the box size and moves widgets only when place is true, so the size hints can call it
// freely. For a width of 400 the segments get 400 - 4 - 4 = 392; if they take 300, the box is 308
// wide and starts at (400 - 308) / 2 = 46. Segment positions are relative to the box and shifted
// by its padding of 4.
QSize OnboardingStepper::layoutFor(int width, bool place) const
{
    ui::CentredWrapRequest request{.availableWidth
                                   = std::max(0, width - containerPadding.left() - containerPadding.right()),
                                   .spacing = spacing,
                                   .runSpacing = spacing};
    for (OnboardingStep* step : steps_)
        request.sizes.append(QSize(step->sizeHint().width(), OnboardingStep::segmentHeight));
    const ui::CentredWrapLayout wrap = ui::centredWrap(request);
    const QSize box = wrap.size.grownBy(containerPadding);
    if (place) {
        container_->setGeometry((width - box.width()) / 2, 0, box.width(), box.height());
        for (qsizetype index = 0; index < steps_.size(); ++index)
            steps_[index]->setGeometry(QRect(
                wrap.positions[index] + QPoint(containerPadding.left(), containerPadding.top()), request.sizes[index]));
    }
    return box;
}

int OnboardingStepper::heightForWidth(int width) const
{
    return layoutFor(width, false).height();
}

// Measured at Qt's largest widget size, so the preferred size is that of a single run.
QSize OnboardingStepper::sizeHint() const
{
    return layoutFor(QWIDGETSIZE_MAX, false);
}

// The zero width lets a layout squeeze the stepper and make it wrap. The height is taken at the
// current width, or for a single run while there is no width yet.
QSize OnboardingStepper::minimumSizeHint() const
{
    return {0, heightForWidth(width() > 0 ? width() : QWIDGETSIZE_MAX)};
}

void OnboardingStepper::resizeEvent(QResizeEvent*)
{
    layoutFor(width(), true);
}

} // namespace kelmora
