#pragma once

#include "app/core/model/system_voice.h"
#include "app/screens/setup/voice_selection/voice_option.h"
#include "app/speech/voices/known_better_voices.h"

#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace kelmora {

namespace ui {
class LazyColumn;
} // namespace ui
class VoiceCatalogGuidanceHints;
class VoiceDownloadCallout;
class VoiceDownloadSection;
class VoiceListFrame;
class VoiceScrollController;

// One row widget per built voice row, kept by the page hosting the voice panel so that a row
// survives rebuilds and list changes and the page can find where a row is. A row is built when it
// comes near the list's view, and the selected voice's row always, so the page can bring it in.
// Never cleared across voice lists: the list drops the rows it no longer shows, while a row
// missing from the keys would stay shown where it stood.
using VoiceRowKeys = QHash<QString, QPointer<VoiceOption>>;

struct VoiceCatalogListProps {
    TutorVoiceGender gender = TutorVoiceGender::female;
    EnglishDialect dialect = EnglishDialect::us;
    QList<SystemVoice> voices{};
    QList<SystemVoice> fallbackVoices{};
    std::optional<QString> selectedVoiceId{};
    std::optional<QString> previewingVoiceId{};
    std::function<void(const SystemVoice&)> onSelect{};
    std::function<void(const SystemVoice&)> onPreview{};
    bool downloadExpanded = false;
    // None: the list opens and closes the how-to card itself.
    std::function<void()> onToggleDownload{};
    std::function<void()> onShowDownloadHowTo{};
    std::optional<VoiceDownloadGroup> downloadGroup{};
    std::function<void()> onOpenSettings{};
    // The last press of the how-to card's button found nothing to open.
    bool settingsUnavailable = false;
    QString listId = QStringLiteral("voice-list-scroll");
    bool exposeListId = true;
    QString howToCardId = QStringLiteral("voice-download-callout");
    std::optional<QSizeF> measuredSize{};
    bool hintsUnderList = false;
    // Fills the parent instead of the fixed 560 x 338.
    bool fillColumn = false;
    // The fixed frame's width where a narrow page leaves less than its 560.
    std::optional<int> frameWidth{};
};

// The framed, scrolling list of installed voices grouped by locale, with the download how-to at
// its top and the better voices to download at its bottom. Rows are built as they come near the
// view (until then a row stands as its fixed height, so the list's height and scroll position
// are those of the whole list) and stay built. A refresh that changes only the selection or the
// preview repaints only the rows concerned.
class VoiceCatalogList : public QWidget {
    Q_OBJECT

public:
    VoiceCatalogList(VoiceScrollController* scroll, VoiceRowKeys* rowKeys, QWidget* parent = nullptr);
    void apply(const VoiceCatalogListProps& props);

    QScrollArea* scrollArea() const;
    VoiceDownloadCallout* callout() const noexcept { return callout_; }
    VoiceListFrame* frame() const noexcept { return frame_; }
    // The download expanded state in effect.
    bool downloadExpanded() const;
    // The voices listed, in display order, built or not.
    const QList<SystemVoice>& listedVoices() const noexcept { return displayOrder_; }
    // The props a voice's row has, built or not; none for a voice not listed.
    std::optional<VoiceOptionProps> rowProps(const QString& voiceId) const;

    static constexpr QSize fixedFrameSize{560, 338};

private:
    struct Structure;
    void rebuildContent(const Structure& structure);
    void applyRows();
    void buildSelectedRow();
    VoiceOption* buildRow(qsizetype item);
    VoiceOptionProps propsOfRow(const SystemVoice& voice) const;
    void toggleItself();

    VoiceScrollController* scroll_;
    VoiceRowKeys ownRows_;
    VoiceRowKeys* rows_;
    VoiceCatalogListProps props_;
    std::optional<bool> override_{};
    bool applied_ = false;
    QString structureKey_;
    QSet<QString> duplicates_{};
    QList<SystemVoice> displayOrder_{};
    // Per item of the column: the index of its voice in the display order, or -1.
    QList<qsizetype> itemVoices_{};
    VoiceListFrame* frame_;
    ui::LazyColumn* content_;
    VoiceDownloadCallout* callout_;
    QList<QWidget*> headings_{};
    VoiceDownloadSection* downloadSection_ = nullptr;
    VoiceCatalogGuidanceHints* hints_ = nullptr;
};

} // namespace kelmora
