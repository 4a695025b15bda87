/*
 * Funnels changes of text and caret through edit, which signals only real changes.
 */
#include "app/screens/conversation/composer_draft.h"

#include <algorithm>

namespace kelmora {

void ComposerDraft::edit(QString text, qsizetype caret)
{
    // A caret of 9 in a text of 5 characters becomes 5.
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    if (text == text_ && caret == caret_)
        return;
    text_ = std::move(text);
    caret_ = caret;
    Q_EMIT changed();
}

void ComposerDraft::setTextWithCaretAtEnd(QString text)
{
    // Read before the move, which may leave text empty.
    const qsizetype end = text.size();
    edit(std::move(text), end);
}

} // namespace kelmora
