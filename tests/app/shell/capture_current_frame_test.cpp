/*
 * Runs captureCurrentFrame on a small widget tree and checks what reaches the diagnostics adapter.
 * The capture waits for the first real surface, then sends a receipt with the request's ids, the
 * marked elements and a PNG of the root. If the root or the work surface is gone, the task fails
 * and no receipt is sent.
 */
#include "app/components/foundation/visual_element.h"
#include "app/shell/capture_current_frame.h"
#include "tests/support/pending_events.h"
#include "tests/support/qt_printers.h"
#include "tests/support/task_probe.h"

#include <QImage>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

class RecordingCaptureAdapter : public VisualCaptureDiagnostics {
public:
    void setCurrentCaptureHandler(CaptureHandler) override { }
    QCoro::Task<void> confirmCurrentCaptureHandlerReady() override { co_return; }
    // Keeps the receipt and answers true, so a capture that gets this far succeeds.
    QCoro::Task<bool> reportCurrentCapture(CurrentCaptureReceipt receipt) override
    {
        receipts.push_back(std::move(receipt));
        co_return true;
    }
    void dispose() override { }

    std::vector<CurrentCaptureReceipt> receipts;
};

class CaptureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new QWidget;
        root->resize(320, 200);
        surface = new QWidget(root);
        surface->setGeometry(root->rect());
        // The capture looks for this identifier below the root and fails without it.
        ui::setSemantics(surface, {.identifier = QStringLiteral("element.product-work-surface")});
        root->show();
        runPendingEvents();
    }
    void TearDown() override { delete root; }

    // Carries addresses of fixture members, so the fixture must outlive the capture.
    FrameCaptureRequest request()
    {
        return FrameCaptureRequest{root, firstSurface, &frames, &adapter,
                                   CurrentCaptureRequest{7, QStringLiteral("scenario-a")}};
    }

    QWidget* root = nullptr;
    QWidget* surface = nullptr;
    SharedCompletion<void> firstSurface;
    ui::FrameScheduler frames;
    RecordingCaptureAdapter adapter;
};

TEST_F(CaptureFixture, WaitsForTheFirstRealScreenThenReportsImageAndElements)
{
    TaskProbe<void> capture(captureCurrentFrame(request()));
    runPendingEvents();
    // Still pending although events ran: the gate is closed.
    EXPECT_FALSE(capture.isDone());
    firstSurface.complete();
    runPendingEvents();
    ASSERT_TRUE(capture.succeeded()) << capture.failureText().toStdString();
    ASSERT_EQ(adapter.receipts.size(), 1u);
    const CurrentCaptureReceipt& receipt = adapter.receipts.front();
    EXPECT_EQ(receipt.requestId, 7);
    EXPECT_EQ(receipt.captureScenarioId, QStringLiteral("scenario-a"));
    EXPECT_TRUE(receipt.elements.contains(QStringLiteral("element.product-work-surface")));
    // Undoes the encoding, base64 and then PNG, to compare the size with the root's 320 by 200.
    const QImage image = QImage::fromData(QByteArray::fromBase64(receipt.pngBase64.toLatin1()), "PNG");
    EXPECT_EQ(image.size(), QSize(320, 200));
}

TEST_F(CaptureFixture, FailsWhenTheRootIsGone)
{
    firstSurface.complete();
    TaskProbe<void> capture(captureCurrentFrame(request()));
    // The root dies after the request was made but before events run, so the capture has to notice
    // it by itself.
    delete root;
    // Makes the delete in TearDown do nothing.
    root = nullptr;
    runPendingEvents();
    EXPECT_TRUE(capture.failedWith<StateError>());
    EXPECT_EQ(capture.failureText(), QStringLiteral("live application capture boundary is unavailable"));
    EXPECT_TRUE(adapter.receipts.empty());
}

TEST_F(CaptureFixture, FailsWithoutTheWorkSurfaceAndReportsNothing)
{
    // Deleting a child takes it out of its parent, so TearDown does not delete it again.
    delete surface;
    firstSurface.complete();
    TaskProbe<void> capture(captureCurrentFrame(request()));
    runPendingEvents();
    EXPECT_EQ(capture.failureText(), QStringLiteral("normal product root lacks element.product-work-surface"));
    EXPECT_TRUE(adapter.receipts.empty());
}

} // namespace
} // namespace kelmora::test
