/*
 * Shows the outcome of a check as one form widget, built whole from the props and replaced whole
 * on every apply. The constructor installs the outer column once; rebuild then drops the old form,
 * builds the success or the failure form and puts it above a stretch. Both forms read props_
 * directly, so the props must be stored before rebuild runs. The outer margins belong to the step
 * gutter follower, which keeps working across rebuilds because it watches the panel and not the
 * form.
 */
#include "app/components/check_panels/system_check_panel.h"

#include "app/components/actions/action_button.h"
#include "app/components/actions/check_result_screen.h"
#include "app/components/check_panels/check_glyph.h"
#include "app/components/check_panels/step_gutter.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"

#include <QBoxLayout>

namespace kelmora {
namespace {

constexpr int badgeSide = 60;
constexpr double actionHeight = 52;

// Both forms dereference secondaryLabel only after this has returned true.
bool hasSecondary(const SystemCheckPanelProps& props)
{
    return props.secondaryLabel.has_value() && bool(props.onSecondary);
}

// The view becomes a child of the given parent, but the caller still has to add it to a layout.
ui::TextView* text(QWidget* parent, const QString& value, ui::TextStyle style, const QString& id)
{
    auto* view = new ui::TextView(parent);
    view->setTextStyle(style);
    view->setOptions({.alignment = Qt::AlignHCenter});
    view->setText(value);
    ui::markElement(view, {.id = id, .role = QStringLiteral("text")});
    return view;
}

void markButton(QWidget* control, const QString& id)
{
    ui::markElement(control, {.id = id, .role = QStringLiteral("button")});
}

} // namespace

SystemCheckPanel::SystemCheckPanel(SystemCheckPanelProps props, QWidget* parent)
    : QWidget(parent)
    , props_(std::move(props))
{
    // The column comes before rebuild, which casts layout() to this type, and before the gutter
    // follower, which writes its left and right margins. The top and bottom margins stay at the
    // zero set here.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    followOnboardingStepGutter(this);
}

// Nothing is compared with the former props: even an equal set destroys the old form, so pointers
// to its widgets must not be kept across a call.
void SystemCheckPanel::apply(SystemCheckPanelProps props)
{
    props_ = std::move(props);
    rebuild();
}

void SystemCheckPanel::rebuild()
{
    // On the first build form_ is null and the delete does nothing. Later it destroys the old form
    // with its children, and Qt takes the form out of the column as well.
    delete form_;
    // The old page key goes first, so that props without a pageKey leave the panel with no key
    // rather than the previous one.
    delete ui::keyTagOf(this);
    if (!props_.pageKey.isEmpty())
        ui::setKey(this, props_.pageKey);
    form_ = props_.success ? successForm() : failureForm();
    // Natural height: extra space goes below the panel, never between its rows.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // What remains from an earlier build is the stretch; without this loop each rebuild would add
    // one more. takeAt hands the item over, so it has to be deleted here.
    while (column->count() > 0)
        delete column->takeAt(0);
    column->addWidget(form_);
    column->addStretch(1);
}

// The column has no spacing of its own, so each gap is an explicit one added with the row it
// belongs to. With a body and a secondary button the gaps come to 16 + 16 + 22 + 12 = 66; with
// neither they come to 16 + 22 = 38.
QWidget* SystemCheckPanel::successForm()
{
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);

    auto* badge = new ui::DecoratedBox(form);
    badge->setLayers({DesignTokens::disc(Palette::highlightGreen)});
    badge->setFixedSize(badgeSide, badgeSide);
    badge->setCenteredContent(new CheckGlyphView(CheckGlyph::successCheck, badge));
    ui::setKey(badge, QStringLiteral("success-badge-surface"));
    ui::markElement(badge, {.id = props_.ids.badgeId, .role = QStringLiteral("icon_badge")});
    ui::setSemantics(badge, {.label = QStringLiteral("✓")});
    ui::hideFromAccessibility(badge);
    column->addWidget(badge, 0, Qt::AlignHCenter);

    const ui::TextStyle titleStyle = ui::inSerif(this, TextStyles::stepTitle());
    column->addSpacing(16);
    column->addWidget(text(form, props_.title, titleStyle, props_.ids.titleId));
    // The gap is added together with the body, so a missing body leaves the 22 before the button
    // as the only space under the title.
    if (props_.body) {
        column->addSpacing(16);
        // Without an id of its own the body takes one from the title: "result-title" gives
        // "result-title-body".
        column->addWidget(text(form, *props_.body, ui::inSans(this, TextStyles::checkBody()),
                               props_.ids.bodyId.value_or(props_.ids.titleId + "-body")));
    }
    column->addSpacing(22);
    auto* primary = new ActionButton({.label = props_.primaryLabel,
                                      .press = props_.primary,
                                      .semanticsIdentifier = props_.ids.primaryId,
                                      .key = props_.ids.primaryId,
                                      .minimumSize = QSizeF(0, actionHeight),
                                      .ring = true},
                                     form);
    markButton(primary, props_.ids.primaryId);
    column->addWidget(primary, 0, Qt::AlignHCenter);
    if (hasSecondary(props_)) {
        // Derived in the same way when absent: "retry" gives "retry-secondary". The failure form
        // has no such fallback and passes the optional id on as it is.
        const QString id = props_.ids.secondaryId.value_or(props_.ids.primaryId + "-secondary");
        auto* secondary = new ActionButton({.label = *props_.secondaryLabel,
                                            .press = props_.onSecondary,
                                            .variant = ActionButtonVariant::secondary,
                                            .semanticsIdentifier = id,
                                            .key = id,
                                            .minimumSize = QSizeF(0, 48),
                                            .textColor = DesignTokens::color(Palette::mutedInk),
                                            .textStyle = TextStyles::secondaryActionLabel(),
                                            .padding = QMargins(26, 14, 26, 14),
                                            .secondaryBackground = DesignTokens::color(Palette::paper)},
                                           form);
        markButton(secondary, id);
        column->addSpacing(12);
        column->addWidget(secondary, 0, Qt::AlignHCenter);
    }
    return form;
}

// The card is itself the form, a child of the panel that rebuild places and later deletes. Title,
// body and actions go in through its props; the icon, the title style and the button marks are set
// afterwards on the panel it has built.
QWidget* SystemCheckPanel::failureForm()
{
    const ui::TextStyle titleStyle = ui::inSerif(this, TextStyles::stepTitle());
    const ui::TextStyle bodyStyle = TextStyles::panelBody();
    const ui::TextStyle secondaryLabel = TextStyles::secondaryActionLabel();

    // The primary action stays first in the list, because the button marks below are given by
    // position.
    QList<ResultAction> actions{{.ring = true,
                                 .label = props_.primaryLabel,
                                 .press = props_.primary,
                                 .key = props_.ids.primaryId,
                                 .semanticsIdentifier = props_.ids.primaryId,
                                 .height = actionHeight}};
    if (hasSecondary(props_))
        actions.append({.label = *props_.secondaryLabel,
                        .press = props_.onSecondary,
                        .secondary = true,
                        .key = props_.ids.secondaryId,
                        .semanticsIdentifier = props_.ids.secondaryId,
                        .height = actionHeight,
                        .padding = QMargins(32, 14, 32, 14),
                        .textStyle = secondaryLabel});
    auto* card = new ErrorCard({.panel = {.title = props_.title,
                                          .body = props_.body.value_or(QString()),
                                          .actions = actions,
                                          .titleId = props_.ids.titleId,
                                          .bodyId = props_.ids.bodyId,
                                          .iconKey = QStringLiteral("warning-triangle"),
                                          .badgeKey = QStringLiteral("warning-badge-surface"),
                                          .badgeId = props_.ids.badgeId,
                                          .titleStyle = titleStyle,
                                          .bodyStyle = bodyStyle,
                                          .gapBeforeActions = 18,
                                          .actionSpacing = 16,
                                          .verticalActions = true}},
                               this);
    // This view sets the key "warning-triangle" on itself through checkGlyphKey, the same text as
    // iconKey above; a change to one should be matched in the other.
    card->panel()->setIconView(new CheckGlyphView(CheckGlyph::warningTriangle));
    // The result panel sets its titles in the sans face; both forms of this panel use the serif title.
    ui::TextStyle serifTitle = titleStyle;
    // The copy adds the ink colour for this form's title; titleStyle itself stays as the props
    // received it.
    serifTitle.color = DesignTokens::color(Palette::ink);
    card->panel()->title()->setTextStyle(serifTitle);
    const QList<ActionButton*>& controls = card->panel()->actions();
    if (!controls.isEmpty())
        markButton(controls.first(), props_.ids.primaryId);
    // A second control is expected only when the secondary action was appended above. Without a
    // secondaryId it keeps whatever marks the panel gave it, since there is no id to dereference.
    if (controls.size() > 1 && props_.ids.secondaryId)
        markButton(controls[1], *props_.ids.secondaryId);
    return card;
}

} // namespace kelmora
