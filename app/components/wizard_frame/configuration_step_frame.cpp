/*
 * Stacks three centred texts in a column with fixed gaps and leaves the end of the column for one
 * replaceable content widget. The constructor sets the styles, the layout and the frame's element
 * tag, then hands over to apply, which can run again to change texts and ids in place. Content is
 * handled apart from the props, so apply leaves it untouched.
 */
#include "app/components/wizard_frame/configuration_step_frame.h"

#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"

#include <QVBoxLayout>

namespace kelmora {

namespace {
const QString defaultFrameId = QStringLiteral("configuration-step-frame");

// Updates the first existing tag and creates one only when the list is empty, where value(0) gives
// null, so repeated calls do not pile up tags.
void markText(ui::TextView* text, const QString& id)
{
    const ui::VisualElementSpec spec{.id = id, .role = QStringLiteral("text")};
    if (ui::ElementTag* tag = ui::elementTagsOf(text).value(0))
        tag->update(spec);
    else
        ui::markElement(text, spec);
    text->setObjectName(id);
}
} // namespace

ConfigurationStepFrame::ConfigurationStepFrame(const ConfigurationStepFrameProps& props, QWidget* parent)
    : QWidget(parent)
    , eyebrow_(new ui::TextView(this))
    , title_(new ui::TextView(this))
    , body_(new ui::TextView(this))
{
    const ui::TextLayoutOptions centred{.alignment = Qt::AlignHCenter};
    for (ui::TextView* text : {eyebrow_, title_, body_})
        text->setOptions(centred);
    eyebrow_->setTextStyle(ui::inSans(this, TextStyles::stepEyebrow()));
    title_->setTextStyle(ui::inSans(this, TextStyles::stepHeading()));
    body_->setTextStyle(ui::inSans(this, TextStyles::stepIntro()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(eyebrow_);
    column->addSpacing(eyebrowGap);
    column->addWidget(title_);
    column->addSpacing(titleGap);
    column->addWidget(body_);
    column->addSpacing(contentGap);
    // Has to come before apply, which takes the first tag of this widget and needs the list to be
    // non-empty.
    ui::markElement(this, {.id = props.frameId.value_or(defaultFrameId), .role = QStringLiteral("configuration_step")});
    apply(props);
}

void ConfigurationStepFrame::apply(const ConfigurationStepFrameProps& props)
{
    props_ = props;
    const QString frameId = props.frameId.value_or(defaultFrameId);
    ui::elementTagsOf(this).first()->update({.id = frameId, .role = QStringLiteral("configuration_step")});
    setObjectName(frameId);
    eyebrow_->setText(props.eyebrow);
    title_->setText(props.title);
    body_->setText(props.body);
    markText(eyebrow_, props.eyebrowId);
    markText(title_, props.titleId);
    markText(body_, props.bodyId);
}

void ConfigurationStepFrame::setContent(QWidget* content)
{
    // Setting the same widget again must stop here, or the delete below would destroy the widget
    // about to be added.
    if (content_ == content)
        return;
    // The QPointer turns null if the content was destroyed elsewhere, so it is not deleted twice.
    // Passing null just removes the current content.
    delete content_;
    content_ = content;
    // The cast relies on the constructor's QVBoxLayout still being the layout. Adding at the end
    // puts the content below contentGap.
    if (content_)
        static_cast<QVBoxLayout*>(layout())->addWidget(content_);
}

} // namespace kelmora
