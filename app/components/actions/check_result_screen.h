#pragma once

#include "app/components/actions/action_button_look.h"
#include "app/components/glyphs/glyph.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
class WrapRow;
} // namespace ui
class ActionButton;
class GlyphIcon;

enum class ResultSeverity { error };

// One action of a result panel.
struct ResultAction {
    bool ring = false;
    QString label{};
    std::function<void()> press{};
    // False: the primary action.
    bool secondary = false;
    std::optional<QString> key{};
    std::optional<QString> semanticsIdentifier{};
    std::optional<double> height{};
    std::optional<QMargins> padding{};
    std::optional<ui::TextStyle> textStyle{};
};

struct CheckResultProps {
    QString title{};
    QString body{};
    ResultSeverity severity = ResultSeverity::error;
    // Drawn in error red in the badge unless an icon view is set.
    std::optional<Glyph> iconGlyph{};
    QList<ResultAction> actions{};
    std::optional<QString> titleKey{};
    std::optional<QString> titleId{};
    std::optional<QString> bodyId{};
    std::optional<QString> iconKey{};
    std::optional<QString> badgeKey{};
    std::optional<QString> badgeId{};
    bool centred = true;
    bool showBadge = true;
    std::optional<ui::TextStyle> titleStyle{};
    std::optional<ui::TextStyle> bodyStyle{};
    double gapBeforeActions = 0;
    double actionSpacing = 0;
    bool verticalActions = false;
    bool compactActions = false;
    std::optional<double> actionHeight{};
};

// The call to action a result action becomes in a panel.
ActionButtonProps resultActionCta(const ResultAction& action, const CheckResultProps& panel);

// The result panel: an error-tint badge, the title, the body when it is not empty, then the
// actions in a column or a row.
class CheckResultScreen : public QWidget {
    Q_OBJECT

public:
    explicit CheckResultScreen(const CheckResultProps& props, QWidget* parent = nullptr);

    void apply(const CheckResultProps& props);
    // Shown in the badge instead of the glyph; the panel takes it over.
    void setIconView(QWidget* icon);

    ui::TextView* title() const noexcept { return title_; }
    ui::TextView* body() const noexcept { return body_; }
    ui::DecoratedBox* badge() const noexcept { return badge_; }
    const QList<ActionButton*>& actions() const noexcept { return actions_; }

private:
    void rebuildLayout();

    CheckResultProps props_{};
    ui::DecoratedBox* badge_;
    GlyphIcon* glyph_;
    QPointer<QWidget> iconView_;
    ui::TextView* title_;
    ui::TextView* body_;
    QList<ActionButton*> actions_{};
    QWidget* actionBox_;
    QPointer<ui::WrapRow> actionRow_;
};

struct ErrorCardProps {
    CheckResultProps panel{};
    std::optional<QString> cardKey{};
    bool tinted = false;
    std::optional<double> maximumWidth{};
};

// The result panel as an error, on an error-tint card when tinted.
class ErrorCard : public QWidget {
    Q_OBJECT

public:
    explicit ErrorCard(const ErrorCardProps& props, QWidget* parent = nullptr);
    void apply(const ErrorCardProps& props);
    CheckResultScreen* panel() const noexcept { return panel_; }
    ui::DecoratedBox* card() const noexcept { return card_; }

private:
    ui::DecoratedBox* card_;
    CheckResultScreen* panel_;
};

} // namespace kelmora
