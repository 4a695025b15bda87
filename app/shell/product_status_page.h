#pragma once

#include <QWidget>

namespace kelmora {

namespace ui {
class TextView;
}

// A plain page with one centred text (line height 1.4): the starting and loading statuses and the
// start-up failure. The key names the page and its text.
class ProductStatusPage : public QWidget {
    Q_OBJECT

public:
    ProductStatusPage(const QString& text, const QString& key, QWidget* parent = nullptr);
    ui::TextView* text() const noexcept { return text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ui::TextView* text_;
};

} // namespace kelmora
