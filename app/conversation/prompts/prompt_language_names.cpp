/*
 * Gives prompts their wording for the dialect; every value except us reads as British.
 */
#include "app/conversation/prompts/prompt_language_names.h"

namespace kelmora {

QString dialectPromptName(EnglishDialect dialect)
{
    return dialect == EnglishDialect::us ? QStringLiteral("American English") : QStringLiteral("British English");
}

} // namespace kelmora
