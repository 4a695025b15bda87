#pragma once

#include "app/core/model/domain_enumerations.h"
#include "app/core/model/system_voice.h"

#include <QWidget>

#include <functional>

namespace kelmora {

struct OnboardingSummaryBodyProps {
    EnglishDialect dialect = EnglishDialect::us;
    SystemVoice femaleVoice{};
    SystemVoice maleVoice{};
    std::function<void()> finish{};
};

// The wizard's last page: the dialect's title, the four ready items and "Start the conversation".
class OnboardingSummaryBody : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingSummaryBody(const OnboardingSummaryBodyProps& props, QWidget* parent);

    static constexpr int rowsWidth = 480;
};

} // namespace kelmora
