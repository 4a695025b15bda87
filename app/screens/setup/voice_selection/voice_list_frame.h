#pragma once

#include "app/components/foundation/decorated_box.h"

class QScrollArea;

namespace kelmora {

// The look of the voice list: a paper card whose border lies over the scrolling content, with a
// 28 px fade at its bottom that never takes the pointer.
class VoiceListFrame : public ui::DecoratedBox {
    Q_OBJECT

public:
    explicit VoiceListFrame(QWidget* parent = nullptr);
    // The scrolled content (the frame takes it over).
    void setScrolledContent(QWidget* content);
    QScrollArea* scrollArea() const noexcept { return scrollArea_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* scrollArea_;
    QWidget* overlay_;
};

} // namespace kelmora
