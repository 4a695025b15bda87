#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}
class AppLocalizations;

// "Premium", "Enhanced" or "Basic" in the UI language.
QString localizedVoiceQualityName(const AppLocalizations& texts, VoiceQuality quality);

struct VoiceQualityBadgeProps {
    VoiceQuality quality = VoiceQuality::basic;
    QString elementId{};
    QString semanticsId{};
    // Exactly 20.5 high, 9 at the sides.
    bool compact = false;
};

// The pill naming a voice's quality beside its name.
class VoiceQualityBadge : public QWidget {
    Q_OBJECT

public:
    explicit VoiceQualityBadge(const VoiceQualityBadgeProps& props, QWidget* parent = nullptr);
    void apply(const VoiceQualityBadgeProps& props);
    ui::TextView* label() const noexcept { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double compactHeight = 20.5;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    VoiceQualityBadgeProps props_;
    QWidget* surface_ = nullptr;
    ui::TextView* label_;
};

} // namespace kelmora
