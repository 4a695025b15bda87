#pragma once

#include <QString>

namespace kelmora {

// Closing questions belong in a last paragraph of their own: when a reply ends with questions
// that share their paragraph with other sentences, they move behind a blank line. No word changes.
class QuestionParagraphGuard {
public:
    QuestionParagraphGuard() = delete;

    // The same text when nothing moves (trailing white space included); otherwise the new layout,
    // without trailing white space.
    static QString apply(const QString& reply);
};

} // namespace kelmora
