/*
 * Answers the calls of the ui_language channel. The constructor installs one handler that picks a
 * branch by method name: the system list is answered on the spot, while reading and saving the
 * application's own list wait on the defaults store and run as detached coroutines. Those
 * coroutines take the shared defaults and the reply by value, so a waiting one does not reach back
 * into the bridge.
 */
#include "host/ui_language/ui_language_bridge.h"

#include "base/detached_task.h"
#include "base/errors.h"

namespace kelmora::host {

namespace {

engine::ChannelValue toChannelList(const QStringList& languages)
{
    engine::ChannelList list;
    for (const QString& language : languages)
        list.append(language);
    return list;
}

// The application's own list when it saved one, else the system-wide list. An own list that
// cannot be read counts as none, as a damaged settings file does.
QCoro::Task<> answerPreferredLanguages(std::shared_ptr<platform::UserDefaults> defaults, engine::MethodReply reply)
{
    std::optional<QStringList> own;
    try {
        own = co_await defaults->applicationLanguages();
    } catch (...) {
        qWarning("The saved application languages could not be read: %s", qUtf8Printable(describeCurrentException()));
    }
    // An empty optional covers both a list that was not saved and one whose read threw. The test
    // is on the optional, not on the length, so a saved list with no entries is answered as it is.
    reply.success(toChannelList(own ? *own : defaults->systemLanguages()));
}

QCoro::Task<> savePreferredLanguage(std::shared_ptr<platform::UserDefaults> defaults, QString tag,
                                    engine::MethodReply reply)
{
    QStringList languages{tag};
    try {
        co_await defaults->saveApplicationLanguages(std::move(languages));
    } catch (...) {
        reply.error(UiLanguageBridge::saveFailedCode);
        // Without this return a failed save would be answered a second time, as a success.
        co_return;
    }
    reply.success();
}

// The non-empty text under "tag" of a map, or none.
std::optional<QString> tagOf(const engine::ChannelValue& arguments)
{
    if (!arguments.isMap())
        return std::nullopt;
    const engine::ChannelValue tag = arguments.value(QStringLiteral("tag"));
    // A map such as {"tag": 5} or {"tag": ""} gives none, which the handler turns into
    // invalidLanguageCode before a save is started.
    if (!tag.isString() || tag.toString().isEmpty())
        return std::nullopt;
    return tag.toString();
}

} // namespace

UiLanguageBridge::UiLanguageBridge(engine::Messenger& messenger, std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults))
    , channel_(messenger, channelName)
{
    channel_.setHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
        if (call.method == channels::ui_language::systemLanguages) {
            reply.success(toChannelList(defaults_->systemLanguages()));
        } else if (call.method == channels::ui_language::preferredLanguages) {
            runDetached(answerPreferredLanguages(defaults_, std::move(reply)),
                        QStringLiteral("ui_language_bridge.preferredLanguages"));
        } else if (call.method == channels::ui_language::savePreferredLanguage) {
            if (const std::optional<QString> tag = tagOf(call.arguments))
                runDetached(savePreferredLanguage(defaults_, *tag, std::move(reply)),
                            QStringLiteral("ui_language_bridge.savePreferredLanguage"));
            else
                reply.error(invalidLanguageCode);
        } else {
            reply.notImplemented();
        }
    });
}

} // namespace kelmora::host
