#pragma once

#include "app/components/header_menus/learner_language_header_menu.h"
#include "app/core/model/domain_enumerations.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelmora {

class LanguageVariantHeaderMenu;

struct EntryHeaderPillsProps {
    EnglishDialect dialect = EnglishDialect::us;
    std::function<void(EnglishDialect)> dialectSelected{};
};

// The header's dialect pill and, when a UI-language choice is in scope, its language pill,
// centred and wrapping. It owns both open flags: opening one menu closes the other.
class EntryHeaderPills : public QWidget {
    Q_OBJECT

public:
    explicit EntryHeaderPills(const EntryHeaderPillsProps& props, QWidget* parent = nullptr);

    void apply(const EntryHeaderPillsProps& props);
    LanguageVariantHeaderMenu* dialectMenu() const noexcept { return dialectMenu_; }
    // Absent while no choice is in scope.
    LearnerLanguageHeaderMenu* languageMenu() const noexcept { return languageMenu_; }
    bool dialectMenuOpen() const noexcept { return dialectMenuOpen_; }
    bool languageMenuOpen() const noexcept { return languageMenuOpen_; }

    void setDialectMenuOpen(bool open);
    void setLanguageMenuOpen(bool open);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int spacing = 10;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void listenToChoice();
    QList<QWidget*> items() const;
    // Lays the items out in centred runs for the width; returns the height they take.
    int placeItems(int width, bool move) const;

    EntryHeaderPillsProps props_;
    bool dialectMenuOpen_ = false;
    bool languageMenuOpen_ = false;
    LanguageVariantHeaderMenu* dialectMenu_;
    QPointer<LearnerLanguageHeaderMenu> languageMenu_;
    QList<QMetaObject::Connection> choiceConnections_;
};

} // namespace kelmora
