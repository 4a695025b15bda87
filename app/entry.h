#pragma once

class QWidget;

namespace kelmora::engine {
class Messenger;
}

namespace kelmora {

// The library's one entry point: the host gives it the messenger that carries every
// channel and the view it may draw into. Returns at once; the library runs on the
// caller's event loop from then on.
void startApp(engine::Messenger& messenger, QWidget& view);

} // namespace kelmora
