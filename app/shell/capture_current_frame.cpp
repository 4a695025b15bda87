/*
 * Renders the root widget to a PNG and reports it with the element map. After the two waits,
 * picture and map are made without suspending, so they describe the same state.
 */
#include "app/shell/capture_current_frame.h"

#include "app/shell/keyed_element_geometry.h"

#include <QBuffer>
#include <QImage>

namespace kelmora {

QByteArray renderPng(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A widget with zero width or height gives a null image, returned as empty bytes.
    if (image.isNull())
        return {};
    // A widget of 800 by 600 gives 800 by 600 pixels even on a dense screen; the receipt carries
    // the real ratio separately.
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    widget->render(&image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QCoro::Task<void> captureCurrentFrame(FrameCaptureRequest capture)
{
    co_await capture.firstNormalSurface;
    if (capture.frames)
        co_await capture.frames->nextFrame();
    // The root can be destroyed during either wait.
    if (!capture.root)
        throw StateError(QStringLiteral("live application capture boundary is unavailable"));
    const QByteArray png = renderPng(capture.root);
    if (png.isEmpty() || !capture.root)
        throw StateError(QStringLiteral("live application capture image is unavailable"));
    CurrentCaptureReceipt receipt;
    receipt.elements = keyedElementGeometry(capture.root);
    if (!receipt.elements.contains(QStringLiteral("element.product-work-surface")))
        throw StateError(QStringLiteral("normal product root lacks element.product-work-surface"));
    receipt.requestId = capture.request.requestId;
    receipt.devicePixelRatio = capture.root->devicePixelRatioF();
    receipt.captureScenarioId = capture.request.captureScenarioId;
    receipt.pngBase64 = QString::fromLatin1(png.toBase64());
    co_await capture.adapter->reportCurrentCapture(std::move(receipt));
}

} // namespace kelmora
