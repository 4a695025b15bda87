/*
 * A plain-text input that reports the learner's edits and submits on Enter. Text set by the
 * program and text typed by the learner both change the same document; the settingDraft_ flag
 * tells them apart, so only the learner's changes are emitted. Each change of the document's size
 * asks the surrounding layout to measure again, and contentHeight() gives the height the text
 * needs. The hint is kept whole and shortened to the current width whenever that may have changed.
 */
#include "app/screens/conversation/composer/composer_text_field.h"

#include "app/components/foundation/text_styles.h"
#include "base/detached_task.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace kelmora {

ComposerTextField::ComposerTextField(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field scrolls by caret and wheel; the platform's bar has no place in the design.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus on instead of putting a tab character into the draft.
    setTabChangesFocus(true);
    setAutoFillBackground(false);
    // An opaque text area repaints alone on a key, without the card and its shadows behind it.
    viewport()->setAutoFillBackground(true);
    // Without a margin the document's height is the height of its lines, which contentHeight()
    // counts on.
    document()->setDocumentMargin(0);
    applyLineHeight();
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (settingDraft_)
            return;
        // The text is taken before the signal goes out, so every receiver gets the same draft even
        // if one of them changes the field.
        const QString text = draft();
        runGuarded(QStringLiteral("composer.draft_changed"), [&] { Q_EMIT draftEdited(text); });
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

void ComposerTextField::setFill(const QColor& fill)
{
    QPalette palette = viewport()->palette();
    // Setting a palette causes style work and a repaint, so an unchanged colour ends here.
    if (palette.color(QPalette::Base) == fill)
        return;
    palette.setColor(QPalette::Base, fill);
    viewport()->setPalette(palette);
    setPalette(palette);
}

// Affects later keys and pastes only; line breaks already in the draft stay.
void ComposerTextField::setSingleLine(bool singleLine)
{
    singleLine_ = singleLine;
}

void ComposerTextField::setHint(const QString& hint)
{
    hint_ = hint;
    fitHint();
}

void ComposerTextField::fitHint()
{
    // Before the field has its width, the whole hint: its first layout fits it.
    const QString shown = isVisible() ? fontMetrics().elidedText(hint_, Qt::ElideRight, viewport()->width()) : hint_;
    if (placeholderText() != shown)
        setPlaceholderText(shown);
}

void ComposerTextField::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    fitHint();
}

void ComposerTextField::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    fitHint();
}

void ComposerTextField::setDraft(const QString& text)
{
    // More than a shortcut: setPlainText() drops the undo history and the caret position, so
    // handing the learner's own text back must change nothing.
    if (draft() == text)
        return;
    settingDraft_ = true;
    setPlainText(text);
    // The new text comes with fresh blocks that lack the fixed line height, so it is laid over
    // them again, still under the flag.
    applyLineHeight();
    moveCursor(QTextCursor::End);
    settingDraft_ = false;
    ensureCursorVisible();
}

QString ComposerTextField::draft() const
{
    return toPlainText();
}

// At least one line high, so an empty field does not collapse, and rounded up so that no line is
// cut: a document 40.2 high with a line height of 24 gives 41.
int ComposerTextField::contentHeight() const
{
    const double lines = std::max(1.0, document()->documentLayout()->documentSize().height());
    return int(std::ceil(std::max(lines, TextStyles::composerInput().lineHeight())));
}

void ComposerTextField::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Enter breaks the line only in a multi-line field; in a single-line one it submits as
    // well. Enter is consumed even when no submit action is set, so it never adds a line there.
    if (enter && (singleLine_ || !(event->modifiers() & Qt::ShiftModifier))) {
        event->accept();
        if (submit_)
            runGuarded(QStringLiteral("composer.submit"), [this] { submit_(); });
        return;
    }
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        // The screen scrolls the history with them, as chat programs do.
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ComposerTextField::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    // Keeps a paste on one line: "a", a line break and "b" become "a b".
    if (singleLine_)
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Goes in at the caret, replaces a selection, and is reported as the learner's edit because
    // the flag is down.
    insertPlainText(text);
}

void ComposerTextField::applyLineHeight()
{
    // One fixed line box for every block, as the design's line height asks.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(TextStyles::composerInput().lineHeight(), QTextBlockFormat::FixedHeight);
    // Formatting counts as a content change, so the flag must be up. The earlier value is put
    // back, not false, because setDraft() calls this with the flag already raised.
    const bool wasSetting = settingDraft_;
    settingDraft_ = true;
    all.mergeBlockFormat(format);
    settingDraft_ = wasSetting;
}

} // namespace kelmora
