/*
 * Lets widgets inherit values from an ancestor by walking up the parent chain, with no
 * registration. Scoped values such as the window mode come from the nearest environment that has
 * set them, so an inner one can override a single value and leave the rest to those outside.
 * Shared resources work the other way: frames, shadow images and portraits are created on first
 * use in the outermost environment, so all environments below it use the same ones. Each lookup
 * walks the tree again, so moving a widget to another parent takes effect at the next call.
 */
#include "app/components/foundation/ui_environment.h"

#include "app/components/foundation/shadow_image_cache.h"
#include "app/components/tutor_identity/portrait_library.h"

#include <QWidget>

namespace kelmora::ui {

namespace {

UiEnvironment* environmentOn(const QWidget* widget)
{
    // The search stops at direct children; a deeper one would find environments hosted by widgets
    // below and apply their values too high up.
    return widget->findChild<UiEnvironment*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

UiEnvironment::UiEnvironment(QWidget* host)
    : QObject(host)
{
}

void UiEnvironment::setWindowMode(ProductWindowMode mode)
{
    // An unset value equals no mode, so the first call emits even when it sets the default, fill.
    if (windowMode_ == mode)
        return;
    windowMode_ = mode;
    Q_EMIT windowModeChanged();
}

void UiEnvironment::setSurfaceWidth(double width)
{
    surfaceWidth_ = width;
}

void UiEnvironment::setDailyUsageBlocked(bool blocked)
{
    if (dailyUsageBlocked_ == blocked)
        return;
    dailyUsageBlocked_ = blocked;
    Q_EMIT dailyUsageBlockedChanged();
}

void UiEnvironment::setLearnerLanguageChoice(LearnerLanguageChoice* choice)
{
    // choiceSet_ tells "set to null" from "never set": an explicit null still counts as provided
    // and hides a choice further out.
    if (choiceSet_ && choice_ == choice)
        return;
    choiceSet_ = true;
    choice_ = choice;
    Q_EMIT learnerLanguageChoiceChanged();
}

bool UiEnvironment::provides(UiScope scope) const
{
    switch (scope) {
    case UiScope::windowMode:
        return windowMode_.has_value();
    case UiScope::surfaceWidth:
        return surfaceWidth_.has_value();
    case UiScope::dailyUsageBlocked:
        return dailyUsageBlocked_.has_value();
    case UiScope::learnerLanguageChoice:
        return choiceSet_;
    }
    return false;
}

UiEnvironment* UiEnvironment::of(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (UiEnvironment* environment = environmentOn(widget))
            return environment;
    }
    return nullptr;
}

UiEnvironment* UiEnvironment::providerOf(const QWidget* context, UiScope scope)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        // An environment lacking this scope is passed over: if the inner one sets only the width,
        // the window mode comes from the next one out.
        if (UiEnvironment* environment = environmentOn(widget); environment && environment->provides(scope))
            return environment;
    }
    return nullptr;
}

QWidget* UiEnvironment::outermostHostOf(QWidget* context)
{
    QWidget* host = nullptr;
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (environmentOn(widget))
            host = widget;
    }
    return host;
}

ProductWindowMode UiEnvironment::windowModeOf(const QWidget* context)
{
    const UiEnvironment* provider = providerOf(context, UiScope::windowMode);
    // Dereferencing is valid because providerOf() returns only environments whose value is set.
    return provider ? *provider->windowMode_ : ProductWindowMode::fill;
}

double UiEnvironment::surfaceWidthOf(const QWidget* context)
{
    const UiEnvironment* provider = providerOf(context, UiScope::surfaceWidth);
    return provider ? *provider->surfaceWidth_ : defaultSurfaceWidth;
}

bool UiEnvironment::dailyUsageBlockedOf(const QWidget* context)
{
    const UiEnvironment* provider = providerOf(context, UiScope::dailyUsageBlocked);
    return provider && *provider->dailyUsageBlocked_;
}

LearnerLanguageChoice* UiEnvironment::learnerLanguageChoiceOf(const QWidget* context)
{
    const UiEnvironment* provider = providerOf(context, UiScope::learnerLanguageChoice);
    // Null can mean no provider or a provider set to null; providerOf() tells them apart.
    return provider ? provider->choice_ : nullptr;
}

UiEnvironment* UiEnvironment::outermost()
{
    // Starting from itself gives a lone environment its own resources.
    UiEnvironment* outermost = this;
    for (const QWidget* widget = qobject_cast<QWidget*>(parent()); widget; widget = widget->parentWidget()) {
        if (UiEnvironment* environment = environmentOn(widget))
            outermost = environment;
    }
    return outermost;
}

FrameScheduler& UiEnvironment::frames()
{
    UiEnvironment* outermost = this->outermost();
    if (!outermost->frames_)
        outermost->frames_ = new FrameScheduler(outermost);
    return *outermost->frames_;
}

// Defined here because deleting through unique_ptr needs the full ShadowImageCache type, which the
// header only declares.
UiEnvironment::~UiEnvironment() = default;

ShadowImageCache& UiEnvironment::shadowImages()
{
    UiEnvironment* outermost = this->outermost();
    if (!outermost->shadowImages_)
        outermost->shadowImages_ = std::make_unique<ShadowImageCache>();
    return *outermost->shadowImages_;
}

PortraitLibrary& UiEnvironment::portraits()
{
    UiEnvironment* outermost = this->outermost();
    if (!outermost->portraits_)
        outermost->portraits_ = std::make_shared<PortraitLibrary>();
    return *outermost->portraits_;
}

void UiEnvironment::setPortraits(std::shared_ptr<PortraitLibrary> portraits)
{
    // Replacing the library gives up this environment's share of the old one, so do not hold
    // references from portraits() across this call. After a null, portraits() creates a new
    // library.
    outermost()->portraits_ = std::move(portraits);
}

} // namespace kelmora::ui
