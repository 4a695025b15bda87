#include "engine/messenger.h"

namespace kelmora::engine {

Messenger::Messenger(QObject* parent)
    : QObject(parent)
{
}

} // namespace kelmora::engine
