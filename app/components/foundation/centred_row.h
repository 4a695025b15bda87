#pragma once

class QBoxLayout;
class QWidget;

namespace kelmora::ui {

// Adds the widget to the column centred, as wide as the column lets it be up to its maximum
// width: in a row whose stretches beside it take only the room it leaves.
void addCentredUpToMaximum(QBoxLayout* column, QWidget* widget);

} // namespace kelmora::ui
