#pragma once

#include <QObject>
#include <QString>

namespace kelmora {

// A draft of the composer: its text and where the caret stands. The screen's controller owns it;
// the composer's field edits it and follows changed().
class ComposerDraft : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString& text() const noexcept { return text_; }
    qsizetype caret() const noexcept { return caret_; }

    // The caret is held inside the text.
    void edit(QString text, qsizetype caret);
    void setTextWithCaretAtEnd(QString text);
    void clear() { setTextWithCaretAtEnd({}); }

Q_SIGNALS:
    void changed();

private:
    QString text_;
    qsizetype caret_ = 0;
};

} // namespace kelmora
