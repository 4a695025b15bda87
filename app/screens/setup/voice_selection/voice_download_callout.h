#pragma once

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace kelmora {

namespace ui {
class TextView;
}
class ActionButton;
class VoicePressArea;

// The plus of the card's badge and the chevron of its header, stroked in ink on a 24-unit box.
class VoiceGlyph : public QWidget {
    Q_OBJECT

public:
    VoiceGlyph(bool plus, int size, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool expanded() const noexcept { return expanded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool plus_;
    bool expanded_ = false;
};

struct VoiceDownloadCalloutProps {
    bool expanded = false;
    QString id = QStringLiteral("voice-download-callout");
    // The header's action; none: the card opens and closes itself.
    std::function<void()> toggle{};
    // The "Open software manager" button; none: no button.
    std::function<void()> openSettings{};
    // The last press found no software manager: a note under the button says so.
    bool settingsUnavailable = false;
    std::optional<QSizeF> measuredSize{};
};

// The how-to card for better voices: collapsed, one line inviting to download; expanded, four
// numbered steps (two with pictures), how the software manager shows the qualities, its button
// and, when nothing could be opened, a note saying so. A changed expanded input discards the
// card's own choice.
class VoiceDownloadCallout : public QWidget {
    Q_OBJECT

public:
    explicit VoiceDownloadCallout(QWidget* parent = nullptr);
    void apply(const VoiceDownloadCalloutProps& props);

    bool isExpanded() const;
    VoicePressArea* header() const noexcept { return header_; }
    ui::TextView* title() const noexcept { return title_; }
    // The settings button while shown, else nullptr.
    ActionButton* settingsButton() const noexcept { return settings_; }
    // The note that nothing could be opened while shown, else nullptr.
    ui::TextView* settingsUnavailableNote() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void toggleItself();
    void buildSteps();

    VoiceDownloadCalloutProps props_;
    bool applied_ = false;
    std::optional<bool> override_{};
    VoicePressArea* header_;
    VoiceGlyph* chevron_;
    ui::TextView* title_;
    ui::TextView* hint_;
    QWidget* steps_ = nullptr;
    ActionButton* settings_ = nullptr;
    ui::TextView* unavailable_ = nullptr;
    QVBoxLayout* column_;
};

} // namespace kelmora
