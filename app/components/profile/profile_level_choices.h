#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
struct TextSpan;
struct TextStyle;
} // namespace ui

// A legend line: the translation (with U+FFFC for the name) around the level's English name in
// the line's style, bold and in ink; empty pieces are left out, text after a second placeholder
// is dropped.
ui::TextSpan profileLevelLegendSpan(const QString& lineWithPlaceholder, EnglishLevel level,
                                    const ui::TextStyle& lineStyle);

struct ProfileLevelChoicesProps {
    std::optional<EnglishLevel> selected{};
    bool enabled = true;
    std::function<void(EnglishLevel)> onSelected{};
    std::function<double(EnglishLevel)> choiceWidth{};
    QColor selectedBackground = QColor(0xFFF1EBE0);
};

// How a level button looks.
struct ProfileLevelLook {
    QColor fill{};
    QColor outline{};
    bool operator==(const ProfileLevelLook&) const = default;
};
ProfileLevelLook profileLevelLook(bool selected, bool hoveredWhileEnabled, const QColor& selectedBackground);

// One level: fixed size, the English name centred and shrunk to fit.
class ProfileLevelButton : public QAbstractButton {
    Q_OBJECT

public:
    ProfileLevelButton(EnglishLevel level, QWidget* parent = nullptr);
    void apply(const ProfileLevelChoicesProps& props);
    EnglishLevel level() const noexcept { return level_; }
    const ProfileLevelLook& look() const noexcept { return look_; }
    ui::TextView* label() const noexcept { return label_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshLook();

    EnglishLevel level_;
    ProfileLevelChoicesProps props_;
    ProfileLevelLook look_;
    bool hovered_ = false;
    ui::TextView* label_;
};

// The four level buttons, wrapping centred 8 apart: the element "profile-level-options".
class ProfileLevelChoices : public QWidget {
    Q_OBJECT

public:
    explicit ProfileLevelChoices(const ProfileLevelChoicesProps& props, QWidget* parent = nullptr);
    void apply(const ProfileLevelChoicesProps& props);
    const QList<ProfileLevelButton*>& buttons() const noexcept { return buttons_; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the buttons for the width; returns the height they take.
    int place(int width, bool move) const;

    QList<ProfileLevelButton*> buttons_{};
};

// The legend under the choices: what each level changes, with the English names in bold.
class ProfileLevelLegend : public QWidget {
    Q_OBJECT

public:
    explicit ProfileLevelLegend(QWidget* parent = nullptr);
    QWidget* text() const noexcept { return text_; }
    // The painted card: the legend's width up to its maximum, centred.
    ui::DecoratedBox* box() const noexcept { return box_; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ui::DecoratedBox* box_;
    QWidget* text_;
};

} // namespace kelmora
