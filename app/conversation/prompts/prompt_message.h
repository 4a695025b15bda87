#pragma once

#include "app/conversation/client/completion_wire_protocol.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace kelmora {

// A request's messages in the order they are sent.
using PromptMessages = QList<LanguageModelMessage>;

LanguageModelMessage asSystem(QString content);
LanguageModelMessage asAssistant(QString content);
LanguageModelMessage asUser(QString content);

// The size of a request as the history budget counts it.
struct RequestSize {
    qint64 characters = 0; // UTF-16 units of every content
    qint64 messages = 0;

    bool operator==(const RequestSize&) const = default;
};

RequestSize sizeOf(const PromptMessages& messages);

// The text trimmed; blank text fails the request with LanguageModelException "invalid_input"
// before anything is sent.
QString requiredTrimmedText(QStringView text);

} // namespace kelmora
