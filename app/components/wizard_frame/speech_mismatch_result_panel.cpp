/*
 * Builds the mismatch page once, in the constructor, as a centred column: badge, heading, detail
 * card and retry button. The card holds two lines made by detailLine, which has
 * mismatchDetailLineSpan pick out the bold label. The expected line is composed here from the
 * localized template, while the recognised line arrives ready from the caller. Nothing is stored
 * or refreshed, so other props or another language need a new panel.
 */
#include "app/components/wizard_frame/speech_mismatch_result_panel.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/centred_row.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/texts/app_localizations.h"

#include <QBoxLayout>

namespace kelmora {
namespace {

// The text width and the padding together set the card's greatest width, 332 + 2 * 16 = 364, which
// the constructor hands to centredRow. Changing either one moves that limit along with it.
constexpr int detailLineWidth = 332;
constexpr int cardPadding = 16;

ui::TextView* detailLine(QWidget* parent, const QString& line, const QStringList& labels, const QString& id)
{
    const ui::TextStyle style = TextStyles::mismatchDetail();
    auto* view = new ui::TextView(parent);
    view->setTextStyle(ui::inSans(parent, style));
    view->setSpan(mismatchDetailLineSpan(line, labels, ui::inSans(parent, style)));
    // 332 wide, or what a phone's width leaves inside the card.
    view->setMaximumWidth(detailLineWidth);
    // The height depends on the width, so the layout has to ask for it at the width the line
    // really gets. Without the flag, a sentence that wraps in a narrow card could be given too
    // little height.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    view->setSizePolicy(policy);
    ui::markElement(view, {.id = id, .role = QStringLiteral("text")});
    return view;
}

// The lines' box: 332 wide where it can be, narrower in a phone's width.
class DetailLines : public QWidget {
public:
    using QWidget::QWidget;
    // Only the preferred width is replaced; the height still comes from the layout inside. Since
    // this is a hint and not a minimum, the box can still shrink.
    QSize sizeHint() const override { return {detailLineWidth, QWidget::sizeHint().height()}; }
};

} // namespace

// Splits the line at the end of the first label that matches. With the labels "Expected:" and
// "Recognized:", the line "Recognized: hello" becomes a bold "Recognized:" followed by " hello".
// The comparison is exact and case-sensitive, and the order of the labels decides when one is the
// beginning of another.
ui::TextSpan mismatchDetailLineSpan(const QString& line, const QStringList& labels, const ui::TextStyle& style)
{
    for (const QString& label : labels) {
        // Every string starts with an empty string, so without the isEmpty test an empty label
        // would match first and hide the real one behind it.
        if (!label.isEmpty() && line.startsWith(label))
            return ui::TextSpan{.text = QString(),
                                .style = style,
                                .children = {ui::TextSpan::plain(label, style.withWeight(QFont::Bold)),
                                             ui::TextSpan::plain(line.mid(label.size()))}};
    }
    // Reached by a message without a label and by an empty line; the text passes through whole.
    return ui::TextSpan::plain(line, style);
}

SpeechMismatchResultPanel::SpeechMismatchResultPanel(const SpeechMismatchResultPanelProps& props, QWidget* parent)
    : QWidget(parent)
{
    // The strings are read once, at construction, through the parent when there is one.
    const auto texts = AppLocalizations::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* badge = new ui::DecoratedBox(this);
    badge->setLayers({DesignTokens::disc(Palette::errorTint)});
    badge->setFixedSize(60, 60);
    auto* mark = new ui::TextView(QStringLiteral("!"),
                                  ui::inSans(this, TextStyles::alertMark().withColor(QColor(0xFFA15D3E))), badge);
    badge->setCenteredContent(mark);
    ui::markElement(badge, {.id = QStringLiteral("stt-result-mismatch-icon"), .role = QStringLiteral("icon_badge")});
    ui::setSemantics(badge, {.label = QStringLiteral("!")});
    // The badge is taken out of the accessibility tree; the heading says in words what the "!"
    // shows.
    ui::hideFromAccessibility(badge);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto* heading = new ui::TextView(texts->speechMismatchTitle(), ui::inSerif(this, TextStyles::stepTitle()), this);
    heading->setOptions({.alignment = Qt::AlignHCenter});
    ui::setKey(heading, QStringLiteral("speech-recognition-mismatch"));
    ui::markElement(heading, {.id = QStringLiteral("stt-result-mismatch-heading"), .role = QStringLiteral("text")});
    column->addWidget(heading);
    column->addSpacing(16);

    // Both lines get both labels, so detailLine need not know which one it is building. A
    // translated label has to match the start of its translated line to the letter, or that line
    // loses its bold part.
    const QStringList labels{texts->speechMismatchExpectedLabel(), texts->speechMismatchRecognizedLabel()};
    auto* card = new ui::DecoratedBox(this);
    ui::Decoration cardLook;
    cardLook.radii = ui::CornerRadii::all(12);
    cardLook.fill = DesignTokens::color(Palette::hoverTint);
    card->setLayers({cardLook});
    auto* lines = new DetailLines(card);
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(0);
    ui::TextView* expected
        = detailLine(lines, texts->speechMismatchExpectedLine(props.expectedSentence), labels, "stt-expected-text");
    linesColumn->addWidget(expected);
    ui::TextView* recognized = detailLine(lines, props.recognizedLine, labels, "stt-mismatch-recognized-text");
    ui::setKey(recognized, QStringLiteral("speech-recognition-mismatch-transcript"));
    linesColumn->addWidget(recognized);
    card->setContent(lines, QMargins(cardPadding, 12, cardPadding, 12));
    ui::markElement(card, {.id = QStringLiteral("stt-mismatch-detail"), .role = QStringLiteral("card")});
    // Centred, as wide as its lines allow.
    column->addLayout(ui::centredRow(card, detailLineWidth + 2 * cardPadding));
    column->addSpacing(22);

    // The panel does nothing itself on a press: the caller's retry function goes straight to the
    // button. The zero in minimumSize leaves the width free and holds only the height, at 52.
    auto* retry = new ActionButton({.label = texts->speechMismatchRetryAction(),
                                    .press = props.retry,
                                    .semanticsIdentifier = QStringLiteral("speech-check-retry"),
                                    .key = QStringLiteral("retry-speech-recognition"),
                                    .minimumSize = QSizeF(0, 52),
                                    .ring = true},
                                   this);
    ui::markElement(retry, {.id = QStringLiteral("speech-check-retry"), .role = QStringLiteral("button")});
    column->addWidget(retry, 0, Qt::AlignHCenter);
}

} // namespace kelmora
