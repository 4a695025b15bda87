/*
 * Covers a channel used in both directions: the host asks for a capture through callLibrary, and
 * the adapter reports the finished capture back. For the first direction the tests install a
 * handler that records the requests, then look at the MethodOutcome the host would see. For the
 * second they script the host's answer and read the arguments FakeHost recorded. Both directions
 * share one channel name, so the method name is what tells the calls apart.
 */
#include "app/channels/host_visual_capture_diagnostics_adapter.h"
#include "engine/messenger.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_host.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;

const QString diagnostics = QStringLiteral("kelmora/diagnostics");
const QString captureCurrent = QStringLiteral("captureCurrent");

class VisualCaptureTest : public ::testing::Test {
protected:
    // Records the request and finishes at once, which the adapter answers with true. Tests that
    // need no handler, or one that throws, leave this out.
    void installHandler()
    {
        adapter.setCurrentCaptureHandler([this](CurrentCaptureRequest request) -> QCoro::Task<void> {
            requests.append(request);
            co_return;
        });
    }

    // Plays the host's side: the call goes from FakeHost to the handler the adapter registered,
    // and the coroutine is run until its outcome is known.
    engine::MethodOutcome callLibrary(ChannelValue arguments)
    {
        return runCoroutine(host.callLibrary(diagnostics, captureCurrent, std::move(arguments)));
    }

    engine::Messenger messenger;
    FakeHost host{messenger};
    HostVisualCaptureDiagnosticsAdapter adapter{messenger};
    QList<CurrentCaptureRequest> requests;
};

TEST_F(VisualCaptureTest, HandsWellFormedRequestsToTheHandlerAndAnswersTrue)
{
    installHandler();
    const auto withScenario = callLibrary(ChannelValue{{"request_id", 3}, {"capture_scenario_id", "voices"}});
    const auto withoutScenario = callLibrary(ChannelValue{{"request_id", 4}});
    // A null scenario is read the same as a missing one, and both reach the handler as
    // std::nullopt.
    const auto nullScenario = callLibrary(ChannelValue{{"request_id", 5}, {"capture_scenario_id", nullptr}});
    ASSERT_TRUE(withScenario.isSuccess());
    EXPECT_EQ(withScenario.value(), ChannelValue(true));
    EXPECT_TRUE(withoutScenario.isSuccess());
    EXPECT_TRUE(nullScenario.isSuccess());
    EXPECT_EQ(requests,
              (QList<CurrentCaptureRequest>{{3, QStringLiteral("voices")}, {4, std::nullopt}, {5, std::nullopt}}));
}

// A malformed request is answered as not implemented, without an error and without reaching the
// handler. The types are strict: 3 is accepted as request_id, but "3" and 3.0 are not, and a
// scenario that is present must be text or null.
TEST_F(VisualCaptureTest, EveryOtherCallIsNotImplemented)
{
    installHandler();
    for (const ChannelValue& arguments :
         {ChannelValue{{"request_id", "3"}}, ChannelValue{{"request_id", 3.0}},
          ChannelValue{{"request_id", 3}, {"capture_scenario_id", 9}}, ChannelValue(), ChannelValue("3")})
        EXPECT_TRUE(callLibrary(arguments).isNotImplemented()) << arguments.toDebugString().toStdString();
    EXPECT_TRUE(
        runCoroutine(host.callLibrary(diagnostics, QStringLiteral("windowPresentationMode"))).isNotImplemented());
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(VisualCaptureTest, NoHandlerBeforeSetAndAfterDispose)
{
    EXPECT_TRUE(callLibrary(ChannelValue{{"request_id", 1}}).isNotImplemented());
    installHandler();
    // Dispose takes the handler away again, so the host gets the same answer as before one was
    // set.
    adapter.dispose();
    EXPECT_TRUE(callLibrary(ChannelValue{{"request_id", 2}}).isNotImplemented());
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(VisualCaptureTest, HandlerFailureFailsTheHostsCall)
{
    adapter.setCurrentCaptureHandler([](CurrentCaptureRequest) -> QCoro::Task<void> {
        throw StateError(QStringLiteral("live application capture boundary is unavailable"));
        // Is not reached, but it makes the lambda a coroutine. Without it the exception would
        // leave the lambda at the call itself and not through the task the adapter awaits.
        co_return;
    });
    const auto outcome = callLibrary(ChannelValue{{"request_id", 1}});
    ASSERT_TRUE(outcome.isError());
    EXPECT_EQ(outcome.error()->message(), QStringLiteral("live application capture boundary is unavailable"));
}

// The result is the host's own answer, true the first time and false the second. The keys are
// compared as lists, so a change of their order fails as well.
TEST_F(VisualCaptureTest, ReportsTheReceiptWithItsKeysInOrder)
{
    host.answer(diagnostics, QStringLiteral("captureCurrentReady"), true);
    CurrentCaptureReceipt receipt;
    receipt.requestId = 7;
    receipt.devicePixelRatio = 2.0;
    receipt.elements.insert(QStringLiteral("element.product-work-surface"), ChannelValue{{"x", 0.0}});
    receipt.pngBase64 = QStringLiteral("iVBORw0=");
    EXPECT_TRUE(runCoroutine(adapter.reportCurrentCapture(receipt)));

    // An unset scenario leaves its key out, which gives five keys in the first call. Once set, it
    // stands between "elements" and "png_base64", which gives six.
    receipt.captureScenarioId = QStringLiteral("voices");
    host.answer(diagnostics, QStringLiteral("captureCurrentReady"), false);
    EXPECT_FALSE(runCoroutine(adapter.reportCurrentCapture(receipt)));

    ASSERT_EQ(host.calls().size(), 2);
    EXPECT_EQ(host.calls().at(0).arguments.toMap().keys(),
              (QStringList{"state", "request_id", "device_pixel_ratio", "elements", "png_base64"}));
    EXPECT_EQ(
        host.calls().at(1).arguments.toMap().keys(),
        (QStringList{"state", "request_id", "device_pixel_ratio", "elements", "capture_scenario_id", "png_base64"}));
    EXPECT_EQ(host.calls().at(1).arguments.value(QStringLiteral("state")), ChannelValue("active-session"));
    EXPECT_EQ(host.calls().at(1).arguments.value(QStringLiteral("request_id")), ChannelValue(7));
}

TEST_F(VisualCaptureTest, ReadyConfirmationAndReportPassChannelFailuresOn)
{
    host.answerError(diagnostics, QStringLiteral("captureCurrentBridgeReady"), QStringLiteral("busy"));
    EXPECT_TRUE(failureOf<engine::ChannelError>(adapter.confirmCurrentCaptureHandlerReady()));
    // captureCurrentReady has no answer here, so the report ends in MissingChannelHandler. Neither
    // call wraps the channel's exception in a type of its own, so callers have to catch the
    // engine's types.
    EXPECT_TRUE(failureOf<engine::MissingChannelHandler>(adapter.reportCurrentCapture({})));
}

} // namespace
} // namespace kelmora::test
