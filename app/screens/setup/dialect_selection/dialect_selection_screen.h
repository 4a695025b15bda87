/*
 * Declares the dialect step's screen and the callbacks through which it reports a choice or a step
 * back.
 */
#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

#include <functional>

namespace kelmora {

class ConfigurationStepFrame;
class EntryProductArea;
class OnboardingStepper;
class ActionButton;

struct DialectSelectionProps {
    // May be empty; a press then does nothing.
    std::function<void(EnglishDialect)> onSelect{};
    std::function<void()> onBack{};
};

// The first wizard step: American or British English, after the tutor is chosen.
class DialectSelectionScreen : public QWidget {
    Q_OBJECT

public:
    explicit DialectSelectionScreen(const DialectSelectionProps& props, QWidget* parent = nullptr);

    EntryProductArea* area() const noexcept { return area_; }
    OnboardingStepper* stepper() const noexcept { return stepper_; }
    ConfigurationStepFrame* frame() const noexcept { return frame_; }
    QList<ActionButton*> choices() const { return choices_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshTexts();

    // Copied at construction and never replaced, so other callbacks need a new screen.
    DialectSelectionProps props_;
    EntryProductArea* area_;
    OnboardingStepper* stepper_ = nullptr;
    ConfigurationStepFrame* frame_ = nullptr;
    // In the order of dialectSelectionChoices. The buttons belong to their Qt parent; the list
    // only points to them.
    QList<ActionButton*> choices_;
};

} // namespace kelmora
