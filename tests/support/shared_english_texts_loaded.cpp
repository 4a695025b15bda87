/*
 * Loads the texts from the root of the Qt resources.
 */
#include "tests/support/shared_english_texts_loaded.h"

#include "app/texts/shared_english_texts_loader.h"
#include "tests/support/run_coroutine.h"

#include <QDir>

namespace kelmora::test {

void loadAppSharedEnglishTexts()
{
    // The static's initialiser runs once, but runs again on the next call if it threw.
    static const bool loaded = [] {
        runCoroutine(loadSharedEnglishTexts(QDir(QStringLiteral(":/"))));
        return true;
    }();
    (void)loaded;
}

} // namespace kelmora::test
