/*
 * Runs one POST as a coroutine and turns its outcome into an HttpAnswer or an exception. The
 * reply's signals move a shared ExchangeState from phase to phase, and each phase starts its own
 * detached watcher that aborts the reply if the phase has not changed in time. An oversized body
 * aborts it as well. The coroutine waits for the reply to finish and then reads the state to tell
 * these causes apart.
 */
#include "app/conversation/client/http_post.h"

#include "base/clock.h"
#include "base/detached_task.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace kelmora {

namespace {

using Phase = HttpPhaseTimeout::Phase;

// Shared by the coroutine, the signal handlers and the watchers. A watcher may wake long after the
// exchange has ended, so the state is held by shared_ptr.
struct ExchangeState {
    Phase phase = Phase::request;
    std::optional<Phase> timedOut;
    bool tooLarge = false;
    bool finished = false;
};

// Aborts the reply when it is still in the phase once the time-out has passed.
QCoro::Task<void> abortWhenStuck(Clock& clock, std::chrono::milliseconds timeout, QPointer<QNetworkReply> reply,
                                 std::shared_ptr<ExchangeState> state, Phase phase)
{
    co_await clock.delay(timeout);
    if (!reply || state->finished || state->phase != phase)
        co_return;
    // Recorded before abort(), which finishes the reply and may resume the waiting coroutine at
    // once.
    state->timedOut = phase;
    reply->abort();
}

// Errors of the connection itself, as opposed to those Qt derives from an answer's status; a
// connection that broke after the response head still loses the answer.
bool brokeTheConnection(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    // Qt numbers connection and proxy errors below 200 and errors derived from a status above it:
    // ConnectionRefusedError is 1, while ContentNotFoundError is 203 and still leaves an answer to
    // return.
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolFailure;
}

} // namespace

std::optional<QByteArray> findHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

HttpPhaseTimeout::HttpPhaseTimeout(Phase phase)
    : Error(QStringLiteral("HTTP exchange timed out"))
    , phase_(phase)
{
}

HttpTransportFailure::HttpTransportFailure(QNetworkReply::NetworkError error, const QString& message)
    : Error(message)
    , error_(error)
{
}

QCoro::Task<HttpAnswer> postWithPhaseTimeouts(QNetworkAccessManager& network, QNetworkRequest request, QByteArray body,
                                              Clock& clock, std::chrono::milliseconds phaseTimeout)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The manager owns the reply and deletes it should it go first: hold it by a guarded pointer.
    const QPointer<QNetworkReply> reply(network.post(request, body));
    const auto state = std::make_shared<ExchangeState>();
    // Earlier watchers are not cancelled; they wake, find another phase and do nothing.
    const auto enter = [&clock, phaseTimeout, reply, state](Phase phase) {
        state->phase = phase;
        runDetached(abortWhenStuck(clock, phaseTimeout, reply, state, phase),
                    QStringLiteral("http_post.phase_timeout"));
    };
    enter(Phase::request);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [enter] { enter(Phase::responseHead); });
    const auto refuseWhenTooLarge = [reply, state](qint64 size) {
        // A body of exactly 4194304 bytes passes. The flag keeps later signals from aborting
        // again.
        if (size <= maximumAnswerBodyBytes || state->tooLarge)
            return;
        state->tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [enter, state, reply, refuseWhenTooLarge] {
        // The signal can come more than once; entering the phase again would start another watcher
        // for it.
        if (state->phase != Phase::responseBody)
            enter(Phase::responseBody);
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid())
            refuseWhenTooLarge(announced.toLongLong());
    });
    // Covers answers that announce no length. Nothing is read until the end, so bytesAvailable()
    // is the whole body so far.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, refuseWhenTooLarge] { refuseWhenTooLarge(reply->bytesAvailable()); });

    co_await qCoro(reply.data()).waitForFinished();
    state->finished = true;
    if (!reply)
        throw HttpTransportFailure(QNetworkReply::OperationCanceledError, QStringLiteral("The HTTP client is gone."));
    // Deletion waits for the event loop, so the reply can still be read below, as long as no
    // co_await comes in between.
    reply->deleteLater();
    // Our own aborts come first: they also leave a cancellation error on the reply, which the
    // general check below would report as a transport failure.
    if (state->timedOut)
        throw HttpPhaseTimeout(*state->timedOut);
    if (state->tooLarge)
        throw HttpTransportFailure(
            QNetworkReply::UnknownContentError,
            QStringLiteral("The answer body is larger than %1 bytes.").arg(maximumAnswerBodyBytes));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || brokeTheConnection(reply->error()))
        throw HttpTransportFailure(reply->error(), reply->errorString());
    co_return HttpAnswer{status.toInt(), reply->rawHeaderPairs(), reply->readAll()};
}

} // namespace kelmora
