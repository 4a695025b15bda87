#include "tests/support/prompt_tables_loaded.h"

#include "app/conversation/prompts/prompt_tables_loader.h"
#include "tests/support/run_coroutine.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <QDir>

namespace kelmora::test {

void loadAppPromptTables()
{
    loadAppSharedEnglishTexts();
    static const bool loaded = [] {
        runCoroutine(loadPromptTables(QDir(QStringLiteral(":/"))));
        return true;
    }();
    (void)loaded;
}

} // namespace kelmora::test
