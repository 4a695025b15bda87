#include "app/entry.h"

#include "app/components/foundation/bundled_fonts.h"
#include "app/components/foundation/kelmora_accessible.h"
#include "base/detached_task.h"
#include "engine/channel_names.h"
#include "engine/method_channel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kelmora {

namespace {

// The first thing start-up asks the host: how it shows the window ("fixed" or "fill").
QCoro::Task<> askWindowPresentationMode(engine::Messenger& messenger)
{
    const engine::MethodChannel diagnostics(messenger, channels::diagnostics::channel);
    try {
        co_await diagnostics.invoke(channels::diagnostics::windowPresentationMode);
    } catch (const Error&) {
        // Any failure means the ordinary window.
    }
}

} // namespace

void startApp(engine::Messenger& messenger, QWidget& view)
{
    ui::registerBundledFonts();
    ui::installKelmoraAccessibility();
    auto* layout = new QVBoxLayout(&view);
    auto* placeholder = new QLabel(QStringLiteral("Kelmora"), &view);
    placeholder->setObjectName(QStringLiteral("application-placeholder"));
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
    runDetached(askWindowPresentationMode(messenger), QStringLiteral("entry.windowPresentationMode"));
}

} // namespace kelmora
