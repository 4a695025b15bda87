#pragma once

#include "app/texts/learner_language_autonyms.h"

#include <QList>

namespace kelmora {

enum class UiLanguageForm { wide, stacked, compact };

// The sizes of one form of the screen.
struct UiLanguageFormSizes {
    UiLanguageForm form = UiLanguageForm::wide;
    int columns = 3;
    double tileMinimumHeight = 44;
    int titleCharacters = 16;
    double titleSize = 38;
    double medallion = 60;
    // Of the scrolling area and the bottom bar (stacked and compact).
    int horizontalPadding = 48;
    bool operator==(const UiLanguageFormSizes&) const = default;
};

// Wide from 900, stacked from 375, compact below.
UiLanguageFormSizes uiLanguageFormFor(double width);

// The suggested language (from the system's) and the other 30 in menu order.
struct UiLanguageEntries {
    LearnerLanguageAutonym suggested{};
    QList<LearnerLanguageAutonym> others{};
};

UiLanguageEntries uiLanguageEntries(const QString& suggestedTag);

// "ui-language-choice-" and the slug.
QString uiLanguageChoiceId(const LearnerLanguageAutonym& entry);

} // namespace kelmora
