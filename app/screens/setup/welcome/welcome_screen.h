#pragma once

#include "app/screens/setup/welcome/welcome_props.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class TextView;
}
class EntryProductArea;
class ActionButton;

// The fan of the twelve portraits: absolutely placed and overlapping at 124, two centred rows
// of 7 and 5 below that.
class WelcomeTutorFan : public QWidget {
    Q_OBJECT

public:
    WelcomeTutorFan(double portraitSize, QWidget* parent = nullptr);
    QSize sizeHint() const override { return size(); }
};

// Fan, two-part headline, subtitle and the start button, sized by the width it gets.
class WelcomeHero : public QWidget {
    Q_OBJECT

public:
    WelcomeHero(std::function<void()> onStart, QWidget* parent = nullptr);

    const WelcomeLayout& layoutClass() const noexcept { return layout_; }
    WelcomeTutorFan* fan() const noexcept { return fan_; }
    ui::TextView* headline() const noexcept { return headline_; }
    ui::TextView* subtitle() const noexcept { return subtitle_; }
    ActionButton* startButton() const noexcept { return start_; }
    QWidget* startBox() const noexcept { return startBox_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    std::function<void()> onStart_;
    WelcomeLayout layout_;
    int builtWidth_ = 0;
    QPointer<QWidget> skeleton_;
    WelcomeTutorFan* fan_ = nullptr;
    ui::TextView* headline_ = nullptr;
    ui::TextView* subtitle_ = nullptr;
    QWidget* startBox_ = nullptr;
    ActionButton* start_ = nullptr;
};

// The first screen after the UI language: the entry area around the hero.
class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeScreen(std::function<void()> onStart, QWidget* parent = nullptr);
    WelcomeHero* hero() const noexcept { return hero_; }
    EntryProductArea* area() const noexcept { return area_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    EntryProductArea* area_;
    WelcomeHero* hero_;
};

} // namespace kelmora
