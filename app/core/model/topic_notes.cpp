/*
 * Builds topic notes from loose JSON values and writes them back as a JSON object. Decoding is
 * lenient except for the main matter: without it there are no notes, while other unusable values
 * become absent or are dropped.
 */
#include "app/core/model/topic_notes.h"

#include "base/loose_json_values.h"

namespace kelmora {

namespace {

// A value that is not an array gives an empty list, the same as an empty array.
QStringList trimmedNonBlankItems(const json::Json& value)
{
    QStringList items;
    if (!value.is_array())
        return items;
    for (const auto& item : value) {
        if (std::optional<QString> text = nonBlankTrimmedText(item))
            items.append(std::move(*text));
    }
    return items;
}

json::Json textList(const QStringList& items)
{
    json::Json list = json::Json::array();
    for (const QString& item : items)
        list.push_back(json::toUtf8(item));
    return list;
}

} // namespace

std::optional<TopicNotes> TopicNotes::tryDecode(const LooseValues& values)
{
    std::optional<QString> matter = nonBlankTrimmedText(values.mainMatter);
    if (!matter)
        return std::nullopt;
    return TopicNotes{
        .mainMatter = std::move(*matter),
        .explored = nonBlankTrimmedText(values.explored),
        .earlierTopics = trimmedNonBlankItems(values.earlierTopics),
        .usedStories = trimmedNonBlankItems(values.usedStories),
    };
}

json::Json TopicNotes::toJson() const
{
    json::Json object = json::Json::object();
    object["mainMatter"] = json::toUtf8(mainMatter);
    // A default-constructed Json is null, so the key is written even when the text is absent, and
    // tryDecode reads that null back as absent.
    object["explored"] = explored ? json::Json(json::toUtf8(*explored)) : json::Json();
    object["earlierTopics"] = textList(earlierTopics);
    object["usedStories"] = textList(usedStories);
    return object;
}

} // namespace kelmora
