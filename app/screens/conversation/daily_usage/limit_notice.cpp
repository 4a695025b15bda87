/*
 * Shows the notice for a reached daily limit as a card with a round badge and a two-weight
 * sentence, positioned by hand instead of by a layout. New usage and a change of localization both
 * go through refresh(), which picks the words and glyph, updates the accessibility label and
 * places the children again. The height calculation and the placement share one text width, so the
 * measured height fits the text as it is set.
 */
#include "app/screens/conversation/daily_usage/limit_notice.h"

#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/glyphs/glyph_icon.h"
#include "app/texts/localization_scope.h"
#include "app/texts/sentence_separator.h"

#include <QBoxLayout>

#include <algorithm>

namespace kelmora {

namespace {

constexpr int glyphSize = 18;

struct NoticeWords {
    QString lead;
    QString separator;
    QString rest;
    Glyph glyph = Glyph::moon;
};

// Looks the words up from the context widget's place in the tree. Without a localization scope
// there is no locale to ask, and a plain space separates the two parts.
NoticeWords wordsFor(const DailyUsageView& usage, const QObject* context)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(context);
    const LocalizationScope* scope = LocalizationScope::nearest(context);
    const QString separator = scope ? sentenceSeparatorFor(scope->locale()) : QStringLiteral(" ");
    if (usage.scope() == DailyLimitScope::service)
        return {texts->limitNoticeServiceLead(), separator, texts->limitNoticeServiceRest(), Glyph::info};
    return {texts->limitNoticePersonalLead(), separator, texts->limitNoticePersonalRest(), Glyph::moon};
}

} // namespace

// Members are initialised in declaration order, which matters here: the card must exist before the
// badge and text it parents, and the badge before its glyph.
LimitNotice::LimitNotice(const DailyUsageView& usage, QWidget* parent)
    : QWidget(parent)
    , usage_(usage)
    , card_(new ui::DecoratedBox(this))
    , badge_(new ui::DecoratedBox(card_))
    , glyph_(new GlyphIcon({Glyph::moon, glyphSize, DesignTokens::color(Palette::ink), 2}, badge_))
    , text_(new ui::TextView(card_))
{
    ui::Decoration surface;
    surface.radii = ui::CornerRadii::all(Radius::card);
    surface.fill = DesignTokens::color(Palette::hoverTint);
    surface.border = ui::BorderSide{DesignTokens::color(Palette::hairline), 1};
    card_->setLayers({surface});
    badge_->setLayers({DesignTokens::disc(Palette::stateFill)});
    badge_->setFixedSize(badgeSide, badgeSide);
    badge_->setCenteredContent(glyph_);
    ui::hideFromAccessibility(card_);
    ui::markElement(text_,
                    {.id = QStringLiteral("composer-limit-notice-text"),
                     .role = QStringLiteral("text"),
                     .exposeSemanticsIdentifier = false});
    ui::markElement(this, {.id = QStringLiteral("composer-limit-notice"), .role = QStringLiteral("status")});
    // Replaces the moon given to the glyph above if the limit is the service's.
    refresh();
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this, [this] { refresh(); });
}

void LimitNotice::apply(const DailyUsageView& usage)
{
    usage_ = usage;
    refresh();
}

QString LimitNotice::sentence() const
{
    const NoticeWords words = wordsFor(usage_, this);
    return words.lead + words.separator + words.rest;
}

void LimitNotice::refresh()
{
    const NoticeWords words = wordsFor(usage_, this);
    glyph_->apply({words.glyph, glyphSize, DesignTokens::color(Palette::ink), 2});
    const ui::TextStyle faced = ui::inSans(this, TextStyles::noticeBody());
    ui::TextSpan span;
    span.children.append(ui::TextSpan::plain(words.lead, faced.withWeight(QFont::Bold)));
    // The separator belongs to the regular-weight part; only the lead carries the bold style.
    span.children.append(ui::TextSpan::plain(words.separator + words.rest));
    text_->setTextStyle(faced);
    text_->setSpan(span);
    ui::setSemantics(
        this,
        {.label = words.lead + words.separator + words.rest, .role = ui::SemanticsRole::live, .excludeChildren = true});
    updateGeometry();
    // Called directly because new words may leave the widget's size as it was, and then no resize
    // event would move the children.
    place();
}

// What is left beside the badge: a width of 400 gives 400 - 16 - 16 - 34 - 12 = 322. At least 1,
// so the text is never measured at zero or less.
int LimitNotice::textWidthFor(int width) const
{
    return std::max(1, width - padding.left() - padding.right() - badgeSide - badgeGap);
}

QSize LimitNotice::sizeHint() const
{
    const QSize text = text_->sizeHint();
    return {padding.left() + badgeSide + badgeGap + text.width() + padding.right(),
            padding.top() + std::max(badgeSide, text.height()) + padding.bottom()};
}

// Leaves the text out, so a long sentence cannot force the dock wider: 78 by 58 with the present
// padding and badge.
QSize LimitNotice::minimumSizeHint() const
{
    return {padding.left() + badgeSide + badgeGap + padding.right(), padding.top() + badgeSide + padding.bottom()};
}

// The base class answers from a layout, and this widget has none; without this a parent layout
// would not ask for the wrapped height.
bool LimitNotice::hasHeightForWidth() const
{
    return true;
}

// The taller of badge and text counts: a text of 20 gives 12 + 34 + 12 = 58, one of 40 gives 64.
int LimitNotice::heightForWidth(int width) const
{
    return padding.top() + std::max(badgeSide, text_->heightForWidth(textWidthFor(width))) + padding.bottom();
}

void LimitNotice::resizeEvent(QResizeEvent*)
{
    place();
}

// Badge and text are centred separately between the paddings. At a height of 64 the inner space is
// 40, so the badge stands at 12 + 3 = 15 and a text of 40 at 12. When the space is too small, both
// stay at the top padding instead of moving above it.
void LimitNotice::place()
{
    card_->setGeometry(rect());
    const int inner = std::max(0, height() - padding.top() - padding.bottom());
    const int textWidth = textWidthFor(width());
    const int textHeight = text_->heightForWidth(textWidth);
    badge_->move(padding.left(), padding.top() + std::max(0, (inner - badgeSide) / 2));
    text_->setGeometry(padding.left() + badgeSide + badgeGap, padding.top() + std::max(0, (inner - textHeight) / 2),
                       textWidth, textHeight);
}

} // namespace kelmora
