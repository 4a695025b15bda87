#pragma once

#include "app/screens/setup/ui_language/ui_language_props.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelmora {

namespace ui {
class DecoratedBox;
class TextView;
} // namespace ui
class EntryProductArea;
class LearnerLanguageChoice;
class ActionButton;

// One language of the picker: its own name in its own face and a radio mark.
class UiLanguageChoiceTile : public QAbstractButton {
    Q_OBJECT

public:
    UiLanguageChoiceTile(const LearnerLanguageAutonym& entry, bool selected, double minimumHeight,
                         QWidget* parent = nullptr);
    bool selected() const noexcept { return selected_; }
    ui::TextView* autonym() const noexcept { return autonym_; }
    // Fill and border; the selected one also rings and lifts itself with shadows.
    ui::DecoratedBox* card() const noexcept { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool selected_;
    ui::DecoratedBox* card_;
    ui::TextView* autonym_;
};

// The picker, intro and continue button for the width it gets, rebuilt whenever the previewed
// language changes.
class UiLanguageBody : public QWidget {
    Q_OBJECT

public:
    UiLanguageBody(LearnerLanguageChoice& choice, std::function<void()> onContinue, QWidget* parent = nullptr);

    const UiLanguageFormSizes& form() const noexcept { return form_; }
    ui::TextView* title() const noexcept { return title_; }
    QWidget* continueBox() const noexcept { return continueBox_; }
    ActionButton* continueButton() const noexcept { return continue_; }
    QWidget* bottomBar() const noexcept { return bottomBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildIntro(bool withContinue, QWidget* parent);
    QWidget* buildPicker(QWidget* parent);
    QWidget* buildGrid(const QList<LearnerLanguageAutonym>& entries, QWidget* parent);
    QWidget* buildLearningNote(QWidget* parent);
    QWidget* buildContinue(bool expand, QWidget* parent);

    LearnerLanguageChoice* choice_;
    std::function<void()> onContinue_;
    UiLanguageFormSizes form_;
    bool built_ = false;
    QPointer<QWidget> content_;
    QPointer<QWidget> wideRow_;
    ui::TextView* title_ = nullptr;
    QWidget* continueBox_ = nullptr;
    ActionButton* continue_ = nullptr;
    QWidget* bottomBar_ = nullptr;
};

// The first screen of a first launch: the language of the app's texts. A tap previews, Continue
// confirms.
class UiLanguageScreen : public QWidget {
    Q_OBJECT

public:
    UiLanguageScreen(LearnerLanguageChoice& choice, std::function<void()> onContinue, QWidget* parent = nullptr);
    UiLanguageBody* body() const noexcept { return body_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    EntryProductArea* area_;
    UiLanguageBody* body_;
};

} // namespace kelmora
