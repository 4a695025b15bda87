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

    // The members as read, each of any kind; a JSON null stands for an absent value.
    struct LooseValues {
        json::Json mainMatter{};
        json::Json explored{};
        json::Json earlierTopics{};
        json::Json usedStories{};
    };

    // Notes from loose values: nothing unless the main matter is text that is not blank; list
    // items that are not non-blank text are left out.
    static std::optional<TopicNotes> tryDecode(const LooseValues& values);

    // {"mainMatter", "explored" (null when absent), "earlierTopics", "usedStories"}.
    json::Json toJson() const;
};

} // namespace kelmora
