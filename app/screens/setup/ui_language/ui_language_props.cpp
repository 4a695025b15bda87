/*
 * Chooses the size set for a given width and sorts the languages into the suggested one and the
 * others, with a stable id for each.
 */
#include "app/screens/setup/ui_language/ui_language_props.h"

namespace kelmora {

UiLanguageFormSizes uiLanguageFormFor(double width)
{
    // Tested from the widest down, so the order matters: 900 gives the defaults, which are the
    // wide form, 899 gives stacked and 374 compact.
    if (width >= 900)
        return {};
    if (width >= 375)
        return {.form = UiLanguageForm::stacked,
                .columns = 2,
                .tileMinimumHeight = 48,
                .titleCharacters = 18,
                .titleSize = 30,
                .medallion = 52,
                .horizontalPadding = 20};
    return {.form = UiLanguageForm::compact,
            .columns = 2,
            .tileMinimumHeight = 48,
            .titleCharacters = 18,
            .titleSize = 28,
            .medallion = 52,
            .horizontalPadding = 16};
}

UiLanguageEntries uiLanguageEntries(const QString& suggestedTag)
{
    UiLanguageEntries entries;
    entries.suggested = LearnerLanguageAutonyms::of(suggestedTag);
    for (const LearnerLanguageAutonym& entry : LearnerLanguageAutonyms::all()) {
        // Matching by code keeps the suggested language from being offered a second time.
        if (entry.code != entries.suggested.code)
            entries.others.append(entry);
    }
    return entries;
}

QString uiLanguageChoiceId(const LearnerLanguageAutonym& entry)
{
    return QStringLiteral("ui-language-choice-") + entry.slug();
}

} // namespace kelmora
