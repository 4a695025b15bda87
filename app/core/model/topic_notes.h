#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelmora {

// The model's running notes on the conversation's topic, carried on a reply and fed back into
// later requests. Every text is trimmed and not blank.
struct TopicNotes {
    QString mainMatter{};
    std::optional<QString> explored{};
    QStringList earlierTopics{};
    QStringList usedStories{};

    // Notes from loose values (a JSON null stands for an absent value): nothing unless the main
    // matter is text that is not blank; list items that are not non-blank text are left out.
    static std::optional<TopicNotes> tryDecode(const json::Json& mainMatter, const json::Json& explored,
                                               const json::Json& earlierTopics, const json::Json& usedStories);

    // {"mainMatter", "explored" (null when absent), "earlierTopics", "usedStories"}.
    json::Json toJson() const;
};

} // namespace kelmora
