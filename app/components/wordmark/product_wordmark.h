#pragma once

class QWidget;

namespace kelmora {

namespace ui {
class TextView;
}

// The product's name, "KELMORA", on one line in the app's own serif face: it is never translated
// and never takes the face of the UI language.
ui::TextView* makeProductWordmark(QWidget* parent);

} // namespace kelmora
