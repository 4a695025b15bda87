/*
 * Stacks a source widget and at most one view below it without a QLayout, computing sizes and
 * positions itself. apply() creates or deletes the translation and loading cards, takes in the
 * fallback and then calls place(). The same width helpers feed place() and heightForWidth(), so
 * the announced height agrees with the actual arrangement. Resizes, layout requests from children
 * and size changes of the measured box lead back to place().
 */
#include "app/components/translation/tutor_translation_presentation.h"

#include "app/components/translation/tutor_translation_card.h"

#include <QEvent>

#include <algorithm>

namespace kelmora {

namespace {
constexpr int gapAbove = 10;
}

ui::ChildWidthRule tutorMessageLayoutRule()
{
    // The cap takes over from a width of about 1069: 1000 gives 700, while 1200 would give 840 and
    // is held at 748.
    return {.fill = true, .fraction = 0.7, .maximum = 748};
}

TutorTranslationPresentation::TutorTranslationPresentation(QWidget* source, QWidget* measured, QWidget* parent)
    : QWidget(parent)
    , source_(source)
    , measured_(measured)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Needed besides hasHeightForWidth(), since layouts consult the size policy before asking for
    // a height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    source_->setParent(this);
    // Changing a widget's parent hides it, so it has to be shown again.
    source_->show();
    if (measured_)
        measured_->installEventFilter(this);
}

// The order of the tests is the priority. The fallback is returned only when neither card exists,
// which is when apply() makes it visible.
QWidget* TutorTranslationPresentation::below() const
{
    if (card_)
        return card_;
    if (loading_)
        return loading_;
    return fallback_;
}

void TutorTranslationPresentation::apply(const TutorTranslationPresentationProps& props, QWidget* fallback)
{
    props_ = props;
    if (props.translation) {
        // An existing card is updated in place, which preserves its fold state; once the
        // translation goes away the card is deleted and that state is lost.
        if (card_)
            card_->apply(props.translationId, *props.translation);
        else
            card_ = new TutorTranslationCard(props.translationId, *props.translation, this);
        card_->show();
    } else if (card_) {
        delete card_;
        card_ = nullptr;
    }
    const bool showLoading = !props.translation && props.loading;
    if (showLoading && !loading_) {
        loading_ = new TutorTranslationLoadingCard(props.translationId, this);
        loading_->show();
    } else if (!showLoading && loading_) {
        delete loading_;
        loading_ = nullptr;
    }
    // A replaced fallback is hidden, not deleted, and remains a child of this widget unless it is
    // moved elsewhere.
    if (fallback_ && fallback_ != fallback)
        fallback_->hide();
    fallback_ = fallback;
    if (fallback) {
        fallback->setParent(this);
        // Follows setParent(), which would otherwise leave a newly taken fallback hidden.
        fallback->setVisible(!props.translation && !props.loading);
    }
    updateGeometry();
    // The content may have changed while this widget's size has not, so waiting for a resize event
    // is not enough.
    place();
}

int TutorTranslationPresentation::sourceWidth(int width) const
{
    return props_.stretch ? width : std::min(source_->sizeHint().width(), width);
}

int TutorTranslationPresentation::belowWidthFor(int width) const
{
    switch (props_.belowWidth) {
    case TranslationBelowWidth::fixed:
        // Not limited by the available width, unlike the fallback case at the end.
        return std::max(0, int(props_.fixedWidth));
    case TranslationBelowWidth::columnRest:
        return std::max(0, width - props_.indent);
    case TranslationBelowWidth::source:
        break;
    }
    // With a measured box of 320 and an indent of 40 the view gets 280, whatever width was passed
    // in.
    if (measuredWidth_)
        return std::max(0, *measuredWidth_ - props_.indent);
    const QWidget* view = below();
    // The inner max keeps the upper bound from falling below zero, which std::clamp requires.
    return std::clamp(view ? view->sizeHint().width() : 0, 0, std::max(0, width - props_.indent));
}

int TutorTranslationPresentation::heightForWidth(int width) const
{
    int height = ui::heightAtWidth(source_, sourceWidth(width));
    // The gap counts only when there is a view: 48 for the source and 90 below give 148.
    if (const QWidget* view = below())
        height += gapAbove + ui::heightAtWidth(view, belowWidthFor(width));
    return height;
}

QSize TutorTranslationPresentation::sizeHint() const
{
    const QSize source = source_->sizeHint();
    const QWidget* view = below();
    if (!view)
        return source;
    const QSize belowSize = view->sizeHint();
    // The indent widens only the lower part: a source of 300 over a view of 320 indented by 40
    // asks for 360.
    return {std::max(source.width(), props_.indent + belowSize.width()),
            source.height() + gapAbove + belowSize.height()};
}

QSize TutorTranslationPresentation::minimumSizeHint() const
{
    // Lets a parent make this narrower than its hint; the text then wraps through
    // heightForWidth().
    return {0, 0};
}

void TutorTranslationPresentation::place()
{
    const int sourceW = sourceWidth(width());
    const int sourceH = ui::heightAtWidth(source_, sourceW);
    source_->setGeometry(0, 0, sourceW, sourceH);
    if (QWidget* view = below()) {
        const int belowW = belowWidthFor(width());
        view->setGeometry(props_.indent, sourceH + gapAbove, belowW, ui::heightAtWidth(view, belowW));
    }
}

void TutorTranslationPresentation::resizeEvent(QResizeEvent*)
{
    place();
}

bool TutorTranslationPresentation::event(QEvent* event)
{
    // Children post this when their size hints change. No layout is installed to handle it, so the
    // new hint is passed upwards and the children are placed here.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
        return true;
    }
    return QWidget::event(event);
}

bool TutorTranslationPresentation::eventFilter(QObject* watched, QEvent* event)
{
    // The source's width never depends on the view below, so following it settles at once.
    if (watched == measured_ && event->type() == QEvent::Resize && measured_->width() != measuredWidth_) {
        // Recorded in every mode, so a later switch to the source mode already has a width. Before
        // the first resize the optional is empty and differs from any width.
        measuredWidth_ = measured_->width();
        if (props_.belowWidth == TranslationBelowWidth::source) {
            updateGeometry();
            place();
        }
    }
    // The event is only observed, and the measured box still handles it.
    return false;
}

} // namespace kelmora
