/*
 * Reads members and text out of JSON of unknown shape, answering with null or nothing where the
 * expected value is missing.
 */
#include "base/loose_json_values.h"

#include "base/text.h"

namespace kelmora {

const json::Json& memberOrNull(const json::Json& object, std::string_view key)
{
    // Static, because the function returns a reference that must outlive the call.
    static const json::Json null;
    const json::Json* member = json::findMember(object, key);
    return member ? *member : null;
}

std::optional<QString> nonBlankTrimmedText(const json::Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    QString trimmed = text::trim(json::toQString(value.get_ref<const std::string&>()));
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace kelmora
