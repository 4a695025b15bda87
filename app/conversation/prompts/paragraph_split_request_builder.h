#pragma once

#include "app/conversation/prompts/prompt_message.h"

#include <QString>

namespace kelmora {

// The request that asks where the sentences and paragraphs of a dictated text start.
namespace ParagraphSplitRequestBuilder {

// "Text: " and the text as it is.
QString userMessage(const QString& text);

PromptMessages messages(const QString& text);

} // namespace ParagraphSplitRequestBuilder

} // namespace kelmora
