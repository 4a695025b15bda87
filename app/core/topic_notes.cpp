#include "app/core/topic_notes.h"

#include "app/core/text.h"

namespace kelmora {

namespace {

std::optional<QString> trimmedNonBlankText(const nlohmann::ordered_json& value)
{
    if (!value.is_string())
        return std::nullopt;
    QString trimmed = text::trim(QString::fromStdString(value.get_ref<const std::string&>()));
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QStringList trimmedNonBlankItems(const nlohmann::ordered_json& value)
{
    QStringList items;
    if (!value.is_array())
        return items;
    for (const auto& item : value) {
        if (std::optional<QString> text = trimmedNonBlankText(item))
            items.append(std::move(*text));
    }
    return items;
}

nlohmann::ordered_json textList(const QStringList& items)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& item : items)
        list.push_back(item.toStdString());
    return list;
}

} // namespace

std::optional<TopicNotes> TopicNotes::tryDecode(const nlohmann::ordered_json& mainMatter,
                                                const nlohmann::ordered_json& explored,
                                                const nlohmann::ordered_json& earlierTopics,
                                                const nlohmann::ordered_json& usedStories)
{
    std::optional<QString> matter = trimmedNonBlankText(mainMatter);
    if (!matter)
        return std::nullopt;
    return TopicNotes{
        .mainMatter = std::move(*matter),
        .explored = trimmedNonBlankText(explored),
        .earlierTopics = trimmedNonBlankItems(earlierTopics),
        .usedStories = trimmedNonBlankItems(usedStories),
    };
}

nlohmann::ordered_json TopicNotes::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["mainMatter"] = mainMatter.toStdString();
    object["explored"] = explored ? nlohmann::ordered_json(explored->toStdString()) : nlohmann::ordered_json();
    object["earlierTopics"] = textList(earlierTopics);
    object["usedStories"] = textList(usedStories);
    return object;
}

} // namespace kelmora
