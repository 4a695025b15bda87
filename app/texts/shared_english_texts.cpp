#include "app/texts/shared_english_texts.h"

#include "app/texts/text_placeholders.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/loose_json_values.h"
#include "base/text.h"

#include <memory>

namespace kelmora {

namespace {

using json::Json;

bool sameNames(const QStringList& names, const QStringList& others)
{
    if (names.size() != others.size())
        return false;
    for (const QString& name : others) {
        if (!names.contains(name))
            return false;
    }
    return true;
}

QString joined(const QStringList& names, char16_t open, char16_t close)
{
    return QChar(open) + names.join(QStringLiteral(", ")) + QChar(close);
}

QString fromUtf8(const std::string& text)
{
    return json::toQString(text);
}

QStringList objectKeys(const Json& object)
{
    QStringList keys;
    for (const auto& [key, value] : object.items())
        keys.append(fromUtf8(key));
    return keys;
}

std::shared_ptr<const SharedEnglishTexts>& installedTexts()
{
    static std::shared_ptr<const SharedEnglishTexts> texts;
    return texts;
}

} // namespace

SharedEnglishTexts SharedEnglishTexts::parse(QByteArrayView source)
{
    const Json document = json::decode(source);
    if (!document.is_object())
        throw FormatError(QStringLiteral("shared English texts must be a JSON object"));

    SharedEnglishTexts texts;
    for (const auto& [key, value] : document.items()) {
        if (key.starts_with('@') || !value.is_string())
            continue;
        const QString textKey = fromUtf8(key);
        const Json& metadata = memberOrNull(document, '@' + key);
        const Json& description = memberOrNull(metadata, "description");
        if (!description.is_string() || text::isBlank(fromUtf8(description.get_ref<const std::string&>())))
            throw FormatError(QStringLiteral("shared English text %1 has no description").arg(textKey));

        const Json& declared = memberOrNull(metadata, "placeholders");
        const QStringList placeholders = declared.is_object() ? objectKeys(declared) : QStringList();
        const QString text = fromUtf8(value.get_ref<const std::string&>());
        const QStringList parameters = placeholderNames(text);
        if (!sameNames(parameters, placeholders)) {
            throw FormatError(QStringLiteral("shared English text %1: parameters %2 differ from placeholders %3")
                                  .arg(textKey, joined(parameters, u'{', u'}'), joined(placeholders, u'{', u'}')));
        }
        texts.texts_.insert(textKey, text);
    }
    return texts;
}

QString SharedEnglishTexts::text(SharedText key, const TextParameters& parameters) const
{
    return lookup(memberName(key), parameters);
}

QString SharedEnglishTexts::tutorGreeting(QStringView tutorId, int index) const
{
    return lookup(QStringLiteral("tutorGreeting.") + tutorId.toString() + u'.' + QString::number(index), {});
}

QString SharedEnglishTexts::lookup(const QString& key, const TextParameters& parameters) const
{
    const auto found = texts_.constFind(key);
    if (found == texts_.cend())
        throw StateError(QStringLiteral("Unknown shared English text: ") + key);
    const QStringList names = placeholderNames(*found);
    const QStringList given = parameters.keys();
    if (!sameNames(names, given)) {
        throw ArgumentError(QStringLiteral("parameters"),
                            QStringLiteral("Shared English text %1 takes %2, got %3")
                                .arg(key, joined(names, u'{', u'}'), joined(given, u'(', u')')));
    }
    return fillPlaceholders(*found, parameters);
}

const SharedEnglishTexts& sharedEnglishTexts()
{
    const auto& texts = installedTexts();
    if (!texts) {
        throw StateError(QStringLiteral(
            "Shared English texts have not been loaded (call loadSharedEnglishTexts before starting the root view)."));
    }
    return *texts;
}

QString sharedText(SharedText key, const TextParameters& parameters)
{
    return sharedEnglishTexts().text(key, parameters);
}

void installSharedEnglishTexts(SharedEnglishTexts texts)
{
    installedTexts() = std::make_shared<const SharedEnglishTexts>(std::move(texts));
}

} // namespace kelmora
