/*
 * Checks, without a window or widgets, how the composer's inputs become what it shows. Each table
 * builds ProfileComposerInputs, passes them to profileComposerView and compares parts of the
 * returned view: the send, clear and leading controls, the element id and the error. The last test
 * carries the error one step on, from its enum value to the English sentence. The tests share no
 * mutable state, so rows can be added in any order.
 */
#include "app/conversation/client/language_model_exception.h"
#include "app/screens/setup/profile_setup/profile_setup_props.h"
#include "app/texts/app_localizations.h"
#include "app/texts/app_localizations_lookup.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using Mode = ProfileComposerMode;
using Status = ProfileSetupStatus;

TEST(ProfileComposerView, SendNeedsAnIdleUnlockedNonBlankDraft)
{
    // A row names just the inputs it varies; the others keep their defaults, which stand for an
    // idle composer.
    struct Case {
        const char* name;
        ProfileComposerInputs inputs;
        bool canSubmit;
        bool canStart;
        bool clear;
    };
    // " \t " is not empty, yet it counts as no draft: no submit and no clear. Starting a new
    // attempt does not need a draft, while submitting, extracting, recording and processing block
    // both it and sending. Clear follows the draft alone, so "Ana" keeps it even in the locked
    // rows.
    const Case cases[] = {
        {"empty draft", {.draft = QString()}, false, true, false},
        {"blank draft", {.draft = QStringLiteral(" \t ")}, false, true, false},
        {"a name", {.draft = QStringLiteral("Ana")}, true, true, true},
        {"while submitting", {.submitting = true, .draft = QStringLiteral("Ana")}, false, false, true},
        {"while extracting", {.status = Status::extractingName, .draft = QStringLiteral("Ana")}, false, false, true},
        {"while recording", {.mode = Mode::recording, .draft = QStringLiteral("Ana")}, false, false, true},
        {"while processing", {.mode = Mode::processing, .draft = QStringLiteral("Ana")}, false, false, true},
    };
    for (const Case& c : cases) {
        const ProfileComposerView view = profileComposerView(c.inputs);
        EXPECT_EQ(view.canSubmit, c.canSubmit) << c.name;
        EXPECT_EQ(view.canStartNewAttempt, c.canStart) << c.name;
        EXPECT_EQ(view.showsClear, c.clear) << c.name;
    }
}

TEST(ProfileComposerView, LeadingControlAndModeIds)
{
    struct Case {
        ProfileComposerInputs inputs;
        ProfileLeadingControl leading;
        const char* id;
        bool send;
    };
    // The mode outranks the transcribed flag: with the flag set, recording still leads with stop
    // and processing with the microphone. Send is hidden while recording but stays in view while
    // processing, where the table above shows it cannot submit.
    const Case cases[] = {
        {{}, ProfileLeadingControl::microphone, "composer-idle", true},
        {{.transcribed = true}, ProfileLeadingControl::rerecord, "composer-idle", true},
        {{.status = Status::nameNeedsCorrection}, ProfileLeadingControl::rerecord, "composer-idle", true},
        {{.mode = Mode::recording, .transcribed = true}, ProfileLeadingControl::stop, "composer-recording", false},
        {{.mode = Mode::processing, .transcribed = true},
         ProfileLeadingControl::microphone,
         "composer-processing",
         true},
    };
    for (const Case& c : cases) {
        const ProfileComposerView view = profileComposerView(c.inputs);
        EXPECT_EQ(view.leading, c.leading) << c.id;
        EXPECT_EQ(view.elementId, QString::fromUtf8(c.id));
        EXPECT_EQ(view.showsSend, c.send) << c.id;
    }
}

std::exception_ptr modelFailure(const char* code)
{
    // Packs the failure into an exception_ptr without throwing it, so a row can carry it as plain
    // data. The view has to look inside the pointer, since the failure rows below differ only in
    // this code.
    return std::make_exception_ptr(LanguageModelException(LanguageModelFailure{.code = QString::fromLatin1(code)}));
}

TEST(ProfileComposerView, TheScreensOwnErrorWinsOverTheSessionsStatus)
{
    struct Case {
        const char* name;
        ProfileComposerInputs inputs;
        std::optional<ProfileInputError> error;
    };
    // For a failed status the field and the failure code decide: the name field gives nameParse,
    // worker_transport or worker_timeout turn that into serviceUnreachable, and the level field
    // gives save. An inputError wins over the status, as the last row shows.
    const Case cases[] = {
        {"editing", {}, std::nullopt},
        {"dictation error while editing",
         {.inputError = ProfileInputError::speechRecognition},
         ProfileInputError::speechRecognition},
        {"no valid name", {.status = Status::nameNeedsCorrection}, ProfileInputError::nameParse},
        {"extraction failed", {.status = Status::failed}, ProfileInputError::nameParse},
        {"extraction refused by the model",
         {.status = Status::failed, .failure = modelFailure("http_422")},
         ProfileInputError::nameParse},
        {"tutoring service unreachable",
         {.status = Status::failed, .failure = modelFailure("worker_transport")},
         ProfileInputError::serviceUnreachable},
        {"tutoring service timed out",
         {.status = Status::failed, .failure = modelFailure("worker_timeout")},
         ProfileInputError::serviceUnreachable},
        {"save failed", {.field = ProfileField::level, .status = Status::failed}, ProfileInputError::save},
        {"dictation error over a status",
         {.status = Status::nameNeedsCorrection, .inputError = ProfileInputError::speechRecognition},
         ProfileInputError::speechRecognition},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profileComposerView(c.inputs).error, c.error) << c.name;
}

TEST(ProfileComposerView, AnUnreachableServiceIsWordedAsSuchNotAsAnUnreadableName)
{
    // The locale is fixed to English, so the expected sentences do not depend on the machine's
    // language.
    const std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations(Locale(QStringLiteral("en")));
    EXPECT_EQ(profileInputErrorText(*texts, ProfileInputError::serviceUnreachable),
              QStringLiteral("Can't connect to the tutor. Try again."));
    EXPECT_EQ(profileInputErrorText(*texts, ProfileInputError::nameParse),
              QStringLiteral("Your name couldn't be read. Type just your name or a full sentence and try again."));
}

} // namespace
} // namespace kelmora::test
