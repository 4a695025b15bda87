/*
 * Builds the green cards for a finished translation and for one still loading, both with the same
 * title widget. In the finished card, apply() renames the elements only when the id changes, but
 * passes on the paragraphs and the toggle state on each call. A press on the toggle row runs
 * flip(), which changes the open state, shows or hides the detail and hands the row its new state.
 */
#include "app/components/translation/tutor_translation_card.h"

#include "app/components/bubbles/bubble_identity.h"
#include "app/components/bubbles/conversation_bubble_text.h"
#include "app/components/foldable/fold_toggle_row.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/components/surfaces/card_frame.h"
#include "app/texts/app_localizations.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kelmora {

namespace {

QColor green()
{
    return DesignTokens::color(Palette::translationGreen);
}

// Shared by both cards so that they differ in padding and semantics only.
CardFrameProps greenCard(const QMargins& padding, FrameSemantics semantics)
{
    return {.fill = DesignTokens::color(Palette::translationTint),
            .border = DesignTokens::color(Palette::translationBorder),
            .radius = Radius::card,
            .padding = padding,
            .semantics = std::move(semantics)};
}

// Replaces a key: the existing tag is deleted first, so repeated calls leave one key on the
// widget.
void keyed(QWidget* widget, const QString& key)
{
    delete ui::keyTagOf(widget);
    ui::setKey(widget, key);
}

} // namespace

TranslationTitle::TranslationTitle(QWidget* parent)
    : QWidget(parent)
    , heading_(new ui::TextView(this))
{
    auto* globe = new GlyphIcon({Glyph::globe, 14, green(), 2}, this);
    ui::setKey(globe, QStringLiteral("translation-title-globe"));
    // Style and text are read once here; the title has no step that updates them later.
    heading_->setTextStyle(ui::inSans(this, TextStyles::translationHeading()));
    heading_->setText(AppLocalizations::of(this)->translationHeading());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(globe, 0, Qt::AlignVCenter);
    // The heading takes the remaining width through its stretch of 1, while the globe keeps its
    // own size.
    row->addWidget(heading_, 1);
}

// The initialisers depend on member order: frame_ is declared before toggle_ and detail_, which
// take it as parent, and detail_ before text_. The frame gets no padding because the toggle row
// and the detail column bring their own 16 at the sides.
TutorTranslationCard::TutorTranslationCard(const QString& translationId, const QStringList& translation,
                                           QWidget* parent)
    : QWidget(parent)
    , frame_(new CardFrame(greenCard({}, {}), this))
    , toggle_(new FoldToggleRow(new TranslationTitle(this), {}, frame_))
    , detail_(new QWidget(frame_))
    , text_(new ConversationBubbleText({}, detail_))
{
    ui::markPaintOwner(toggle_->titleGroup(), QStringLiteral("label"), {{ui::VisualPaintAspect::foreground, green()}});
    ui::markPaintOwner(toggle_->indicator(), QStringLiteral("indicator"), {{ui::VisualPaintAspect::glyph, green()}});
    ui::markPaintOwner(detail_, QStringLiteral("detail-text"),
                       {{ui::VisualPaintAspect::foreground, DesignTokens::color(Palette::ink)}});
    ui::markPaintOwner(this, QStringLiteral("translation-container"),
                       {{ui::VisualPaintAspect::surface, DesignTokens::color(Palette::translationTint)},
                        {ui::VisualPaintAspect::border, DesignTokens::color(Palette::translationBorder)}});
    auto* detailColumn = new QVBoxLayout(detail_);
    detailColumn->setContentsMargins(16, 2, 16, 12);
    detailColumn->addWidget(text_);
    frame_->column()->addWidget(toggle_);
    frame_->column()->addWidget(detail_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Comes last because apply() works on all the child widgets, and it supplies the ids that the
    // constructor left out.
    apply(translationId, translation);
}

// Leaves open_ alone, so a card the user has folded stays folded when its text or id is updated.
void TutorTranslationCard::apply(const QString& translationId, const QStringList& translation)
{
    // Renaming is limited to a changed id. For "t1" the elements become "t1-card", "t1-toggle" and
    // "t1-detail"; the card's key equals its id, while the other two keys add "-element", as in
    // "t1-toggle-element".
    if (translationId != translationId_) {
        translationId_ = translationId;
        const QString card = translationId + QStringLiteral("-card");
        replaceElement(this,
                       {.id = card,
                        .role = QStringLiteral("translation"),
                        .semanticPublicId = card,
                        .exposeSemanticsIdentifier = false});
        keyed(this, card);
        // The frame receives the card id as its semantics identifier, while the element mark above
        // has exposeSemanticsIdentifier turned off.
        frame_->apply(greenCard(
            {}, {.identifier = card, .label = AppLocalizations::of(this)->translationHeading(), .container = true}));
        const QString toggle = translationId + QStringLiteral("-toggle");
        replaceElement(toggle_, {.id = toggle, .role = QStringLiteral("button"), .semanticPublicId = toggle});
        keyed(toggle_, toggle + QStringLiteral("-element"));
        const QString detail = translationId + QStringLiteral("-detail");
        replaceElement(detail_, {.id = detail, .role = QStringLiteral("card"), .semanticPublicId = detail});
        keyed(detail_, detail + QStringLiteral("-element"));
    }
    // Runs even for an unchanged id, since the paragraphs may differ.
    text_->apply({.paragraphs = translation,
                  .englishFace = false,
                  .paragraphIdStem = translationId,
                  .style = TextStyles::translationText()});
    toggle_->apply({.indicatorColor = green(), .padding = QMargins(16, 10, 16, 10), .open = open_, .onToggle = [this] {
                        flip();
                    }});
}

void TutorTranslationCard::flip()
{
    // The state changes first because both the detail's visibility and the row's props are taken
    // from it.
    open_ = !open_;
    detail_->setVisible(open_);
    // The props are passed as a full set, so colour, padding and callback are repeated with the
    // new open value; they must match those in apply(), or the row would change its look on the
    // first fold.
    toggle_->apply({.indicatorColor = green(), .padding = QMargins(16, 10, 16, 10), .open = open_, .onToggle = [this] {
                        flip();
                    }});
    // Announces the changed height. A parent without a layout, such as
    // TutorTranslationPresentation, gets a LayoutRequest and places its children again.
    updateGeometry();
}

// Id and texts are fixed at construction; there is no apply(), so a card for another id has to be
// created anew.
TutorTranslationLoadingCard::TutorTranslationLoadingCard(const QString& translationId, QWidget* parent)
    : QWidget(parent)
{
    const QString id = translationId + QStringLiteral("-loading");
    ui::markElement(this, {.id = id, .role = QStringLiteral("translation"), .semanticPublicId = id});
    ui::setKey(this, id + QStringLiteral("-card"));
    // Left, top and right padding equal those of the toggle row in the finished card; here the
    // frame supplies them, as there is no row.
    auto* frame = new CardFrame(greenCard(QMargins(16, 10, 16, 14), {}), this);
    auto* label = new ui::TextView(frame);
    label->setTextStyle(ui::inSans(this, TextStyles::translationStatus()));
    label->setText(AppLocalizations::of(this)->translationLoadingLabel());
    frame->column()->addWidget(new TranslationTitle(frame), 0, Qt::AlignLeft);
    frame->column()->addSpacing(8);
    frame->column()->addWidget(label, 0, Qt::AlignLeft);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

} // namespace kelmora
