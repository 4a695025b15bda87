#pragma once

#include "app/components/foundation/frame_scheduler.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace kelmora {
class LearnerLanguageChoice;
class PortraitLibrary;
} // namespace kelmora

namespace kelmora::ui {

class ShadowImageCache;

enum class ProductWindowMode { fill, fixed };

// What an environment may provide to the widgets below its host.
enum class UiScope { windowMode, surfaceWidth, dailyUsageBlocked, learnerLanguageChoice };

// Values inherited by every widget below its host, as the toolkit's inherited scopes were: each
// value is read from the nearest environment that sets it, with a default when none does. A
// change emits its signal (the surface width never does); readers refresh on it.
class UiEnvironment : public QObject {
    Q_OBJECT

public:
    // A child of `host`.
    explicit UiEnvironment(QWidget* host);
    ~UiEnvironment() override;

    void setWindowMode(ProductWindowMode mode);
    void setSurfaceWidth(double width);
    void setDailyUsageBlocked(bool blocked);
    // Identity decides a change.
    void setLearnerLanguageChoice(LearnerLanguageChoice* choice);

    bool provides(UiScope scope) const;

    // Defaults: fill, 1440, not blocked, no choice.
    static ProductWindowMode windowModeOf(const QWidget* context);
    static double surfaceWidthOf(const QWidget* context);
    static bool dailyUsageBlockedOf(const QWidget* context);
    static LearnerLanguageChoice* learnerLanguageChoiceOf(const QWidget* context);

    // The nearest environment at or above the widget; the one providing a scope, to listen to.
    static UiEnvironment* of(const QWidget* context);
    static UiEnvironment* providerOf(const QWidget* context, UiScope scope);
    // The widget holding the outermost environment at or above the widget (the application's
    // root, under its texts and theme); nullptr when there is none.
    static QWidget* outermostHostOf(QWidget* context);

    // The frames of the outermost environment above this one.
    FrameScheduler& frames();
    // The shadow images of the outermost environment above this one.
    ShadowImageCache& shadowImages();
    // The portraits of the outermost environment above this one; a window given the process's
    // library shares the portraits it warmed up.
    PortraitLibrary& portraits();
    void setPortraits(std::shared_ptr<PortraitLibrary> portraits);

    static constexpr double defaultSurfaceWidth = 1440;

Q_SIGNALS:
    void windowModeChanged();
    void dailyUsageBlockedChanged();
    void learnerLanguageChoiceChanged();

private:
    UiEnvironment* outermost();

    std::optional<ProductWindowMode> windowMode_{};
    std::optional<double> surfaceWidth_{};
    std::optional<bool> dailyUsageBlocked_{};
    bool choiceSet_ = false;
    LearnerLanguageChoice* choice_ = nullptr;
    FrameScheduler* frames_ = nullptr;
    std::unique_ptr<ShadowImageCache> shadowImages_;
    std::shared_ptr<PortraitLibrary> portraits_;
};

} // namespace kelmora::ui
