#pragma once

#include "app/components/actions/keyboard_focus_ring.h"
#include "app/components/foundation/design_tokens.h"
#include "app/components/header_menus/menu_option_row.h"
#include "app/texts/learner_language_autonyms.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class AnchoredPopover;
class LearnerLanguageChoice;
class LearnerLanguageSource;
class MenuStrokeIcon;

// "ui-language-option-" and the code's slug ("pt-pt", "zh-hant").
QString uiLanguageOptionId(const LearnerLanguageAutonym& entry);

struct LearnerLanguageMenuProps {
    LearnerLanguageChoice* choice = nullptr;
    // The source the choice switches; the pill follows it.
    LearnerLanguageSource* source = nullptr;
    bool open = false;
    std::function<void(bool)> openChanged{};
};

// The pill of the headers: globe, the current language's own name, a chevron that turns half
// round while open, over 180 ms on Qt's animation clock. Escape closes.
class UiLanguagePill : public QAbstractButton, public FocusRingShape {
    Q_OBJECT

public:
    explicit UiLanguagePill(QWidget* parent = nullptr);
    void show(const LearnerLanguageAutonym& entry, bool open);
    ui::TextView* autonym() const noexcept { return autonym_; }
    MenuStrokeIcon* chevron() const noexcept { return chevron_; }
    std::function<void()> onEscape{};

    static constexpr int chevronTurnDuration = 180;

    QSize sizeHint() const override;
    double focusRingRadius() const override { return Radius::control; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void turnChevron(double turns);

    ui::TextView* autonym_;
    MenuStrokeIcon* chevron_;
    QVariantAnimation* chevronTurn_;
};

// One language of the grid.
class UiLanguageOption : public MenuOptionRow {
    Q_OBJECT

public:
    UiLanguageOption(const LearnerLanguageAutonym& entry, bool selected, double minimumHeight, QWidget* parent);
};

// The UI-language menu: the pill and, while open, the popover with all 31 languages in a grid.
// A choice closes it, switches the interface at once (saving in the background) and gives the
// pill the focus back.
class LearnerLanguageHeaderMenu : public QWidget {
    Q_OBJECT

public:
    explicit LearnerLanguageHeaderMenu(const LearnerLanguageMenuProps& props, QWidget* parent = nullptr);

    void apply(const LearnerLanguageMenuProps& props);
    const LearnerLanguageAutonym& current() const;
    UiLanguagePill* pill() const noexcept { return pill_; }
    AnchoredPopover* popover() const noexcept { return popover_; }

    void toggle();
    void select(const LearnerLanguageAutonym& entry);
    void close();

private:
    void refresh();
    QWidget* buildPopover(QWidget* parent);

    LearnerLanguageMenuProps props_;
    QPointer<LearnerLanguageSource> source_;
    QMetaObject::Connection sourceConnection_;
    UiLanguagePill* pill_;
    AnchoredPopover* popover_;
};

} // namespace kelmora
