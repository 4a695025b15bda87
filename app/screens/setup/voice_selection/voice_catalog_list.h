#pragma once

#include "app/core/model/system_voice.h"
#include "app/speech/voices/known_better_voices.h"

#include <QHash>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace kelmora {

class VoiceCatalogGuidanceHints;
class VoiceDownloadCallout;
class VoiceDownloadSection;
class VoiceListFrame;
class VoiceOption;
class VoiceScrollController;

// One row widget per voice id, kept by the page hosting the voice panel so that a row survives
// rebuilds and list changes and the page can find where a row is.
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
    QString listId = QStringLiteral("voice-list-scroll");
    bool exposeListId = true;
    QString howToCardId = QStringLiteral("voice-download-callout");
    std::optional<QSizeF> measuredSize{};
    bool hintsUnderList = false;
    // Fills the parent instead of the fixed 560 x 338.
    bool fillColumn = false;
};

// The framed, scrolling list of installed voices grouped by locale, with the download how-to at
// its top and the better voices to download at its bottom. A refresh that changes only the
// selection or the preview repaints only the rows concerned.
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

    static constexpr QSize fixedFrameSize{560, 338};

private:
    struct Structure;
    void rebuildContent(const Structure& structure);
    void applyRows();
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
    VoiceListFrame* frame_;
    QWidget* content_;
    QVBoxLayout* column_;
    VoiceDownloadCallout* callout_;
    QList<QWidget*> headings_{};
    VoiceDownloadSection* downloadSection_ = nullptr;
    VoiceCatalogGuidanceHints* hints_ = nullptr;
};

} // namespace kelmora
