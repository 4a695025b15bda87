/*
 * Shortens a system voice's name for display by finding where a trailing quality suffix starts and
 * cutting there. The search runs backwards from the end of the name, so the same words earlier in
 * it are left alone.
 */
#include "app/core/model/system_voice.h"

#include "base/text.h"

namespace kelmora {

namespace {

qsizetype endWithoutTrailingSpace(QStringView name, qsizetype end)
{
    while (end > 0 && text::isTrimmable(name[end - 1].unicode()))
        --end;
    return end;
}

// Where the quality suffix begins, or -1 when the name has none.
qsizetype qualitySuffixStart(QStringView name)
{
    qsizetype end = endWithoutTrailingSpace(name, name.size());
    if (end == 0 || name[end - 1] != u')')
        return -1;
    --end;
    // "Ava (Premium)" has its closing bracket at 12, so the word starts at 5, the bracket before
    // it is at 4, and dropping the space gives 3: "Ava".
    for (QStringView word : {QStringView(u"enhanced"), QStringView(u"premium")}) {
        const qsizetype wordStart = end - word.size();
        if (wordStart < 1 || name.sliced(wordStart, word.size()).compare(word, Qt::CaseInsensitive) != 0
            || name[wordStart - 1] != u'(')
            continue;
        return endWithoutTrailingSpace(name, wordStart - 1);
    }
    return -1;
}

} // namespace

QString voiceDisplayName(QStringView name)
{
    const qsizetype suffixStart = qualitySuffixStart(name);
    // -1 means no suffix, 0 that nothing stands before it.
    if (suffixStart <= 0)
        return name.toString();
    return name.first(suffixStart).toString();
}

} // namespace kelmora
