#pragma once

#include "app/conversation/prompts/prompt_message.h"
#include "app/core/model/domain_enumerations.h"
#include "base/locale.h"

#include <QList>
#include <QString>

namespace kelmora {

struct DialectDetectionMessage {
    LearnerInputChannel channel = LearnerInputChannel::typed;
    QString text{};
};

// The learner's last messages of a main conversation, to be searched for American/British
// differences.
struct DialectDetectionRequest {
    EnglishDialect appVariety = EnglishDialect::us;
    QList<DialectDetectionMessage> messages{};
};

// The detector's system prompt filled from the learner language's row; a StateError
// "No dialect detector prompt for <tag>" without one.
QString dialectDetectorSystemPromptFor(const Locale& learnerLanguage);

namespace DialectDetectorRequestBuilder {

// {"appVariety": "US", "messages": [{"n": 1, "channel": "typed", "text": "…"}, …]}
QString userMessage(const DialectDetectionRequest& request);

// A JSON string literal: control characters, the quotation mark and the backslash escaped, every
// other unit as it is (a lone surrogate becomes U+FFFD, so the document stays valid).
QString jsonString(QStringView text);

PromptMessages messages(const DialectDetectionRequest& request, const Locale& learnerLanguage);

} // namespace DialectDetectorRequestBuilder

} // namespace kelmora
