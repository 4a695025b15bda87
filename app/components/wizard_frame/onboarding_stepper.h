#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class GlyphIcon;
class GoldSurface;

struct OnboardingStepProps {
    // 1 to 6.
    int number = 1;
    QString label{};
    bool current = false;
    bool done = false;
    bool operator==(const OnboardingStepProps&) const = default;
};

// One segment of the stepper, 32 high: the mark (a green check when done, which wins over
// current; the dark numbered disc when current; a muted number otherwise) and the label; the
// current segment sits on a gold pill.
class OnboardingStep : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingStep(const OnboardingStepProps& props, QWidget* parent = nullptr);

    void apply(const OnboardingStepProps& props);
    const OnboardingStepProps& props() const noexcept { return props_; }
    ui::DecoratedBox* mark() const noexcept { return mark_; }
    ui::TextView* label() const noexcept { return label_; }
    // Absent unless done.
    GlyphIcon* check() const noexcept { return check_; }
    // Absent unless current.
    GoldSurface* pill() const noexcept { return pill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int segmentHeight = 32;
    static constexpr int markSize = 20;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    OnboardingStepProps props_;
    GoldSurface* pill_ = nullptr;
    QWidget* row_;
    ui::DecoratedBox* mark_;
    ui::TextView* number_;
    GlyphIcon* check_ = nullptr;
    ui::TextView* label_;
};

struct OnboardingStepperProps {
    int currentStep = 1;
    QSet<int> completedSteps{};
    bool operator==(const OnboardingStepperProps&) const = default;
};

// The six steps of the set-up wizard (variant, microphone, speech recognition, female voice, male
// voice, summary) in a centred wrap on a rounded paper container, only as tall as its content.
class OnboardingStepper : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingStepper(const OnboardingStepperProps& props = {}, QWidget* parent = nullptr);

    void apply(const OnboardingStepperProps& props);
    const QList<OnboardingStep*>& steps() const noexcept { return steps_; }
    ui::DecoratedBox* container() const noexcept { return container_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int stepCount = 6;
    static constexpr int spacing = 4;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshTexts();
    // The container's size for the width, placing the steps when asked.
    QSize layoutFor(int width, bool place) const;

    OnboardingStepperProps props_;
    ui::DecoratedBox* container_;
    QList<OnboardingStep*> steps_;
};

} // namespace kelmora
