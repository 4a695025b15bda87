#pragma once

#include "app/channels/contracts/visual_capture_diagnostics.h"
#include "app/components/foundation/frame_scheduler.h"
#include "base/shared_completion.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace kelmora {

// What a capture of the running application needs.
struct FrameCaptureRequest {
    // The application's root boundary; a capture fails once it is gone.
    QPointer<QWidget> root;
    // Given after the first frame that showed a real screen.
    SharedCompletion<void> firstNormalSurface;
    QPointer<ui::FrameScheduler> frames;
    VisualCaptureDiagnostics* adapter = nullptr;
    CurrentCaptureRequest request;
};

// Waits for the first real screen and the end of the frame in progress, renders the root at one
// pixel per logical pixel into a PNG, builds the element map and reports both through the
// adapter. Fails with a StateError: "live application capture boundary is unavailable",
// "live application capture image is unavailable" or "normal product root lacks
// element.product-work-surface"; no report is sent then.
QCoro::Task<void> captureCurrentFrame(FrameCaptureRequest capture);

// The widget rendered at one image pixel per logical pixel, as PNG bytes (empty on failure).
QByteArray renderPng(QWidget* widget);

} // namespace kelmora
