/*
 * Caches finished portraits in a mutex-guarded hash that painting code and a background warm-up
 * both fill through portraitFor.
 */
#include "app/components/tutor_identity/portrait_library.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

namespace kelmora {

namespace {

// Holds every request field used for drawing, so a screen with another pixel ratio gets its own
// entry, such as "a.png|A|120x148@2".
QString keyOf(const PortraitRequest& request)
{
    return QStringLiteral("%1|%2|%3x%4@%5")
        .arg(request.assetPath, request.initial)
        .arg(request.size.width())
        .arg(request.size.height())
        .arg(request.devicePixelRatio);
}

} // namespace

QImage PortraitLibrary::portraitFor(const PortraitRequest& request)
{
    const QString key = keyOf(request);
    {
        const QMutexLocker lock(&mutex_);
        if (const auto found = images_.constFind(key); found != images_.cend())
            return *found;
    }
    // Decoded outside the lock: a warm-up running meanwhile must not stall the painting view.
    const QImage image = coverPortrait(request);
    // Two threads missing the same key both decode; the later insert simply replaces an equal
    // image.
    const QMutexLocker lock(&mutex_);
    images_.insert(key, image);
    return image;
}

QFuture<void> PortraitLibrary::warmUp(std::shared_ptr<PortraitLibrary> library, QList<PortraitRequest> requests)
{
    // The task shares ownership of the library, which therefore outlives the decoding.
    return QtConcurrent::run([library = std::move(library), requests = std::move(requests)] {
        for (const PortraitRequest& request : requests)
            library->portraitFor(request);
    });
}

} // namespace kelmora
