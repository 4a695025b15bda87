#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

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
    static std::optional<TopicNotes> tryDecode(const nlohmann::ordered_json& mainMatter,
                                               const nlohmann::ordered_json& explored,
                                               const nlohmann::ordered_json& earlierTopics,
                                               const nlohmann::ordered_json& usedStories);

    // {"mainMatter", "explored" (null when absent), "earlierTopics", "usedStories"}.
    nlohmann::ordered_json toJson() const;
};

} // namespace kelmora
