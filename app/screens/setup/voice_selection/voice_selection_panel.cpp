/*
 * Shows the choice of a voice in one or two columns and keeps it in step with the props, the
 * shared preview session and a local choice about the download card. New props, session changes
 * and resizes that alter the columns lead to refresh(), which derives view_, rebuilds the body
 * only when layoutKey() differs, and then pushes current data into the catalogue, the buttons and
 * the retry control. The list, the confirm button and the cancel node outlive the bodies and move
 * from one to the next. Choices leave through the callbacks in the props, and samples play in
 * detached tasks.
 */
#include "app/screens/setup/voice_selection/voice_selection_panel.h"

#include "app/components/actions/action_button.h"
#include "app/components/foundation/centred_wrap.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/foundation/frame_scheduler.h"
#include "app/components/foundation/page_scroll.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/components/foundation/wrap_row.h"
#include "app/components/work_area/centered_screen_skeleton.h"
#include "app/screens/setup/voice_selection/voice_basic_consent.h"
#include "app/screens/setup/voice_selection/voice_catalog_guidance_hints.h"
#include "app/screens/setup/voice_selection/voice_download_callout.h"
#include "app/screens/setup/voice_selection/voice_list_frame.h"
#include "app/screens/setup/voice_selection/voice_press_area.h"
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"
#include "app/screens/setup/voice_selection/voice_two_column_geometry.h"
#include "app/screens/setup/voice_selection/voice_unavailable_intro.h"
#include "app/speech/output/voice_preview_session.h"
#include "app/texts/app_localizations.h"
#include "app/texts/voice_group_texts.h"
#include "base/detached_task.h"
#include "base/enum_names.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kelmora {

namespace {

constexpr int actionsGap = 24;
constexpr int buttonSpacing = 12;

QScrollArea* makePlainScroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    ui::setUpPageScroll(scroll, content);
    return scroll;
}

// The small outlined stadium of "Play again": a light border that turns ink on hover.
class RetryButton : public VoicePressArea {
public:
    RetryButton(const QString& label, QWidget* parent)
        : VoicePressArea(parent)
        , label_(new ui::TextView(
              label,
              ui::inSans(
                  parent,
                  TextStyles::voiceDetail().withWeight(QFont::Bold).withColor(DesignTokens::color(Palette::ink))),
              this))
    {
        // Mouse events over the text go to the button beneath, so a press on the words counts as a
        // press on the pill.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 4, 14, 4);
        layout->addWidget(label_);
        setMinimumHeight(29);
        // The border colour depends on hovered(), so a change has to ask for a repaint. This also
        // covers hover that ends because setAction took the action away.
        connect(this, &VoicePressArea::hoverChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        runGuarded(QStringLiteral("voice_retry.paint"), [&] {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            ui::Decoration pill;
            pill.radii = ui::CornerRadii::all(Radius::pill);
            pill.border = ui::BorderSide{DesignTokens::color(hovered() ? Palette::ink : Palette::controlBorder), 1};
            ui::paintDecorationBody(painter, QRectF(rect()), pill);
        });
    }

private:
    ui::TextView* label_;
};

// A row of buttons that wraps onto centred runs when the width is short.
class ActionsWrap : public QWidget {
public:
    explicit ActionsWrap(QWidget* parent)
        : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void addButton(QWidget* button)
    {
        // setParent hides a widget, and rebuildBody has hidden the lasting buttons before, so the
        // button needs an explicit show once it has its new parent.
        button->setParent(this);
        buttons_.append(button);
        button->show();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // The natural size is one unbroken run: buttons 100 and 140 wide give 100 + 12 + 140 = 252.
    // The spacing is added only once width is above 0, that is, from the second button on.
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (QWidget* button : buttons_) {
            width += button->sizeHint().width() + (width ? buttonSpacing : 0);
            height = std::max(height, button->sizeHint().height());
        }
        return {width, height};
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Measuring and moving share this calculation, so the height given by heightForWidth matches
    // the positions used on resize. The whole block is then centred: at width 300 with a layout
    // 252 wide, the buttons shift right by (300 - 252) / 2 = 24.
    int place(int width, bool move) const
    {
        ui::CentredWrapRequest request{.availableWidth = width, .spacing = buttonSpacing, .runSpacing = buttonSpacing};
        for (QWidget* button : buttons_)
            request.sizes.append(button->sizeHint());
        const ui::CentredWrapLayout layout = ui::centredWrap(request);
        if (move) {
            const int left = (width - layout.size.width()) / 2;
            for (qsizetype i = 0; i < buttons_.size(); ++i)
                buttons_[i]->setGeometry(QRect(layout.positions[i] + QPoint(left, 0), request.sizes[i]));
        }
        return layout.size.height();
    }

    QList<QWidget*> buttons_;
};

} // namespace

VoiceSelectionPanel::VoiceSelectionPanel(std::shared_ptr<VoicePreviewSession> preview, VoiceScrollController* scroll,
                                         VoiceRowKeys* rowKeys, QWidget* parent)
    : QWidget(parent)
    , preview_(std::move(preview))
    , scroll_(scroll)
    , rowKeys_(rowKeys)
    , list_(new VoiceCatalogList(scroll, rowKeys, this))
    , confirm_(new ActionButton({}, this))
    , cancel_(new ActionButton({.variant = ActionButtonVariant::secondary}, this))
    , cancelNode_(new QWidget(this))
{
    ui::markElement(this, {.id = QStringLiteral("voice"), .role = QStringLiteral("wizard_screen")});
    // The lasting parts start hidden as children of the panel. The build functions show them once
    // they have a place in a body.
    list_->hide();
    confirm_->hide();
    // cancel_ stays inside cancelNode_ for good. Only the node is shown, hidden or moved between
    // bodies.
    auto* cancelLayout = new QHBoxLayout(cancelNode_);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    cancelLayout->addWidget(cancel_);
    cancelNode_->hide();
    if (preview_) {
        previewConnection_
            = connect(preview_.get(), &VoicePreviewSession::changed, this,
                      guardQtCallback(QStringLiteral("voice_panel.preview_changed"), [this] { scheduleRefresh(); }));
    }
}

VoiceSelectionPanel::~VoiceSelectionPanel()
{
    // The connection is cut first, so that the stop below cannot schedule a refresh on a panel
    // being destroyed. The task holds its own shared pointer, which keeps the session alive until
    // the stop is done.
    disconnect(previewConnection_);
    if (preview_) {
        // A sample still playing stops when the page goes.
        runDetached([preview = preview_]() -> QCoro::Task<void> { co_await preview->stopAndClear(); },
                    QStringLiteral("voice_panel.dispose"));
    }
}

void VoiceSelectionPanel::apply(const VoiceSelectionPanelProps& props)
{
    // This must compare against the old props, before they are replaced. The open or closed choice
    // for the download card survives a change from 3 voices to 5, but is dropped when the voices
    // go from none to some or back.
    if (applied_ && props.voices.isEmpty() != props_.voices.isEmpty())
        downloadOverride_.reset();
    // Read before applied_ is set, so that it is true for the first apply at most. Later updates
    // then leave the scroll position alone.
    const bool firstControlled = !applied_ && props.controlled;
    props_ = props;
    applied_ = true;
    refresh();
    if (firstControlled) {
        if (ui::FrameScheduler* frames = ui::FrameScheduler::of(this)) {
            // refresh() has attached the scroll area by now, but the jump waits until after the
            // frame. The client is checked again at that point because it may have gone in the
            // meantime.
            frames->afterFrame(this, [this] {
                if (scroll_ && scroll_->hasClient())
                    scroll_->jumpToMinimum();
            });
        }
    }
}

VoicePreviewReading VoiceSelectionPanel::previewReading() const
{
    if (!preview_)
        return {};
    // One copy of the failure feeds both flags, so they describe the same moment. The kind of
    // failure is examined only if there is one, hence startUnconfirmed implies failed.
    const std::exception_ptr failure = preview_->lastFailure();
    return {.previewingVoiceId = preview_->previewingVoiceId(),
            .failed = bool(failure),
            .voiceUnavailable = preview_->voiceUnavailable(),
            .startUnconfirmed = failure && isVoicePreviewStartConfirmationFailure(failure)};
}

void VoiceSelectionPanel::scheduleRefresh()
{
    // The session can report changes before the first apply, when there are no props to build
    // from. That apply reads the session itself, so nothing is lost by returning.
    if (!applied_)
        return;
    if (ui::FrameScheduler* frames = ui::FrameScheduler::of(this)) {
        // With a scheduler the refresh is left to it; without one, the panel refreshes at once
        // below.
        frames->markNeedsRefresh(this, [this] { refresh(); });
        return;
    }
    refresh();
}

void VoiceSelectionPanel::resizeEvent(QResizeEvent*)
{
    // twoColumns_ still holds the form of the last refresh, so this compares the new width with
    // what stands on screen. If neither the form nor its measures differ, the body is only
    // stretched to the new rectangle.
    const bool formChanged = VoiceTwoColumnGeometry::fits(width()) != twoColumns_;
    // The columns' paddings and widths are fixed at the build.
    const bool columnsChanged = twoColumns_ ? VoiceTwoColumnGeometry::resolve(width()) != builtGeometry_
                                            : VoiceOneColumnGeometry::resolve(width()) != builtOneColumn_;
    if (applied_ && (formChanged || columnsChanged))
        runGuarded(QStringLiteral("voice_panel.resize"), [this] { refresh(); });
    else if (body_)
        body_->setGeometry(rect());
}

// Lists what requires new widgets when it changes. Values that can be pushed into standing
// widgets, such as the selected id, the consent flag or the confirm state, stay out, so a click on
// another voice need not rebuild the page. A new value read by the build functions needs a part
// here, or one it follows from; otherwise the body goes on showing the old value.
QString VoiceSelectionPanel::layoutKey() const
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // The form not in use contributes its default measures, so a width change alters the key only
    // through the form in use.
    const VoiceTwoColumnGeometry columns
        = twoColumns_ ? VoiceTwoColumnGeometry::resolve(width()) : VoiceTwoColumnGeometry{};
    const VoiceOneColumnGeometry column
        = twoColumns_ ? VoiceOneColumnGeometry{} : VoiceOneColumnGeometry::resolve(width());
    QStringList parts{twoColumns_ ? QStringLiteral("2") : QStringLiteral("1"),
                      QString::number(columns.maxWidth),
                      QString::number(columns.sidePadding),
                      QString::number(columns.topPadding),
                      QString::number(columns.bottomPadding),
                      QString::number(column.sidePadding),
                      QString::number(column.listWidth),
                      memberName(props_.gender),
                      memberName(props_.dialect),
                      props_.voiceChangeOnly ? QStringLiteral("change") : QStringLiteral("wizard"),
                      view_.hasPreferredVoice ? QStringLiteral("voices") : QStringLiteral("none"),
                      view_.hasSelectableVoice ? QStringLiteral("selectable") : QStringLiteral("empty"),
                      props_.fallbackVoices.isEmpty() ? QStringLiteral("no-fallback") : QStringLiteral("fallback"),
                      view_.basicSelected ? view_.selectedVoice->displayName() : QString(),
                      view_.previewError ? voiceSampleErrorText(*texts, view_) : QString(),
                      view_.hasCancel ? QStringLiteral("cancel") : QString()};
    // Empty parts keep their place between separators, so a missing error and a missing cancel
    // give different keys.
    return parts.join(u'\x1f');
}

void VoiceSelectionPanel::refresh()
{
    // The order matters: layoutKey() reads view_ and twoColumns_, rebuildBody() builds from both,
    // and the apply calls further down fill the widgets that are then in place.
    view_ = voiceSelectionPanelView(props_, previewReading(), downloadOverride_);
    twoColumns_ = VoiceTwoColumnGeometry::fits(width());
    const QString key = layoutKey();
    // A key starts with 1 or 2 and so is not empty; an empty layoutKey_ therefore leads to a
    // build, which gives the branch below a body to search.
    if (key != layoutKey_) {
        layoutKey_ = key;
        rebuildBody();
    } else if (view_.basicSelected) {
        // The consent box follows its flag without a rebuild.
        if (auto* consent = body_->findChild<VoiceBasicConsent*>())
            consent->apply({.voiceDisplayName = view_.selectedVoice->displayName(),
                            .consentGiven = props_.basicConsentGiven,
                            .onToggle = [this] { toggleConsent(); },
                            .onShowHowTo = [this] { showDownloadHowTo(); }});
    }
    applyCatalog(twoColumns_);
    applyActions();
    // The retry button exists only in a body built with a preview error, so it is looked up by its
    // key. buildTail makes it without an action, and it gets one here. The cast relies on this key
    // being given to no other kind of widget than a VoicePressArea.
    if (QWidget* retry = body_ ? ui::find(body_, QStringLiteral("retry-voice-preview")) : nullptr)
        static_cast<VoicePressArea*>(retry)->setAction(
            view_.selectedVoice ? std::function<void()>([this] { retryPreview(); }) : std::function<void()>());
}

void VoiceSelectionPanel::applyCatalog(bool fillColumn)
{
    // Without a selectable voice the how-to card stands in the list's place. Its settings callback
    // and flag are not part of the layout key, so they are handed over on each refresh.
    if (!view_.hasSelectableVoice) {
        if (auto* card = howToFrame_ ? howToFrame_->findChild<VoiceDownloadCallout*>() : nullptr)
            card->apply({.expanded = true,
                         .id = QStringLiteral("voice-download-callout"),
                         .openSettings = props_.onOpenSettings,
                         .settingsUnavailable = props_.settingsUnavailable});
        return;
    }
    // Choosing a row and pressing its listen control take the same path, so both select and play.
    // The callbacks capture only the panel and read props_ when they run. In the two-column form
    // builtOneColumn_ holds defaults, and fillColumn tells the list which form it is in.
    list_->apply({.gender = props_.gender,
                  .dialect = props_.dialect,
                  .voices = props_.voices,
                  .fallbackVoices = props_.fallbackVoices,
                  .selectedVoiceId = props_.selectedVoiceId,
                  .previewingVoiceId = view_.previewingVoiceId,
                  .onSelect = [this](const SystemVoice& voice) { selectAndPreview(voice); },
                  .onPreview = [this](const SystemVoice& voice) { selectAndPreview(voice); },
                  .downloadExpanded = view_.downloadExpanded,
                  .onToggleDownload = [this] { toggleDownload(); },
                  .onShowDownloadHowTo = [this] { showDownloadHowTo(); },
                  .downloadGroup = voicesToDownload(props_.dialect, props_.gender, view_.selectableVoices),
                  .onOpenSettings = props_.onOpenSettings,
                  .settingsUnavailable = props_.settingsUnavailable,
                  .fillColumn = fillColumn,
                  .frameWidth = builtOneColumn_.listWidth});
}

void VoiceSelectionPanel::applyActions()
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const bool enabled = view_.confirmEnabled;
    // The button is applied when it has no key yet or when its enabled state flips, not on each
    // refresh. The press handler stays current all the same, because confirm() reads props_ at the
    // moment of the press.
    if (!confirm_->props().key || confirm_->props().enabled() != enabled) {
        confirm_->apply(
            {.label = texts->voiceConfirmAction(),
             .press = enabled ? std::function<void()>([this] { confirm(); }) : std::function<void()>(),
             .semanticsIdentifier = QStringLiteral("voice-confirm"),
             .semanticsValue = enabled ? std::nullopt : std::optional<QString>(texts->commonInactiveState()),
             .disabledOpacity = 0.45,
             .key = QStringLiteral("confirm-") + memberName(props_.gender) + QStringLiteral("-voice"),
             .ring = true,
             .goldWhenDisabled = true});
    }
    if (view_.hasCancel) {
        // The button is the one node the keyboard and a screen reader meet.
        cancel_->apply({.label = texts->commonCancel(),
                        .press = [this] { cancel(); },
                        .variant = ActionButtonVariant::secondary,
                        .semanticsIdentifier = QStringLiteral("voice-change-cancel"),
                        .key = QStringLiteral("voice-change-cancel-bottom")});
    }
}

void VoiceSelectionPanel::rebuildBody()
{
    // The lasting parts leave the old body before it goes.
    for (QWidget* lasting : {static_cast<QWidget*>(list_), static_cast<QWidget*>(confirm_), cancelNode_}) {
        lasting->hide();
        lasting->setParent(this);
    }
    if (body_) {
        // Later: the old body may hold the control whose press led here.
        body_->hide();
        // Detaching takes the old body out of the panel at once, though it is deleted only later.
        // A search through the panel's children then finds no second element with the same key.
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    // The frame belonged to the old body. If the pointer stayed, applyCatalog could reach into a
    // widget due for deletion; buildCatalog sets it again when the card is needed.
    howToFrame_ = nullptr;
    body_ = new QWidget(this);
    auto* outer = new QVBoxLayout(body_);
    outer->setContentsMargins(0, 0, 0, 0);
    const QString bodyKey = QStringLiteral("voice-") + memberName(props_.gender) + QStringLiteral("-selection");

    // These record the measures the body is built with. They must be set before the build
    // functions run, which read them, and resizeEvent later compares new widths against them.
    builtGeometry_ = twoColumns_ ? VoiceTwoColumnGeometry::resolve(width()) : VoiceTwoColumnGeometry{};
    builtOneColumn_ = twoColumns_ ? VoiceOneColumnGeometry{} : VoiceOneColumnGeometry::resolve(width());
    if (twoColumns_) {
        const VoiceTwoColumnGeometry& geometry = builtGeometry_;
        auto* box = new QWidget(body_);
        ui::setKey(box, bodyKey);
        // The geometry is in fractions while widgets take whole pixels. Rounding turns 359.6 into
        // 360, where a plain conversion would cut it to 359.
        box->setFixedWidth(int(std::round(geometry.maxWidth)));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(int(std::round(geometry.sidePadding)), int(std::round(geometry.topPadding)),
                                int(std::round(geometry.sidePadding)), int(std::round(geometry.bottomPadding)));
        row->setSpacing(0);

        auto* leftContent = new QWidget(box);
        auto* left = new QVBoxLayout(leftContent);
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(0);
        left->addWidget(buildHead(leftContent));
        left->addWidget(buildTail(leftContent, geometry.leftColumnWidth));
        if (view_.hasActions) {
            left->addSpacing(actionsGap);
            left->addWidget(buildActions(leftContent, true));
        }
        left->addStretch();
        // The left column scrolls by itself and the catalogue fills the right one, so no scroll
        // area encloses both. Scrolling the texts leaves the voices where they are.
        QScrollArea* leftScroll = makePlainScroll(leftContent, box);
        ui::setKey(leftScroll, QStringLiteral("voice-left-column"));
        leftScroll->setFixedWidth(int(std::round(geometry.leftColumnWidth)));
        row->addWidget(leftScroll);
        row->addSpacing(int(std::round(geometry.columnGap)));
        auto* right = new QVBoxLayout;
        right->setContentsMargins(0, 0, 0, 0);
        right->addWidget(buildCatalog(box, true));
        row->addLayout(right);
        outer->addWidget(box, 1, Qt::AlignHCenter);
    } else {
        auto* content = new QWidget(body_);
        auto* column = new QVBoxLayout(content);
        const bool change = props_.voiceChangeOnly;
        const int side = builtOneColumn_.sidePadding;
        // A mere voice change has no margin above or below and is placed in
        // CenteredScreenSkeleton. Otherwise the content gets 32 above and 12 below, a stretch that
        // keeps it at the top, and a page scroll.
        column->setContentsMargins(side, change ? 0 : 32, side, change ? 0 : 12);
        column->setSpacing(0);
        ui::setKey(content, bodyKey);
        column->addWidget(buildHead(content));
        column->addWidget(buildCatalog(content, false), 0, Qt::AlignHCenter);
        column->addWidget(buildTail(content, builtOneColumn_.listWidth), 0, Qt::AlignHCenter);
        if (view_.hasActions) {
            column->addSpacing(actionsGap);
            column->addWidget(buildActions(content, false), 0, Qt::AlignHCenter);
        }
        if (change) {
            outer->addWidget(new CenteredScreenSkeleton(content, QMargins(), body_));
        } else {
            column->addStretch();
            outer->addWidget(makePlainScroll(content, body_));
        }
    }
    // No layout of the panel holds the body, so its geometry is set by hand here and in
    // resizeEvent. It also needs an explicit show, since a child added to a visible parent stays
    // hidden.
    body_->setGeometry(rect());
    body_->show();
}

QWidget* VoiceSelectionPanel::buildHead(QWidget* parent)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    const QString slot = voiceVariantKey(props_.dialect, props_.gender);
    auto* head = new QWidget(parent);
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (view_.hasPreferredVoice) {
        ui::TextStyle kickerStyle = TextStyles::voiceCaption();
        // The spacing is changed on a local copy of the caption style, so only the kicker is set
        // wider.
        kickerStyle.letterSpacing = 1.2;
        auto* kicker = new ui::TextView(texts->voiceSelectionEyebrow(slot), ui::inSans(this, kickerStyle), head);
        kicker->setOptions({.alignment = Qt::AlignHCenter});
        ui::markElement(kicker, {.id = QStringLiteral("voice-list-kicker"), .role = QStringLiteral("text")});
        column->addWidget(kicker);
        column->addSpacing(15);
        auto* title
            = new ui::TextView(texts->voiceSelectionTitle(slot), ui::inSerif(this, TextStyles::stepTitle()), head);
        title->setOptions({.alignment = Qt::AlignHCenter});
        ui::markElement(title, {.id = QStringLiteral("voice-list-heading"), .role = QStringLiteral("text")});
        column->addWidget(title);
        column->addSpacing(24);
        column->addWidget(
            makeVoicePageNote(QStringLiteral("voice-source-note"), texts->voiceSourceNote(), Qt::AlignHCenter, head));
        // The gap is 8 when the note on the global change follows below, and 20 when the head ends
        // here.
        column->addSpacing(props_.voiceChangeOnly ? 8 : 20);
    } else {
        column->addWidget(
            new VoiceUnavailableIntro(props_.gender, props_.dialect, !props_.fallbackVoices.isEmpty(), head));
    }
    if (props_.voiceChangeOnly) {
        column->addWidget(makeVoicePageNote(QStringLiteral("voice-global-save-note"),
                                            texts->voiceSelectionGlobalNote(slot), Qt::AlignHCenter, head));
        column->addSpacing(12);
    }
    return head;
}

QWidget* VoiceSelectionPanel::buildCatalog(QWidget* parent, bool fillColumn)
{
    // Returns either the lasting list, moved into the new parent, or a new frame with the how-to
    // card. In both cases the shared controller is given the scroll area now on screen, so that
    // jumps and animations move what the user sees.
    if (view_.hasSelectableVoice) {
        list_->setParent(parent);
        list_->show();
        // The how-to card may have had the controller while no voice could be chosen.
        if (scroll_)
            scroll_->attach(list_->scrollArea());
        return list_;
    }
    auto* frame = new VoiceListFrame(parent);
    howToFrame_ = frame;
    // In the right column the frame grows with the space. In one column it takes the list's fixed
    // frame height, so the page keeps its shape whether voices or the card are shown.
    if (fillColumn)
        frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    else
        frame->setFixedSize(builtOneColumn_.listWidth, VoiceCatalogList::fixedFrameSize.height());
    auto* content = new QWidget(frame);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    auto* card = new VoiceDownloadCallout(content);
    column->addWidget(card);
    column->addStretch();
    frame->setScrolledContent(content);
    if (scroll_)
        scroll_->attach(frame->scrollArea());
    card->apply({.expanded = true,
                 .id = QStringLiteral("voice-download-callout"),
                 .openSettings = props_.onOpenSettings,
                 .settingsUnavailable = props_.settingsUnavailable});
    return frame;
}

QWidget* VoiceSelectionPanel::buildTail(QWidget* parent, double hintsWidth)
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    auto* tail = new QWidget(parent);
    auto* column = new QVBoxLayout(tail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new VoiceCatalogGuidanceHints(hintsWidth, 16, false, tail), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    if (view_.basicSelected) {
        auto* consent = new VoiceBasicConsent(tail);
        // The box is as wide as the hints above it, up to its own maximum.
        consent->setFixedWidth(int(std::round(std::min(hintsWidth, double(VoiceBasicConsent::maximumWidth)))));
        consent->apply({.voiceDisplayName = view_.selectedVoice->displayName(),
                        .consentGiven = props_.basicConsentGiven,
                        .onToggle = [this] { toggleConsent(); },
                        .onShowHowTo = [this] { showDownloadHowTo(); }});
        // Centred by stretches: an aligned item would lose its height for its width.
        auto* centred = new QHBoxLayout;
        centred->addStretch();
        centred->addWidget(consent);
        centred->addStretch();
        column->addLayout(centred);
        column->addSpacing(12);
    }
    // Without an error the listen note closes the tail, centred. With one, the message and the
    // retry button come before it, and the note is aligned left like them.
    if (!view_.previewError) {
        column->addWidget(
            makeVoicePageNote(QStringLiteral("voice-listen-note"), texts->voiceListenNote(), Qt::AlignHCenter, tail));
        return tail;
    }
    auto* errorRow = new ui::WrapRow({.between = 12, .betweenRuns = 4}, Qt::AlignLeft, tail);
    ui::TextStyle errorStyle = TextStyles::voiceNote();
    errorStyle.weight = QFont::Bold;
    errorStyle.color = DesignTokens::color(Palette::errorRed);
    auto* error = new ui::TextView(voiceSampleErrorText(*texts, view_), ui::inSans(this, errorStyle), errorRow);
    ui::setKey(error, QStringLiteral("voice-preview-error"));
    ui::markElement(error, {.id = QStringLiteral("voice-sample-error"), .role = QStringLiteral("text")});
    errorRow->add(error);
    auto* retry = new RetryButton(texts->voiceSampleReplayAction(), errorRow);
    ui::setKey(retry, QStringLiteral("retry-voice-preview"));
    ui::markElement(retry, {.id = QStringLiteral("voice-sample-retry"), .role = QStringLiteral("button")});
    // The button carries the label itself and leaves its children out, so a screen reader does not
    // meet the same words again in the text view inside.
    ui::setSemantics(retry,
                     {.identifier = QStringLiteral("voice-sample-retry"),
                      .label = texts->voiceSampleReplayAction(),
                      .role = ui::SemanticsRole::button,
                      .excludeChildren = true});
    errorRow->add(retry);
    column->addWidget(errorRow);
    column->addSpacing(8);
    column->addWidget(
        makeVoicePageNote(QStringLiteral("voice-listen-note"), texts->voiceListenNote(), Qt::AlignLeft, tail));
    return tail;
}

QWidget* VoiceSelectionPanel::buildActions(QWidget* parent, bool wrap)
{
    // Cancel comes before confirm. Confirm is present whenever a voice can be chosen, even while
    // it is disabled; without such a voice it is left out.
    QList<QWidget*> buttons;
    if (view_.hasCancel)
        buttons.append(cancelNode_);
    if (view_.hasSelectableVoice)
        buttons.append(confirm_);
    // The left column may be too narrow for both buttons side by side, so there they wrap. The
    // one-column form keeps them in a plain row.
    if (wrap) {
        auto* actions = new ActionsWrap(parent);
        for (QWidget* button : buttons)
            actions->addButton(button);
        return actions;
    }
    auto* actions = new QWidget(parent);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(buttonSpacing);
    for (QWidget* button : buttons) {
        button->setParent(actions);
        row->addWidget(button);
        button->show();
    }
    return actions;
}

void VoiceSelectionPanel::selectAndPreview(const SystemVoice& voice)
{
    // The choice is reported before the sample starts, and it is reported even when there is no
    // preview session.
    if (props_.onSelect)
        props_.onSelect(voice);
    if (!preview_)
        return;
    // The session and the voice are captured by value, because the task may go on after this call
    // has returned or the panel has gone.
    runDetached([preview = preview_, voice]() -> QCoro::Task<void> { co_await preview->preview(voice); },
                QStringLiteral("voice_panel.preview"));
}

void VoiceSelectionPanel::retryPreview()
{
    // Plays the selected voice once more without calling onSelect, since the selection itself does
    // not change.
    if (view_.selectedVoice && preview_) {
        runDetached([preview = preview_,
                     voice = *view_.selectedVoice]() -> QCoro::Task<void> { co_await preview->preview(voice); },
                    QStringLiteral("voice_panel.retry_preview"));
    }
}

void VoiceSelectionPanel::confirm()
{
    // The sample is stopped, and the stop awaited, before onConfirm runs, so it does not play on
    // into what follows. The task works on copies of the session and the callback and touches no
    // member, so it can finish even if the panel is destroyed meanwhile.
    runDetached(
        [preview = preview_, onConfirm = props_.onConfirm]() -> QCoro::Task<void> {
            if (preview)
                co_await preview->stopAndClear();
            if (onConfirm)
                co_await onConfirm();
        },
        QStringLiteral("voice_panel.confirm"));
}

void VoiceSelectionPanel::cancel()
{
    // Stops the sample first, as confirm() does, again using copies only. onCancel is a plain
    // call, so there is nothing to await after it.
    runDetached(
        [preview = preview_, onCancel = props_.onCancel]() -> QCoro::Task<void> {
            if (preview)
                co_await preview->stopAndClear();
            if (onCancel)
                onCancel();
        },
        QStringLiteral("voice_panel.cancel"));
}

// The flag is not changed here. The owner has to send new props, and refresh() then updates the
// box.
void VoiceSelectionPanel::toggleConsent()
{
    // The box sends the negation of what it shows.
    if (props_.onBasicConsentChanged)
        props_.onBasicConsentChanged(!props_.basicConsentGiven);
}

void VoiceSelectionPanel::toggleDownload()
{
    // Inverts what is shown now, not the stored override, which may be unset. A card that is open
    // by default therefore closes on the first press.
    downloadOverride_ = !view_.downloadExpanded;
    refresh();
}

void VoiceSelectionPanel::showDownloadHowTo()
{
    // The card is opened and refreshed before the scroll starts, so that a rebuild on the way has
    // already attached its scroll area. Setting true rather than toggling keeps an open card open,
    // and the view still moves to the top.
    downloadOverride_ = true;
    refresh();
    if (scroll_ && scroll_->hasClient())
        scroll_->animateTo(0, howToScrollDuration);
}

} // namespace kelmora
