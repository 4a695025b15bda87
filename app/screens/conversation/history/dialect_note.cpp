/*
 * Shows a pair of word forms with flag pictures on a foldable card. The constructor builds the
 * tree, takes the flag images and calls apply, which fills in texts, ids and the replay button.
 * The open state lives in the note and not in the props, so applying new props keeps the fold as
 * the learner left it. Both apply and a click on the toggle end in refreshToggle, which brings the
 * row and the detail in line with that state.
 */
#include "app/screens/conversation/history/dialect_note.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/foldable/fold_toggle_row.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/pills/replay_button.h"
#include "app/components/surfaces/card_frame.h"
#include "app/texts/app_localizations.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kelmora {

namespace {

QColor ink()
{
    return DesignTokens::color(Palette::ink);
}

ui::TextStyle bodyStyle()
{
    ui::TextStyle style;
    style.fontSize = 13.5;
    style.height = 1.55;
    style.color = ink();
    return ui::inEnglish(style);
}

// The old tag is deleted first so that the widget carries a single key; deleting null does nothing
// when there was none.
void rekey(QWidget* widget, const QString& key)
{
    delete ui::keyTagOf(widget);
    ui::setKey(widget, key);
}

// The flag as a picture in the line, read to accessibility as the emoji itself.
ui::TextSpan flagSpan(const QImage& flag, const QString& emoji)
{
    ui::TextSpan span;
    span.semanticsLabel = emoji;
    // The size in logical units, not pixels: an image 34 pixels wide at ratio 2 takes 17 units in
    // the line.
    const QSizeF size = flag.deviceIndependentSize();
    span.children.append(
        ui::TextSpan::embedded({size, [flag](QPainter& painter, const QRectF& box) { painter.drawImage(box, flag); }}));
    return span;
}

void markText(QWidget* widget, const QString& id)
{
    replaceElement(widget, {.id = id, .role = QStringLiteral("text"), .semanticPublicId = id});
}

} // namespace

DialectNote::DialectNote(const DialectNoteProps& props, QWidget* parent)
    : QWidget(parent)
    , glyph_(new GlyphIcon({Glyph::forkedArrow, 14, ink(), 2}))
    , title_(new ui::TextView())
    , toggle_(nullptr)
    , detail_(new QWidget())
    , forms_(new ui::TextView(detail_))
    , explanation_(new ui::TextView(detail_))
    , replay_(new ReplayButton({}, detail_))
{
    // The glyph and the title were created without a parent and get this one, which then goes to
    // the toggle row as its content.
    auto* titleGroup = new QWidget();
    glyph_->setParent(titleGroup);
    title_->setParent(titleGroup);
    auto* titleRow = new QHBoxLayout(titleGroup);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    titleRow->addWidget(glyph_, 0, Qt::AlignVCenter);
    titleRow->addWidget(title_, 1, Qt::AlignVCenter);
    ui::TextStyle titleStyle;
    titleStyle.fontSize = 12.5;
    titleStyle.weight = QFont::Bold;
    titleStyle.color = ink();
    title_->setTextStyle(ui::inEnglish(titleStyle));

    auto* frame = new CardFrame({.fill = DesignTokens::color(Palette::translationTint),
                                     .border = DesignTokens::color(Palette::quietBorder),
                                     .radius = Radius::card,
                                     .padding = QMargins(14, 12, 14, 12)},
                                    this);
    ui::markPaintOwner(this, QStringLiteral("primary"),
                       {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::translationTint)},
                        {ui::VisualPaintAspect::border, DesignTokens::color(Palette::quietBorder)},
                        {ui::VisualPaintAspect::foreground, ink()}});
    toggle_ = new FoldToggleRow(titleGroup, {}, frame);
    ui::markPaintOwner(toggle_->indicator(), QStringLiteral("indicator"), {{ui::VisualPaintAspect::glyph, ink()}});
    detail_->setParent(frame);
    forms_->setTextStyle(bodyStyle());
    // Serves as a cache for this one call when the props bring none. The images are copied into
    // flags_ because the returned reference would not outlive it.
    DialectFlagPictures ownFlags;
    DialectFlagPictures& pictures = props.flagPictures ? *props.flagPictures : ownFlags;
    // The flags are drawn at the font the forms resolve to, once per note; apply reuses them, so
    // they must be set before it runs.
    flags_ = pictures.at(bodyStyle().font(forms_->font()));
    explanation_->setTextStyle(bodyStyle());
    auto* detailColumn = new QVBoxLayout(detail_);
    detailColumn->setContentsMargins(0, 5, 0, 0);
    detailColumn->setSpacing(0);
    detailColumn->addWidget(forms_);
    detailColumn->addSpacing(4);
    detailColumn->addWidget(explanation_);
    detailColumn->addSpacing(8);
    detailColumn->addWidget(replay_, 0, Qt::AlignRight);
    frame->column()->addWidget(toggle_);
    frame->column()->addWidget(detail_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // Comes last because it needs the toggle, which the initialisers leave null, and the flags.
    apply(props);
}

void DialectNote::apply(const DialectNoteProps& props)
{
    // Compared before props_ is overwritten. A first note has an empty suffix, equal to that of
    // the default props_, so the missing key on the toggle is what makes the first apply set the
    // names.
    const bool renamed = props.idSuffix != props_.idSuffix || !ui::keyTagOf(toggle_);
    props_ = props;
    const QString& suffix = props.idSuffix;
    if (renamed) {
        // A suffix of "-2" gives "dialect-note-toggle-2", which keeps the ids of several notes
        // under one reply apart.
        const QString toggle = QStringLiteral("dialect-note-toggle") + suffix;
        replaceElement(toggle_, {.id = toggle, .role = QStringLiteral("button"), .semanticPublicId = toggle});
        rekey(toggle_, toggle);
        rekey(glyph_, QStringLiteral("dialect-note-title-glyph") + suffix);
        rekey(toggle_->indicator(), QStringLiteral("dialect-note-indicator") + suffix);
        markText(title_, QStringLiteral("dialect-note-label") + suffix);
        markText(forms_, QStringLiteral("dialect-note-forms") + suffix);
        markText(explanation_, QStringLiteral("dialect-note-explanation") + suffix);
    }
    title_->setText(props.title);
    const ui::TextStyle bold = bodyStyle().withWeight(QFont::Bold);
    ui::TextSpan forms;
    // Reads as flag, American form, a middle dot, flag, British form, with only the two forms in
    // bold.
    forms.children = {flagSpan(flags_.american, QStringLiteral("🇺🇸")), ui::TextSpan::plain(QStringLiteral(" ")),
                      ui::TextSpan::plain(props.americanForm, bold),   ui::TextSpan::plain(QStringLiteral(" · ")),
                      flagSpan(flags_.british, QStringLiteral("🇬🇧")),  ui::TextSpan::plain(QStringLiteral(" ")),
                      ui::TextSpan::plain(props.britishForm, bold)};
    forms_->setSpan(forms);
    explanation_->setText(props.meaningSentence);
    replay_->apply({.id = QStringLiteral("dialect-note-replay") + suffix,
                    .label = AppLocalizations::of(this)->commonListen(),
                    .press = props.onReplay});
    // Also needed on the first apply, since it gives the toggle its callback and its open state.
    refreshToggle();
}

void DialectNote::refreshToggle()
{
    toggle_->apply({.indicatorColor = ink(), .open = open_, .announcesOpen = true, .onToggle = [this] { flip(); }});
    // The detail holds the forms, the explanation and the replay button, so a folded note leaves
    // just its title row.
    detail_->setVisible(open_);
    updateGeometry();
}

void DialectNote::flip()
{
    open_ = !open_;
    refreshToggle();
}

} // namespace kelmora
