#pragma once

#include <QString>
#include <QStringList>

namespace kelmora {

// The paragraphs of a reply as they are spoken one by one and drawn as separate paragraphs:
// pieces between blank lines (also lines holding only white space), trimmed, none empty.
QStringList tutorReplyParagraphs(const QString& text);

} // namespace kelmora
