/*
 * Filters Qt's message stream: one exact warning text gives way to a single notice at info level,
 * and everything else goes unchanged to the handler saved at installation.
 */
#include "host/application/missing_sound_server_notice.h"

#include <QtGlobal>

#include <atomic>

namespace kelmora::host {

namespace {

QtMessageHandler previousHandler = nullptr;
std::atomic<bool> noticeGiven = false;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == u"PulseAudioService: pa_context_connect() failed") {
        // exchange returns the old value, so even with several threads exactly one sees false and
        // speaks.
        if (!noticeGiven.exchange(true))
            previousHandler(QtInfoMsg, context, missingSoundServerNotice);
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

void installMissingSoundServerNotice()
{
    previousHandler = qInstallMessageHandler(&handleMessage);
}

} // namespace kelmora::host
