#pragma once

class QWidget;

namespace kelmora {

// The control a keyboard user expects on a page that replaced the one they worked in: the page's
// enabled primary call to action, else its first editable text field, else its first control in
// Tab order outside a top header (Back stays one Tab away). nullptr when the page has none.
QWidget* mainControlOf(const QWidget* page);

// After the page's first frame, gives its main control the focus, when the focus lay in `scope`
// or nowhere at the call (so the page it replaced held it) and the page has not taken it itself.
void handFocusToMainControl(QWidget* page, const QWidget* scope);

} // namespace kelmora
