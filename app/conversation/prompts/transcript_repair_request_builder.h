#pragma once

#include "app/conversation/prompts/prompt_message.h"
#include "base/locale.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelmora {

// How speakers of the learner's first language tend to mispronounce English.
namespace TranscriptRepairAccentTemplates {

// The tendencies of the learner language (zh_Hant and pt_PT share those of zh and pt); a
// StateError "No transcript repair accent points for <tag>" without a row.
QStringList pointsFor(const Locale& learnerLanguage);

// The language as the instruction names it: "Chinese", "Norwegian", "Portuguese", else the
// learner language's English name.
QString spokenLanguageName(const Locale& learnerLanguage);

} // namespace TranscriptRepairAccentTemplates

// The request that fixes sound-alike words of a dictated message and keeps the learner's grammar.
namespace TranscriptRepairRequestBuilder {

QString systemInstructionFor(const Locale& learnerLanguage);

// The tutor's last words as context (when there are any) and the utterance as data.
QString userMessage(const std::optional<QString>& previousTutorContext, const QString& rawTranscript);

PromptMessages messages(const std::optional<QString>& previousTutorContext, const Locale& learnerLanguage,
                        const QString& rawTranscript);

} // namespace TranscriptRepairRequestBuilder

} // namespace kelmora
