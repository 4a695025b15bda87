#include "app/texts/locale_source.h"

#include "base/errors.h"

#include <nlohmann/json.hpp>

#include <set>

namespace kelmora {

namespace {

using Json = nlohmann::ordered_json;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Parses the document and notes the keys that appear more than once at its top level, which
// the JSON reader alone would keep silently, one of them.
Json parseNotingDuplicates(QByteArrayView bytes, std::set<std::string>& duplicates)
{
    std::set<std::string> seen;
    const Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second)
            duplicates.insert(parsed.get<std::string>());
        return true;
    };
    return Json::parse(bytes.begin(), bytes.end(), watch);
}

} // namespace

QString LocaleSourceIssue::toString() const
{
    return key.isEmpty() ? QStringLiteral("%1: %2").arg(file, reason)
                         : QStringLiteral("%1: %2: %3").arg(file, key, reason);
}

LocaleSource LocaleSource::parse(const QString& fileName, QByteArrayView bytes)
{
    LocaleSource source;
    source.fileName_ = fileName;
    const auto report = [&](const QString& key, const QString& reason) {
        source.issues_.append(LocaleSourceIssue{fileName, key, reason});
    };

    Json document;
    std::set<std::string> duplicates;
    try {
        document = parseNotingDuplicates(bytes, duplicates);
    } catch (const Json::exception& error) {
        report({}, QStringLiteral("not valid JSON: %1").arg(QString::fromUtf8(error.what())));
        return source;
    }
    if (!document.is_object()) {
        report({}, QStringLiteral("must be a JSON object"));
        return source;
    }
    for (const std::string& key : duplicates)
        report(fromUtf8(key), QStringLiteral("given more than once"));

    for (const auto& [rawKey, value] : document.items()) {
        const QString key = fromUtf8(rawKey);
        if (duplicates.count(rawKey))
            continue;
        if (key == u"@@locale") {
            if (value.is_string())
                source.declaredLocale_ = fromUtf8(value.get<std::string>());
            else
                report(key, QStringLiteral("must be a text"));
            continue;
        }
        if (key.startsWith(u'@'))
            continue;
        if (!value.is_string()) {
            report(key, QStringLiteral("must be a text"));
            continue;
        }
        const QString text = fromUtf8(value.get<std::string>());
        try {
            source.entries_.insert(key, Entry{text, MessagePattern::parse(text)});
            source.keys_.append(key);
        } catch (const FormatError& error) {
            report(key, error.message());
        }
    }
    return source;
}

bool LocaleSource::contains(QStringView key) const
{
    return entries_.contains(key.toString());
}

const MessagePattern* LocaleSource::pattern(QStringView key) const
{
    const auto found = entries_.constFind(key.toString());
    return found == entries_.constEnd() ? nullptr : &found->pattern;
}

QString LocaleSource::sourceText(QStringView key) const
{
    const auto found = entries_.constFind(key.toString());
    return found == entries_.constEnd() ? QString() : found->source;
}

} // namespace kelmora
