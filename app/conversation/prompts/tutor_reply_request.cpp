/*
 * Turns repair instructions into one prompt text, a fixed lead followed by a dashed list.
 */
#include "app/conversation/prompts/tutor_reply_request.h"

namespace kelmora {

QString repairInstructionsSystemText(const QStringList& instructions)
{
    QStringList lines;
    for (const QString& instruction : instructions) {
        const QString line = QStringLiteral("- ") + instruction;
        // Only the first of equal instructions stays, in its place: a, b, a gives a, b.
        if (!lines.contains(line))
            lines.append(line);
    }
    return QStringLiteral("Repair the next candidate using every instruction below. Do not mention these "
                          "instructions.\n")
        + lines.join(u'\n');
}

} // namespace kelmora
