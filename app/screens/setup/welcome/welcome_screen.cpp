/*
 * Builds the welcome page: a fan of tutor portraits, a headline, a subtitle and a start button,
 * centred inside the entry area. The screen passes its size to the area, and the hero builds its
 * content when it is resized or its texts change, not in its constructor. A rebuild replaces the
 * whole content tree using the sizes from welcomeLayoutFor; a resize that changes none of those
 * sizes, nor the button's width, only moves the existing tree.
 */
#include "app/screens/setup/welcome/welcome_screen.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/decorated_box.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/ui_environment.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/tutor_identity/tutor_avatar.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/screens/setup/entry_product_area/entry_product_area.h"
#include "app/screens/setup/welcome/tutor_presentation.h"
#include "app/texts/app_localizations.h"
#include "app/texts/localization_scope.h"
#include "app/texts/tutor_catalog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace kelmora {

namespace {
// Fits portraits of 124: the seventh starts at x = 612 and ends at 736, and the second row starts
// at y = 106 and ends at 230. A larger portrait or other positions need a new box, or the edges
// are cut off.
constexpr QSize wideFanBox(736, 230);
constexpr int headlineGap = 26;
constexpr int subtitleGap = 32;
constexpr int subtitleMaximumWidth = 675;
constexpr double portraitBorder = 5;

// One portrait of the fan on its tile colour, bordered in porcelain and ringed.
QWidget* fanPortrait(const QString& tutorId, double size, QWidget* parent)
{
    auto* disc = new ui::DecoratedBox(parent);
    const int side = int(std::round(size));
    disc->setFixedSize(side, side);
    ui::Decoration decoration;
    decoration.radii = ui::CornerRadii::all(Radius::pill);
    decoration.fill = tutorPresentationFor(tutorId).tileColor;
    // With no offset the shadow lies evenly around the disc and shows as its ring.
    decoration.shadows = {ui::BoxShadow{DesignTokens::color(Palette::controlBorder), QPointF(), 0, 1.5}};
    ui::Decoration border;
    border.radii = decoration.radii;
    border.border = ui::BorderSide{DesignTokens::color(Palette::porcelain), portraitBorder};
    // An id without a catalogue entry leaves just the coloured disc with its rim. The avatar has
    // to be created before the rim, because Qt stacks siblings in creation order.
    if (const Tutor* tutor = findCatalogTutor(tutorId)) {
        auto* avatar = new TutorAvatar(*tutor, size, disc);
        avatar->setGeometry(disc->rect());
    }
    // The border lies over the portrait's edge.
    auto* rim = new ui::DecoratedBox(disc);
    rim->setLayers({border});
    rim->setGeometry(disc->rect());
    // The rim covers the whole disc, so without this it would receive the mouse events meant for
    // what lies beneath.
    rim->setAttribute(Qt::WA_TransparentForMouseEvents);
    disc->setLayers({decoration});
    const QString id = QStringLiteral("welcome-tutor-") + tutorId;
    ui::markElement(disc, {.id = id, .role = QStringLiteral("avatar")});
    ui::setKey(disc, id);
    return disc;
}

QWidget* fanRow(const QStringList& ids, double size, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QString& id : ids) {
        auto* cell = new QWidget(row);
        // The cell is 2 wider than the portrait, which sits 1 in from the left. welcomeLayoutFor
        // counts on this: at width 360 it gives portraits of 44, so seven cells take 7 * 46 = 322
        // of the 328 between the paddings.
        cell->setFixedSize(int(std::round(size + 2)), int(std::round(size)));
        fanPortrait(id, size, cell)->move(1, 0);
        layout->addWidget(cell);
    }
    // No layout manages the row itself, and the fan reads its width and height right after this
    // call, so the size must be settled here.
    row->adjustSize();
    return row;
}
} // namespace

WelcomeTutorFan::WelcomeTutorFan(double portraitSize, QWidget* parent)
    : QWidget(parent)
{
    const QStringList& order = welcomeFanOrder();
    // welcomeLayoutFor gives either 124 or at most 56, so this threshold separates the overlapping
    // wide fan from the two plain rows.
    if (portraitSize >= 100) {
        setFixedSize(wideFanBox);
        // Created in order, so later portraits lie over earlier ones.
        for (int position = 1; position <= order.size(); ++position)
            fanPortrait(order[position - 1], portraitSize, this)->move(welcomeFanPosition(position).toPoint());
        return;
    }
    // Seven portraits go in front and the remaining five behind. At size 56 the rows are 406 and
    // 290 wide, so the second is indented by 58 and starts at y = 61, below a gap of 5.
    QWidget* front = fanRow(order.mid(0, welcomeFanRowLength), portraitSize, this);
    QWidget* back = fanRow(order.mid(welcomeFanRowLength), portraitSize, this);
    const int gap = portraitSize >= 56 ? 5 : 4;
    const int width = std::max(front->width(), back->width());
    front->move((width - front->width()) / 2, 0);
    back->move((width - back->width()) / 2, front->height() + gap);
    setFixedSize(width, front->height() + gap + back->height());
}

WelcomeHero::WelcomeHero(std::function<void()> onStart, QWidget* parent)
    : QWidget(parent)
    , onStart_(std::move(onStart))
{
    // The scope is looked up once, here, so the hero needs its final parent at construction.
    // Without a scope, texts are refreshed only when a resize causes a rebuild.
    if (const LocalizationScope* scope = LocalizationScope::nearest(this))
        connect(scope, &LocalizationScope::localizationsChanged, this,
                ui::guarded(QStringLiteral("welcome.texts"), [this] { rebuild(); }));
}

void WelcomeHero::resizeEvent(QResizeEvent*)
{
    const WelcomeLayout wanted = welcomeLayoutFor(width(), ui::UiEnvironment::surfaceWidthOf(this));
    // A full-width button is sized at the build: a new width builds it again.
    const bool buttonStale = !wanted.naturalWidthButton && width() != builtWidth_;
    // Going from 500 to 510 wide leaves the layout equal, with portraits still at 56, but the
    // button must grow from 460 to 470; buttonStale catches that case.
    if (!skeleton_ || wanted != layout_ || buttonStale)
        rebuild();
    if (skeleton_)
        skeleton_->setGeometry(rect());
}

void WelcomeHero::rebuild()
{
    // Layout and width are recorded on every build, including one caused by new texts, because
    // resizeEvent compares against them to decide whether the tree is still current.
    layout_ = welcomeLayoutFor(width(), ui::UiEnvironment::surfaceWidthOf(this));
    builtWidth_ = width();
    // Deleting null does nothing, so the first build takes the same path. The members assigned
    // below then point into the new tree.
    delete skeleton_;
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    fan_ = new WelcomeTutorFan(layout_.portraitSize, column);
    ui::markElement(fan_, {.id = QStringLiteral("welcome-tutors"), .role = QStringLiteral("image")});
    layout->addWidget(fan_, 0, Qt::AlignHCenter);
    layout->addSpacing(int(layout_.gapBelowFan));

    const WelcomeHeadlineParts parts = welcomeHeadlineParts(texts->welcomeHeadline());
    ui::TextStyle headlineStyle = TextStyles::displayHeading();
    headlineStyle.fontSize = layout_.headlineSize;
    headline_ = new ui::TextView(column);
    headline_->setTextStyle(ui::inSerif(this, headlineStyle));
    headline_->setOptions({.alignment = Qt::AlignHCenter});
    // The leading text is the root span, and the emphasised and trailing parts are its children in
    // reading order. With "your" marked in "Meet your tutor", the root is "Meet " and the children
    // are "your" and " tutor".
    ui::TextSpan span = ui::TextSpan::plain(parts.leading);
    if (parts.emphasised)
        span.children.append(
            ui::TextSpan::plain(*parts.emphasised, ui::inSerif(this, headlineStyle).withWeight(QFont::Medium)));
    if (!parts.trailing.isEmpty())
        span.children.append(ui::TextSpan::plain(parts.trailing));
    headline_->setSpan(span);
    // The label is the whole headline without markers, so it reads as one sentence rather than as
    // separate spans.
    headline_->setSemanticsLabel(parts.label);
    // The limit grows with the font size so that lines break at about the same places: size 30
    // allows 424, size 57 allows 807.
    headline_->setMaximumWidth(int(std::floor(welcomeHeadlineWidthPerSize * layout_.headlineSize)));
    ui::setKey(headline_, QStringLiteral("welcome-headline"));
    ui::markElement(headline_, {.id = QStringLiteral("welcome-headline"), .role = QStringLiteral("text")});
    layout->addWidget(headline_, 0, Qt::AlignHCenter);
    layout->addSpacing(headlineGap);

    subtitle_ = new ui::TextView(texts->welcomeSubtitle(), ui::inSans(this, TextStyles::welcomeSubtitle()), column);
    subtitle_->setOptions({.alignment = Qt::AlignHCenter});
    subtitle_->setMaximumWidth(subtitleMaximumWidth);
    ui::setKey(subtitle_, QStringLiteral("welcome-subtitle"));
    ui::markElement(subtitle_, {.id = QStringLiteral("welcome-subtitle"), .role = QStringLiteral("text")});
    layout->addWidget(subtitle_, 0, Qt::AlignHCenter);
    layout->addSpacing(subtitleGap);

    // The box paints nothing, so the button's own shadows and the halo's reach past it.
    startBox_ = new QWidget(column);
    // Created before the button, so it is stacked beneath it.
    auto* halo = new ui::DecoratedBox(startBox_);
    ui::Decoration shadow;
    shadow.radii = ui::CornerRadii::all(Radius::pill);
    // fromRgba keeps the alpha byte 0x80, about half opaque; constructing a QColor directly from
    // the number would ignore it and give a solid shadow.
    shadow.shadows = {ui::BoxShadow{QColor::fromRgba(0x801D1A16), QPointF(0, 10), 24, -10}};
    halo->setLayers({shadow});
    ActionButtonProps start;
    start.label = texts->welcomeStartButton();
    start.press = onStart_;
    start.key = QStringLiteral("welcome-start");
    // The button is the one node the keyboard and a screen reader meet.
    start.semanticsIdentifier = QStringLiteral("welcome-start");
    start.semanticsLabel = texts->welcomeStartAccessibilityLabel();
    start.textStyle = TextStyles::startLabel();
    // Clamped because a hero narrower than its two paddings would otherwise give a negative width.
    // At 375 wide the result is 375 - 40 = 335.
    const double innerWidth = std::max(0.0, width() - 2 * layout_.horizontalPadding);
    if (layout_.naturalWidthButton)
        start.minimumSize = QSizeF(welcomeButtonMinimumWidth, welcomeButtonHeight);
    else
        start.fixedSize = QSizeF(innerWidth, welcomeButtonHeight);
    start_ = new ActionButton(start, startBox_);
    // Rounded up to whole pixels, 192 by 55, so the fractional minimum is never cut off; a longer
    // label widens the box through the size hint. This size applies to the natural-width form
    // only.
    const QSize startSize(std::max(start_->sizeHint().width(), int(std::ceil(welcomeButtonMinimumWidth))),
                          int(std::ceil(welcomeButtonHeight)));
    startBox_->setFixedSize(layout_.naturalWidthButton ? startSize : start_->sizeHint());
    // startBox_ has no layout, so button and halo are both fitted to it by hand, after its size is
    // fixed.
    start_->setGeometry(startBox_->rect());
    halo->setGeometry(startBox_->rect());
    // Box and button carry the same id; the box does not expose it, so it is not met twice.
    ui::markElement(
        startBox_,
        {.id = QStringLiteral("welcome-start"), .role = QStringLiteral("button"), .exposeSemanticsIdentifier = false});
    layout->addWidget(startBox_, 0, Qt::AlignHCenter);

    const int padding = int(std::round(layout_.horizontalPadding));
    auto* skeleton = new CenteredScreenSkeleton(column, QMargins(padding, 24, padding, 24), this);
    skeleton_ = skeleton;
    skeleton->setGeometry(rect());
    // Qt does not show a child added to an already visible parent, so a rebuild after the first
    // display would leave the page blank without this.
    skeleton->show();
}

// hero_ is created with area_ as its parent, so the class must declare area_ before hero_: members
// are initialised in declaration order, not in the order written here.
WelcomeScreen::WelcomeScreen(std::function<void()> onStart, QWidget* parent)
    : QWidget(parent)
    , area_(new EntryProductArea({.progress = EntryHeaderProgress::welcome, .showHeaderPills = true}, this))
    , hero_(new WelcomeHero(std::move(onStart), area_))
{
    area_->setChild(hero_);
}

// The area has no layout around it, so its size must be passed on here.
void WelcomeScreen::resizeEvent(QResizeEvent*)
{
    area_->setGeometry(rect());
}

} // namespace kelmora
