/*
 * Turns the voice list's props into a scrolling column of headings, voice rows and download parts.
 * apply() groups the voices, sums the grouping up in a string key and rebuilds the column only
 * when that key changes; the rows that exist get fresh props either way. Rows are made on demand:
 * the column calls buildRow() through the builder set in the constructor, and the widgets are kept
 * in a hash that may belong to the caller. displayOrder_ and itemVoices_ tie column items to
 * voices, so both must match the items before a row is built.
 */
#include "app/screens/setup/voice_selection/voice_catalog_list.h"

#include "app/components/foundation/lazy_column.h"
#include "app/components/foundation/text_styles.h"
#include "app/components/foundation/text_view.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/setup/voice_selection/voice_catalog_guidance_hints.h"
#include "app/screens/setup/voice_selection/voice_download_callout.h"
#include "app/screens/setup/voice_selection/voice_download_section.h"
#include "app/screens/setup/voice_selection/voice_list_frame.h"
#include "app/screens/setup/voice_selection/voice_option.h"
#include "app/screens/setup/voice_selection/voice_option_ids.h"
#include "app/screens/setup/voice_selection/voice_scroll_controller.h"
#include "app/speech/voices/voice_display_groups.h"
#include "app/texts/app_localizations.h"
#include "app/texts/voice_group_texts.h"
#include "base/detached_task.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelmora {

namespace {

constexpr int contentPadding = 13;
constexpr int itemGap = 8;

QWidget* makeHeading(const QString& text, QWidget* parent)
{
    return new ui::TextView(text, ui::inSans(parent, TextStyles::voiceCaption()), parent);
}

// Sums the download group up as text for the structure key. A missing group and an empty one both
// give an empty string, as neither gets a section. A row with id "a" whose missing qualities have
// the values 1 and 2 adds "a:12;".
QString downloadGroupKey(const std::optional<VoiceDownloadGroup>& group)
{
    if (!group || group->isEmpty())
        return {};
    QString key;
    auto rowsKey = [&](const QList<VoiceDownloadRow>& rows) {
        for (const VoiceDownloadRow& row : rows) {
            key += row.id() + u':';
            for (VoiceQuality quality : row.missingQualities)
                key += QString::number(int(quality));
            key += u';';
        }
    };
    rowsKey(group->primary);
    for (const VoiceDownloadLocaleGroup& other : group->groups) {
        key += other.first + u'|';
        rowsKey(other.second);
    }
    return key;
}

} // namespace

// The grouping travels with its key, so rebuildContent() can use the groups that apply() has
// already worked out.
struct VoiceCatalogList::Structure {
    VoiceDisplayGroups groups;
    QString primaryHeading;
    QString key;
};

VoiceCatalogList::VoiceCatalogList(VoiceScrollController* scroll, VoiceRowKeys* rowKeys, QWidget* parent)
    : QWidget(parent)
    , scroll_(scroll)
    , rows_(rowKeys ? rowKeys : &ownRows_)
    , frame_(new VoiceListFrame(this))
    , content_(new ui::LazyColumn(QMargins(contentPadding, contentPadding, contentPadding, contentPadding), frame_))
    , callout_(new VoiceDownloadCallout(content_))
{
    // The builder copies the item, so its gaps and height stay, and fills in just the widget.
    content_->setBuilder([this](qsizetype item) {
        ui::LazyColumn::Item built = content_->items()[item];
        built.widget = buildRow(item);
        return built;
    });
    frame_->setScrolledContent(content_);
    if (scroll_)
        scroll_->attach(frame_->scrollArea());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame_);
}

QScrollArea* VoiceCatalogList::scrollArea() const
{
    return frame_->scrollArea();
}

bool VoiceCatalogList::downloadExpanded() const
{
    // The caller's value counts when the caller handles the toggle, or when nobody has toggled the
    // list itself. Otherwise the list's own override decides.
    if (props_.onToggleDownload || !override_)
        return props_.downloadExpanded;
    return *override_;
}

void VoiceCatalogList::apply(const VoiceCatalogListProps& props)
{
    // Must run before props_ is overwritten. A changed value from the caller ends the list's own
    // override, while an equal one keeps it: a card opened here with the prop at false stays open
    // through refreshes that still say false. The first call has no earlier props to compare with.
    if (applied_ && props.downloadExpanded != props_.downloadExpanded)
        override_.reset();
    // Also compared with the old props. The frame's size, marks and hints are redone only when one
    // of these inputs changes.
    const bool frameChanged = !applied_ || props.fillColumn != props_.fillColumn || props.listId != props_.listId
        || props.exposeListId != props_.exposeListId || props.hintsUnderList != props_.hintsUnderList
        || props.frameWidth != props_.frameWidth;
    props_ = props;
    applied_ = true;

    if (frameChanged) {
        if (props.fillColumn) {
            // setFixedSize() in the other branch sets both the minimum and the maximum, so both
            // have to be lifted before the frame can grow again.
            frame_->setMinimumSize(0, 0);
            frame_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else {
            frame_->setFixedSize(props.frameWidth.value_or(fixedFrameSize.width()), fixedFrameSize.height());
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        // The marks and key of the previous listId go first; otherwise the frame would carry the
        // old ones beside the new.
        qDeleteAll(ui::elementTagsOf(frame_));
        delete ui::keyTagOf(frame_);
        if (props.listId == QStringLiteral("voice-list-scroll"))
            ui::setKey(frame_, props.listId);
        ui::markElement(frame_,
                        {.id = props.listId,
                         .role = QStringLiteral("list"),
                         .exposeSemanticsIdentifier = props.exposeListId,
                         .explicitSemanticChildren = true});
        delete hints_;
        hints_ = nullptr;
        if (props.hintsUnderList) {
            hints_ = new VoiceCatalogGuidanceHints(props.frameWidth.value_or(fixedFrameSize.width()), 16, true, this);
            layout()->addWidget(hints_);
        }
    }

    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    Structure structure;
    structure.groups = groupVoicesForDisplay(props.dialect, props.voices, props.fallbackVoices);
    const QList<SystemVoice> ordered = structure.groups.inDisplayOrder();
    // The dialect's own heading is used when it has voices, and also when there are no fallback
    // voices at all. Only a list made up of fallback voices gets the general heading.
    structure.primaryHeading = !structure.groups.primary.isEmpty() || props.fallbackVoices.isEmpty()
        ? voiceGroupHeadingText(*texts, dialectLocale(props.dialect))
        : texts->voiceGroupHeadingAvailable();
    // The key holds headings, voice ids in order and the download rows, but neither selection nor
    // preview, so a change of those two does not rebuild the column. Heading "H" with voices a and
    // b and nothing else gives "H#", each id ended by a newline, then "@".
    structure.key = structure.primaryHeading + u'#';
    for (const SystemVoice& voice : structure.groups.primary)
        structure.key += voice.id + u'\n';
    for (const VoiceLocaleGroup& group : structure.groups.groups) {
        structure.key += u'|' + group.first + u'#';
        for (const SystemVoice& voice : group.second)
            structure.key += voice.id + u'\n';
    }
    structure.key += u'@' + downloadGroupKey(props.downloadGroup);
    // Set before any rebuild: rebuildContent() drops rows by displayOrder_, and the props of a row
    // need duplicates_ for its option id.
    duplicates_ = duplicateVoiceDisplayNames(ordered);
    displayOrder_ = ordered;

    // The callout is always handed a toggle here, so its open state is held by this list or its
    // caller, not by the callout.
    callout_->apply(
        {.expanded = downloadExpanded(),
         .id = props.howToCardId,
         .toggle = props.onToggleDownload ? props.onToggleDownload : std::function<void()>([this] { toggleItself(); }),
         .openSettings = downloadExpanded() ? props.onOpenSettings : std::function<void()>(),
         .settingsUnavailable = props.settingsUnavailable,
         .measuredSize = props.measuredSize});
    if (structure.key != structureKey_)
        rebuildContent(structure);
    // Needed after a rebuild too, because rows taken over from the old column still show their
    // earlier props. It must come second, as it relies on itemVoices_ matching the new display
    // order.
    applyRows();
    // A section that outlived this call may still hold the previous callback, since callbacks are
    // not part of the key.
    if (downloadSection_)
        downloadSection_->setShowHowTo(props.onShowDownloadHowTo);
}

void VoiceCatalogList::toggleItself()
{
    // apply() sees an unchanged downloadExpanded, so the override set here survives the call. The
    // props are passed as a copy because apply() assigns to props_.
    override_ = !downloadExpanded();
    apply(VoiceCatalogListProps(props_));
}

void VoiceCatalogList::rebuildContent(const Structure& structure)
{
    structureKey_ = structure.key;
    // Later: a press inside the old content may have led here.
    for (QWidget* gone : std::as_const(headings_)) {
        // Deletion waits for the event loop, so the widget is hidden now and does not show among
        // the new items.
        gone->hide();
        gone->deleteLater();
    }
    headings_.clear();
    if (downloadSection_) {
        downloadSection_->hide();
        downloadSection_->deleteLater();
        downloadSection_ = nullptr;
    }

    QList<ui::LazyColumn::Item> items;
    itemVoices_.clear();
    // Rows have a fixed height: an unbuilt row takes its exact place.
    auto add = [&](QWidget* widget, qsizetype voiceIndex) {
        items.append({.widget = widget,
                      .gapAbove = items.isEmpty() ? 0 : itemGap,
                      .estimatedHeight = voiceIndex >= 0 ? VoiceOption::rowHeight : 0});
        // Appended in step with items, so both lists share one index. A callout, a heading, two
        // voices, another heading and one voice give -1, -1, 0, 1, -1, 2.
        itemVoices_.append(voiceIndex);
    };
    qsizetype voiceIndex = 0;
    auto addRows = [&](const QList<SystemVoice>& voices) {
        for (const SystemVoice& voice : voices) {
            const QPointer<VoiceOption> row = rows_->value(voice.id);
            // A row already built in this column is reused. Any other voice gets a null widget,
            // which the builder fills later. voiceIndex counts on across groups, so the groups
            // must be walked in the order of inDisplayOrder().
            add(row && row->parent() == content_ ? row.data() : nullptr, voiceIndex++);
        }
    };

    add(callout_, -1);
    QWidget* primary = makeHeading(structure.primaryHeading, content_);
    ui::markElement(primary, {.id = QStringLiteral("voice-group-heading-variant"), .role = QStringLiteral("text")});
    headings_.append(primary);
    add(primary, -1);
    addRows(structure.groups.primary);
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    for (const VoiceLocaleGroup& group : structure.groups.groups) {
        QWidget* heading = makeHeading(voiceGroupHeadingText(*texts, group.first), content_);
        headings_.append(heading);
        add(heading, -1);
        addRows(group.second);
    }
    // The callout and the first heading are always in the list by now, so last() has an item to
    // look at even when there are no voices.
    if (props_.downloadGroup && !props_.downloadGroup->isEmpty()) {
        downloadSection_ = new VoiceDownloadSection(*props_.downloadGroup, props_.onShowDownloadHowTo, content_);
        add(downloadSection_, -1);
    } else if (itemVoices_.last() >= 0) {
        // Every row is followed by its gap, the one that ends the list too.
        items.last().gapBelow = itemGap;
    }

    QSet<QString> listedIds;
    for (const SystemVoice& voice : std::as_const(displayOrder_))
        listedIds.insert(voice.id);
    // Rows of voices no longer listed are hidden and deleted. A row that sits in another column
    // only loses its key here, as that column owns it. erase() returns the next entry, so the
    // iterator moves on just in the other branch.
    for (auto it = rows_->begin(); it != rows_->end();) {
        if (!listedIds.contains(it.key()) || !it.value() || it.value()->parent() != content_) {
            if (it.value() && it.value()->parent() == content_) {
                it.value()->hide();
                it.value()->deleteLater();
            }
            it = rows_->erase(it);
        } else {
            ++it;
        }
    }
    content_->setItems(items);
}

// The item must stand for a voice: for the callout or a heading itemVoices_ holds -1, which is no
// index into displayOrder_.
VoiceOption* VoiceCatalogList::buildRow(qsizetype item)
{
    const SystemVoice& voice = displayOrder_[itemVoices_[item]];
    // The lookup adds an empty entry for a new id, and the reference lets the new row be stored
    // straight into the hash.
    QPointer<VoiceOption>& row = (*rows_)[voice.id];
    if (!row || row->parent() != content_) {
        // A row kept under this id but living in another column is deleted, as one id maps to one
        // widget.
        delete row.data();
        row = new VoiceOption(content_);
    }
    row->apply(propsOfRow(voice));
    return row;
}

// Makes the selected voice's row at once instead of waiting for it to come near the view. With no
// selection, or a row already there, nothing happens; an id that is not listed matches no item.
void VoiceCatalogList::buildSelectedRow()
{
    if (!props_.selectedVoiceId || rows_->value(*props_.selectedVoiceId))
        return;
    QList<ui::LazyColumn::Item> items = content_->items();
    for (qsizetype item = 0; item < items.size(); ++item) {
        if (itemVoices_[item] >= 0 && displayOrder_[itemVoices_[item]].id == *props_.selectedVoiceId) {
            items[item].widget = buildRow(item);
            // The column works on its own item list, so the changed copy has to be handed back for
            // the row to be placed.
            content_->setItems(items);
            return;
        }
    }
}

std::optional<VoiceOptionProps> VoiceCatalogList::rowProps(const QString& voiceId) const
{
    for (const SystemVoice& voice : displayOrder_) {
        if (voice.id == voiceId)
            return propsOfRow(voice);
    }
    return std::nullopt;
}

VoiceOptionProps VoiceCatalogList::propsOfRow(const SystemVoice& voice) const
{
    const std::shared_ptr<const AppLocalizations> texts = AppLocalizations::of(this);
    // Local copies, so the lambdas below hold the callback and the voice themselves and do not
    // depend on props_, which the next apply() replaces.
    const std::function<void(const SystemVoice&)> select = props_.onSelect;
    const std::function<void(const SystemVoice&)> preview = props_.onPreview;
    // An unset callback is passed on as an empty function rather than wrapped, because calling a
    // wrapped empty std::function would throw. An unset selected or previewing id equals no voice
    // id, so both flags are then false.
    return {.voice = voice,
            .selected = props_.selectedVoiceId == voice.id,
            .previewing = props_.previewingVoiceId == voice.id,
            .optionId = voiceRowOptionId(props_.dialect, props_.gender, voice, duplicates_),
            .onSelect = select ? std::function<void()>([select, voice] { select(voice); }) : std::function<void()>(),
            .onPreview
            = preview ? std::function<void()>([preview, voice] { preview(voice); }) : std::function<void()>(),
            .listenLabel = texts->commonListen(),
            .startingLabel = texts->voicePreviewStartingLabel()};
}

void VoiceCatalogList::applyRows()
{
    for (const SystemVoice& voice : std::as_const(displayOrder_)) {
        // A row not built yet gives null and is skipped; it receives its props in buildRow().
        if (VoiceOption* row = rows_->value(voice.id))
            row->apply(propsOfRow(voice));
    }
    buildSelectedRow();
}

} // namespace kelmora
