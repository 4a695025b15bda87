/*
 * Shows a question on a paper-coloured bubble at the left of the widget, with a replay button
 * below the text. Layouts nest the inner widgets, but the outermost one is placed by hand, with
 * its height taken from its own layout at the bubble's width. New props therefore end in the same
 * placement that a resize runs, and a change of field also gives the parts new ids.
 */
#include "app/screens/setup/profile_setup/profile_question_bubble.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/r12_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/pills/replay_button.h"
#include "app/screens/setup/profile_setup/profile_setup_props.h"
#include "app/texts/app_localizations.h"
#include "base/enum_names.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelmora {

namespace {

// Left, top, right, bottom: the sides together take 40 from the width in which the text wraps.
constexpr QMargins bubblePadding{20, 16, 20, 14};

} // namespace

// Each widget is the parent of the next, so the initialisers rely on the header declaring bubble_,
// paper_ and padding_ in this order, ahead of the text and the button.
ProfileQuestionBubble::ProfileQuestionBubble(QWidget* parent)
    : QWidget(parent)
    , bubble_(new QWidget(this))
    , paper_(new ui::DecoratedBox(bubble_))
    , padding_(new QWidget(paper_))
    , text_(new ui::TextView(padding_))
    , replay_(new ReplayButton({}, padding_))
{
    ui::Decoration paper;
    paper.radii = {22, 22, 22, 6};
    paper.fill = R12Tokens::color(R12Palette::paper);
    paper.border = ui::BorderSide{R12Tokens::color(R12Palette::cardEdge), 1};
    paper.shadows = R12Tokens::paperBubbleShadows();
    static_cast<ui::DecoratedBox*>(paper_)->setLayers({paper});
    ui::markPaintOwner(paper_, QStringLiteral("container"),
                       {{ui::VisualPaintAspect::surface, R12Tokens::color(R12Palette::paper)},
                        {ui::VisualPaintAspect::border, R12Tokens::color(R12Palette::cardEdge)}});
    text_->setTextStyle(ui::inEnglish({.fontSize = 15, .height = 1.55, .color = R12Tokens::color(R12Palette::ink)}));
    ui::markPaintOwner(text_, QStringLiteral("text"),
                       {{ui::VisualPaintAspect::foreground, R12Tokens::color(R12Palette::ink)}});

    auto* column = new QVBoxLayout(padding_);
    column->setContentsMargins(bubblePadding);
    column->setSpacing(6);
    column->addWidget(text_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    actions->addStretch();
    actions->addWidget(replay_);
    column->addLayout(actions);
    auto* paperLayout = new QVBoxLayout(paper_);
    paperLayout->setContentsMargins(0, 0, 0, 0);
    paperLayout->addWidget(padding_);
    auto* bubbleLayout = new QVBoxLayout(bubble_);
    bubbleLayout->setContentsMargins(0, 0, 0, 0);
    bubbleLayout->addWidget(paper_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ProfileQuestionBubble::apply(const ProfileQuestionBubbleProps& props)
{
    // Compared before props_ is overwritten. The default field is name, so without applied_ a
    // first apply for the name question would look unchanged and set no ids.
    const bool fieldChanged = !applied_ || props.field != props_.field;
    props_ = props;
    applied_ = true;
    const QString id = QStringLiteral("profile-question-") + memberName(props.field);
    if (fieldChanged) {
        // Old tags and keys go before the new ones are set, so that after a switch of question no
        // part still carries the previous question's id.
        for (QWidget* part : {bubble_, paper_, padding_, static_cast<QWidget*>(text_)}) {
            qDeleteAll(ui::elementTagsOf(part));
            delete ui::keyTagOf(part);
            part->setObjectName(QString());
        }
        ui::markElement(bubble_, {.id = id, .role = QStringLiteral("chat_bubble")});
        ui::setKey(paper_, id + QStringLiteral("-bubble"));
        ui::setKey(padding_, id + QStringLiteral("-padding"));
        ui::setKey(text_, id);
        qDeleteAll(ui::elementTagsOf(replay_));
        ui::markElement(replay_, {.id = id + QStringLiteral("-replay"), .role = QStringLiteral("button")});
    }
    text_->setText(props.question);
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    replay_->apply({.id = id + QStringLiteral("-replay"),
                    .label = texts->commonListen(),
                    .press = props.onReplay,
                    .icon = ReplayIcon::play});
    // A new question can need another height while the widget keeps its size, and then Qt sends no
    // resize event. So the parent layout is told and the bubble placed at once; resizeEvent
    // ignores its argument, which makes null acceptable.
    updateGeometry();
    resizeEvent(nullptr);
}

int ProfileQuestionBubble::heightForWidth(int width) const
{
    // The text wraps at the bubble's width, not at the full width offered; measuring with the
    // latter could give too little height.
    return bubble_->layout()->totalHeightForWidth(profileQuestionBubbleWidth(width));
}

QSize ProfileQuestionBubble::sizeHint() const
{
    return {748, heightForWidth(748)};
}

void ProfileQuestionBubble::resizeEvent(QResizeEvent*)
{
    const int bubbleWidth = profileQuestionBubbleWidth(width());
    bubble_->setGeometry(0, 0, bubbleWidth, bubble_->layout()->totalHeightForWidth(bubbleWidth));
}

} // namespace kelmora
