#pragma once

#include "app/components/foundation/eased_scroll.h"

#include <QObject>
#include <QPointer>
#include <QScrollArea>

#include <chrono>

namespace kelmora {

// The scroll position of the voice list, owned by the page that hosts the voice panel so that it
// can bring a row into view. The list (or the how-to card standing in its place) attaches its
// scroll area as the client; a client that goes away leaves the controller without one.
class VoiceScrollController : public QObject {
    Q_OBJECT

public:
    explicit VoiceScrollController(QObject* parent = nullptr);

    void attach(QScrollArea* client);
    QScrollArea* client() const { return client_; }
    bool hasClient() const { return !client_.isNull(); }

    int offset() const;
    // Eases out to the offset (held inside the scroll range) over the duration.
    void animateTo(int offset, std::chrono::milliseconds duration);
    void jumpToMinimum();
    // The running or last animation; none before the first.
    QVariantAnimation* animation() const noexcept { return scroll_->animation(); }

private:
    QPointer<QScrollArea> client_;
    ui::EasedScroll* scroll_;
};

} // namespace kelmora
