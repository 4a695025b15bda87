#pragma once

#include "app/screens/setup/voice_selection/voice_catalog_list.h"
#include "app/screens/setup/voice_selection/voice_one_column_geometry.h"
#include "app/screens/setup/voice_selection/voice_selection_panel_props.h"
#include "app/screens/setup/voice_selection/voice_two_column_geometry.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace kelmora {

class ActionButton;
class VoicePreviewSession;
class VoiceScrollController;

// The voice page of one role (a dialect's female or male voice), in the onboarding wizard and
// the stand-alone voice change. The host page keeps the preview session, the scroll controller
// and the row keys, and passes the rest as props (`apply`); the panel reports every decision
// through the props' actions and keeps only whether the download how-to is open.
//
// A row tap or its listen control selects the voice (`onSelect`) and plays its sample; confirm
// and cancel first stop the sample; leaving the page stops it too. From 1280 wide the page has two
// columns (`VoiceTwoColumnGeometry`), below one. Failing actions are journalled, never thrown
// into Qt.
class VoiceSelectionPanel : public QWidget {
    Q_OBJECT

public:
    VoiceSelectionPanel(std::shared_ptr<VoicePreviewSession> preview, VoiceScrollController* scroll,
                        VoiceRowKeys* rowKeys, QWidget* parent = nullptr);
    ~VoiceSelectionPanel() override;

    void apply(const VoiceSelectionPanelProps& props);

    const VoiceSelectionPanelView& view() const noexcept { return view_; }
    bool twoColumns() const noexcept { return twoColumns_; }
    VoiceCatalogList* catalogList() const noexcept { return list_; }
    ActionButton* confirmButton() const noexcept { return confirm_; }

    // What the panel's actions do; public for the host page's own controls and for tests.
    void selectAndPreview(const SystemVoice& voice);
    void confirm();
    void cancel();
    void toggleConsent();
    void toggleDownload();
    void showDownloadHowTo();

    static constexpr std::chrono::milliseconds howToScrollDuration{180};

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VoicePreviewReading previewReading() const;
    void scheduleRefresh();
    void refresh();
    QString layoutKey() const;
    void rebuildBody();
    QWidget* buildHead(QWidget* parent);
    QWidget* buildTail(QWidget* parent, double hintsWidth);
    QWidget* buildActions(QWidget* parent, bool wrap);
    QWidget* buildCatalog(QWidget* parent, bool fillColumn);
    void applyCatalog(bool fillColumn);
    void applyActions();
    void retryPreview();

    std::shared_ptr<VoicePreviewSession> preview_;
    QPointer<VoiceScrollController> scroll_;
    VoiceRowKeys* rowKeys_;
    VoiceSelectionPanelProps props_;
    VoiceSelectionPanelView view_;
    std::optional<bool> downloadOverride_{};
    bool applied_ = false;
    bool twoColumns_ = false;
    QString layoutKey_;
    VoiceTwoColumnGeometry builtGeometry_{};
    VoiceOneColumnGeometry builtOneColumn_{};
    QWidget* body_ = nullptr;
    VoiceCatalogList* list_;
    QWidget* howToFrame_ = nullptr;
    ActionButton* confirm_;
    ActionButton* cancel_;
    QWidget* cancelNode_;
    QMetaObject::Connection previewConnection_;
};

} // namespace kelmora
