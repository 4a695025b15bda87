/*
 * Shows a heading, a subtitle and a grid of tutor cards in a scroll area, all placed by hand. The
 * cards are created once, in display order, and relayout() fills and positions them. A resize of
 * the screen sizes area_, and the viewport's own Resize event then reaches eventFilter(), which
 * lays out again. A language change goes through refreshTexts(), which drops the measured heights
 * first. geometry_, the line counts and cellHeight_ are kept between layouts, so texts are
 * measured again only when the grid changes.
 */
#include "app/screens/setup/tutor_selection/tutor_selection_screen.h"

#include "app/components/foundation/balanced_width.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/overlay_scroll_bar.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/tutor_card/tutor_card.h"
#include "app/components/work_area/fluid_size.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/screens/setup/tutor_selection/tutor_grid_layout.h"
#include "app/screens/setup/tutor_selection/tutor_selection_props.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "app/texts/tutor_catalog.h"
#include "app/texts/tutor_texts.h"
#include "base/detached_task.h"

#include <QEvent>
#include <QScrollArea>

#include <cmath>

namespace kelmora {

namespace {
constexpr double cardInnerPadding = 38;
constexpr double introMaximumWidth = 596.734375;
constexpr double headingGap = 10;
constexpr double gridTopGap = 22;

// The position in the catalogue does not depend on where the card stands in the grid; an unknown
// id gives -1.
int catalogueIndexOf(const QString& id)
{
    const QList<Tutor>& catalogue = tutorCatalog();
    for (qsizetype index = 0; index < catalogue.size(); ++index) {
        if (catalogue[index].id == id)
            return int(index);
    }
    return -1;
}
} // namespace

TutorSelectionScreen::TutorSelectionScreen(const TutorSelectionProps& props, QWidget* parent)
    : QWidget(parent)
    , props_(props)
    , area_(new EntryProductArea({.wide = true,
                                  .progress = EntryHeaderProgress::tutorSelection,
                                  .onBack = props.onBack,
                                  .dialect = props.dialect,
                                  .onDialectSelected = props.onVariantChange,
                                  .showHeaderPills = true},
                                 this))
    , scroll_(new QScrollArea(area_))
    , content_(new QWidget)
    , heading_(new ui::TextView(content_))
    , subtitle_(new ui::TextView(content_))
{
    // Ids of no catalogue tutor never reach a card, a key or an id.
    props_.recentTutorIds.removeIf([](const QString& id) { return !findCatalogTutor(id); });
    area_->setChild(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: Tab goes through the cards and brings each into view.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The bar lies over the grid instead of narrowing it, so the grid gets the whole width.
    new ui::OverlayScrollBar(scroll_, ui::ThumbVisibility::whileScrolling);
    // relayout() sets the size of content_ itself, so the scroll area must not resize it.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    // content_ was created without a parent; from here on the scroll area owns it.
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);
    ui::setKey(scroll_, QStringLiteral("tutor-selection"));
    // The grid is worked out from the viewport's width, so it is the viewport's resize that counts
    // and not the screen's.
    scroll_->viewport()->installEventFilter(this);

    heading_->setOptions({.alignment = Qt::AlignHCenter});
    subtitle_->setOptions({.alignment = Qt::AlignHCenter});
    ui::setKey(heading_, QStringLiteral("characters-heading"));
    ui::markElement(heading_, {.id = QStringLiteral("characters-heading"), .role = QStringLiteral("text")});
    ui::setKey(subtitle_, QStringLiteral("characters-subtitle"));
    ui::markElement(subtitle_, {.id = QStringLiteral("characters-subtitle"), .role = QStringLiteral("text")});
    // The cards have to exist before refreshTexts(), which may already lay them out.
    buildCards();
    refreshTexts();
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                ui::guarded(QStringLiteral("tutor_selection.texts"), [this] { refreshTexts(); }));
}

// The cards start empty. relayout() finds each one's tutor through the tutorId property, so the
// property must be set here.
void TutorSelectionScreen::buildCards()
{
    for (const Tutor& tutor : orderedTutors(props_.recentTutorIds, props_.tutors)) {
        auto* card = new TutorCard({}, content_);
        card->setProperty("tutorId", tutor.id);
        cards_.append(card);
    }
}

void TutorSelectionScreen::refreshTexts()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const double surface = ui::UiEnvironment::surfaceWidthOf(this);
    ui::TextStyle heading = TextStyles::displayHeading();
    heading.fontSize = FluidSize{heading.fontSize, 2.6, 38}.at(surface);
    heading_->setTextStyle(ui::inSerif(this, heading));
    heading_->setText(texts->tutorSelectionHeading());
    subtitle_->setTextStyle(ui::inSans(this, TextStyles::stepIntro()));
    subtitle_->setText(texts->tutorSelectionSubtitle());
    // The grid is laid out once the viewport has its size; a new language measures it again.
    geometry_ = {};
    // Zero forces relayout() to measure even if the new grid were equal to the cleared one.
    cellHeight_ = 0;
    if (scroll_->viewport()->testAttribute(Qt::WA_Resized))
        relayout();
}

// Works from top to bottom: each block's position depends on the height of the one above, and the
// height of content_ on all of them.
void TutorSelectionScreen::relayout()
{
    const double width = scroll_->viewport()->width();
    const double surface = ui::UiEnvironment::surfaceWidthOf(this);
    const TutorGridGeometry geometry = TutorGridGeometry::resolve(FluidSize{24, 4, 52}.at(surface), width);
    // A resize that leaves the widths alone gives the same grid, so the costly measuring of all
    // catalogue texts is skipped.
    const bool remeasure = geometry != geometry_ || cellHeight_ == 0;
    geometry_ = geometry;
    if (remeasure) {
        // Texts get the tile less its inner padding: a 384-wide tile leaves 346.
        descriptionLines_ = tutorDescriptionLines(this, geometry_.tileWidth - cardInnerPadding);
        styleLines_ = tutorStyleLabelLines(this, geometry_.tileWidth - cardInnerPadding);
        // One height for all cells, taken from the longest texts, keeps the rows even.
        cellHeight_ = tutorCardFrameHeight({.descriptionLines = descriptionLines_, .styleLabelLines = styleLines_});
    }

    const double introTop = FluidSize{20, 3, 40}.at(surface);
    const double introWidth = std::min(introMaximumWidth, width);
    const double introLeft = (width - introWidth) / 2;
    // Measured at the same truncated width that setGeometry() gets, so the lines wrap as they were
    // counted.
    const int headingHeight = heading_->heightForWidth(int(introWidth));
    heading_->setGeometry(int(std::round(introLeft)), int(std::round(introTop)), int(introWidth), headingHeight);
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a heading at 20 with
    // height 50 has bottom 69, and the subtitle starts at 80.
    const int subtitleTop = heading_->geometry().bottom() + 1 + int(headingGap);
    // Centred in the intro's width, narrowed only where a lone CJK character would end it.
    const int subtitleWidth
        = int(ui::widthAvoidingLoneCjkCharacter({.text = ui::TextSpan::plain(subtitle_->shownText()),
                                                 .style = subtitle_->textStyle(),
                                                 .options = subtitle_->options(),
                                                 .width = std::floor(introWidth),
                                                 .baseFont = subtitle_->font()}));
    // Half of the width taken away goes to the left: 560 within 596 moves the subtitle by 18.
    subtitle_->setGeometry(int(std::round(introLeft + (int(introWidth) - subtitleWidth) / 2.0)), subtitleTop,
                           subtitleWidth, subtitle_->heightForWidth(subtitleWidth));

    const std::shared_ptr<const AppLocalizations> localizations = AppLocalizations::of(this);
    const TutorTexts texts(localizations);
    const std::optional<QString> lastUsed = lastUsedTutorId(props_.recentTutorIds, props_.tutors);
    const double gridTop = subtitle_->geometry().bottom() + 1 + gridTopGap;
    for (qsizetype index = 0; index < cards_.size(); ++index) {
        TutorCard* card = cards_[index];
        const QString id = card->property("tutorId").toString();
        const Tutor* tutor = nullptr;
        for (const Tutor& candidate : props_.tutors) {
            if (candidate.id == id)
                tutor = &candidate;
        }
        if (!tutor)
            continue;
        // With recent ids a and b, both cards continue a conversation, but only a is marked as
        // last used.
        TutorCardProps cell = tutorCellProps({.tutor = *tutor,
                                              .name = texts.name(id, tutor->name),
                                              .description = texts.perspective(id),
                                              .styleLabel = texts.style(id),
                                              .descriptionLines = descriptionLines_,
                                              .catalogueIndex = catalogueIndexOf(id),
                                              .continues = props_.recentTutorIds.contains(id),
                                              .lastUsed = lastUsed == id});
        // The tutor is captured as a copy, so a press does not depend on the local pointer.
        cell.pressed = [this, chosen = *tutor] {
            if (props_.onSelect)
                props_.onSelect(chosen);
        };
        card->apply(cell);
        // In three columns, card 4 lands in row 1, column 1; with 300-wide tiles its left edge is
        // 320 past the side offset.
        const int row = int(index) / geometry_.columns;
        const int column = int(index) % geometry_.columns;
        card->placeTile(QRectF(geometry_.sideOffset + column * (geometry_.tileWidth + TutorGridGeometry::gap),
                               gridTop + row * (cellHeight_ + TutorGridGeometry::gap), geometry_.tileWidth,
                               cellHeight_));
        card->show();
    }
    // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows. Without cards there are 0 rows,
    // and the max() below keeps the number of gaps from turning negative.
    const int rows = int((cards_.size() + geometry_.columns - 1) / geometry_.columns);
    const double gridHeight = rows * cellHeight_ + std::max(0, rows - 1) * TutorGridGeometry::gap;
    // Rounded up so that a fraction of a pixel is not cut off the bottom of the content.
    content_->resize(int(width), int(std::ceil(gridTop + gridHeight + FluidSize{20, 3, 36}.at(surface))));
}

void TutorSelectionScreen::resizeEvent(QResizeEvent*)
{
    area_->setGeometry(rect());
}

bool TutorSelectionScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        runGuarded(QStringLiteral("tutor_selection.resize"), [this] { relayout(); });
    // The event is passed on after the layout, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace kelmora
