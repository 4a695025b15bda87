#pragma once

#include <QTextEdit>

#include <functional>

namespace kelmora {

// The composer's text field: plain text only, Enter submits (Shift+Enter breaks the line unless
// the field is single-line), Page Up and Page Down go on to its parents, and its preferred height
// follows its text.
class ComposerTextField : public QTextEdit {
    Q_OBJECT

public:
    explicit ComposerTextField(QWidget* parent = nullptr);

    void setSubmit(std::function<void()> submit) { submit_ = std::move(submit); }
    void setSingleLine(bool singleLine);
    // The colour behind the text, the same as the outline's fill.
    void setFill(const QColor& fill);
    // The hint an empty field shows, kept on its one line: where the field is too narrow for it
    // (a phone's width) it ends in an ellipsis, as Qt would otherwise wrap it past the field.
    void setHint(const QString& hint);
    // Replaces the text only when it differs, so the caret stays where the learner typed.
    void setDraft(const QString& text);
    QString draft() const;
    // The height the text needs at the current width.
    int contentHeight() const;

Q_SIGNALS:
    void draftEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void applyLineHeight();
    void fitHint();

    std::function<void()> submit_;
    QString hint_;
    bool singleLine_ = false;
    bool settingDraft_ = false;
};

} // namespace kelmora
