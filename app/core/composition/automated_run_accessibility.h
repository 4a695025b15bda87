#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace kelmora::engine {
class Messenger;
}

namespace kelmora {

// Keeps Qt's accessibility tree switched on while it lives, as an assistive technology would.
class AccessibilityTreeHold : public QObject {
    Q_OBJECT

public:
    explicit AccessibilityTreeHold(QObject* owner);
    ~AccessibilityTreeHold() override;
};

// Asks the host whether an automated run wants the accessibility tree (so that it finds the
// elements by their identifiers) and, when it does and `owner` still lives, holds the tree on
// for as long as `owner` lives. A channel error or no handler is no.
QCoro::Task<void> holdAccessibilityTreeForAutomatedRun(engine::Messenger& messenger, QPointer<QObject> owner);

} // namespace kelmora
