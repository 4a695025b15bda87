#pragma once

#include "app/components/tutor_identity/tutor_portrait.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>

#include <memory>

namespace kelmora {

// Cover portraits kept at the size they are drawn, so that each portrait is decoded and scaled
// once however many views and windows show it. Safe to use from several threads.
class PortraitLibrary {
public:
    // Decoded and scaled on a miss.
    QImage portraitFor(const PortraitRequest& request);

    // Decodes the portraits on a worker thread, so that the first screen showing them finds them
    // ready; a view asking before they are done decodes its own.
    static QFuture<void> warmUp(std::shared_ptr<PortraitLibrary> library, QList<PortraitRequest> requests);

private:
    QMutex mutex_;
    QHash<QString, QImage> images_;
};

} // namespace kelmora
