#pragma once

#include "app/components/header_menus/menu_option_row.h"
#include "app/core/model/domain_enumerations.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class TextView;
}
class AnchoredPopover;
class PillButton;
class VariantFlag;

// "US" or "UK", the stem of the option ids.
QString dialectOptionSuffix(EnglishDialect dialect);
// "English US" / "English UK", the same in every UI language.
QString dialectDisplayName(const QObject* context, EnglishDialect dialect);

struct LanguageVariantMenuProps {
    EnglishDialect current = EnglishDialect::us;
    // Absent: the pill is disabled.
    std::function<void(EnglishDialect)> select{};
    // Absent: every dialect is ready.
    std::function<bool(EnglishDialect)> isReady{};
    // Present: the owner holds the open state.
    std::optional<bool> open{};
    std::function<void(bool)> openChanged{};
};

// One dialect in the menu: flag, name, the check when selected, "Needs setup" when not ready.
class LanguageVariantOption : public MenuOptionRow {
    Q_OBJECT

public:
    struct Props {
        EnglishDialect dialect = EnglishDialect::us;
        bool ready = true;
        bool selected = false;
        std::function<void()> tap{};
    };

    LanguageVariantOption(const Props& props, QWidget* parent = nullptr);
    QString optionId() const;
    QWidget* needsSetupTag() const noexcept { return tag_; }

    QSize sizeHint() const override;

private:
    Props props_;
    QWidget* tag_ = nullptr;
};

// The dialect pill of the headers with its menu below it.
class LanguageVariantHeaderMenu : public QWidget {
    Q_OBJECT

public:
    explicit LanguageVariantHeaderMenu(const LanguageVariantMenuProps& props, QWidget* parent = nullptr);

    void apply(const LanguageVariantMenuProps& props);
    bool isOpen() const;
    PillButton* pill() const noexcept { return pill_; }
    AnchoredPopover* popover() const noexcept { return popover_; }

    // What a press on the pill and a tap on an option do.
    void toggle();
    void choose(EnglishDialect dialect);

private:
    void refresh();
    QWidget* buildPopover(QWidget* parent);

    LanguageVariantMenuProps props_;
    bool ownOpen_ = false;
    PillButton* pill_;
    QWidget* pillLabel_;
    VariantFlag* pillFlag_;
    ui::TextView* pillName_;
    AnchoredPopover* popover_;
};

} // namespace kelmora
