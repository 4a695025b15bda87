#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelmora {

// The element ids of one check panel.
struct OnboardingMessageVisualSemantics {
    QString badgeId{};
    QString titleId{};
    std::optional<QString> bodyId{};
    QString primaryId{};
    std::optional<QString> secondaryId{};
};

struct SystemCheckPanelProps {
    QString title{};
    std::optional<QString> body{};
    QString primaryLabel{};
    std::function<void()> primary{};
    OnboardingMessageVisualSemantics ids{};
    bool success = false;
    // The secondary control shows only with both its label and its handler.
    std::optional<QString> secondaryLabel{};
    std::function<void()> onSecondary{};
    QString pageKey{};
};

// The result of a check: a green check badge, title, body and actions (success), or the error
// card with the warning triangle (failure); in the step gutter either way. Handlers run on press
// and are not waited for.
class SystemCheckPanel : public QWidget {
    Q_OBJECT
public:
    explicit SystemCheckPanel(SystemCheckPanelProps props, QWidget* parent = nullptr);
    void apply(SystemCheckPanelProps props);
    const SystemCheckPanelProps& props() const noexcept { return props_; }

private:
    void rebuild();
    QWidget* successForm();
    QWidget* failureForm();

    SystemCheckPanelProps props_;
    QPointer<QWidget> form_;
};

} // namespace kelmora
