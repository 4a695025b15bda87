/*
 * Walks the text once and notes where each code point begins.
 */
#include "host/platform/speech_synthesis/speech_rendering.h"

namespace kelmora::platform {

std::vector<qsizetype> utf16OffsetsOfCodePoints(const QString& text)
{
    std::vector<qsizetype> offsets;
    offsets.reserve(std::size_t(text.size()) + 1);
    for (qsizetype index = 0; index < text.size(); ++index) {
        offsets.push_back(index);
        // "a", a surrogate pair and "b" give 0, 1, 3, 4; an unpaired surrogate gets its own entry.
        if (text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
            ++index;
    }
    offsets.push_back(text.size());
    return offsets;
}

} // namespace kelmora::platform
