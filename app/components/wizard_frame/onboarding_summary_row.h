#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace kelmora {

struct OnboardingSummaryRowProps {
    QString rowId{};
    QString title{};
    QString detail{};
    // Shown as a compact badge after the detail.
    std::optional<VoiceQuality> quality{};
};

// One ready item of the wizard's summary: an ink check mark, the title and the detail on one
// line each (scaled down to fit, never cut), and the voice quality when there is one.
class OnboardingSummaryRow : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingSummaryRow(const OnboardingSummaryRowProps& props, QWidget* parent = nullptr);

    static constexpr double titleLineHeight = 18.9;
    static constexpr double detailLineHeight = 16.8;
    static constexpr double detailLineHeightWithQuality = 20.5;
};

} // namespace kelmora
