#include "app/core/application_data_codec.h"

#include "app/core/loose_json_values.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelmora {

namespace {

using json::Json;
using Element = simdjson::dom::element;
using ElementType = simdjson::dom::element_type;

constexpr qint64 dataFileVersion = 5;

// ---------------------------------------------------------------------------------------------
// Encoding
//
// The file is written straight from the state: going through a JSON tree costs more than the
// whole save of a large state. The text is exactly what json::encode writes for the same
// values (tests compare the two).

class FileWriter {
public:
    QByteArray take() { return std::move(out_); }

    void openObject()
    {
        separate();
        out_ += '{';
        first_ = true;
    }
    void closeObject()
    {
        out_ += '}';
        first_ = false;
    }
    void openList()
    {
        separate();
        out_ += '[';
        first_ = true;
    }
    void closeList()
    {
        out_ += ']';
        first_ = false;
    }
    // A value written by another FileWriter.
    void encoded(QByteArrayView json)
    {
        separate();
        out_ += json;
    }

    // A key of the file's own (plain ASCII, nothing to escape).
    void key(const char* name)
    {
        separate();
        out_ += '"';
        out_ += name;
        out_ += "\":";
        first_ = true;
    }
    // A key that is data (a tutor id, a language tag).
    void key(const QString& name)
    {
        text(name);
        out_ += ':';
        first_ = true;
    }

    // A member of the file's own: its key and its value.
    void field(const char* name, qint64 value)
    {
        key(name);
        integer(value);
    }
    // A literal would otherwise convert to bool and be written as true.
    void field(const char* name, const char* value) = delete;
    void field(const char* name, bool value)
    {
        key(name);
        boolean(value);
    }
    void field(const char* name, const QString& value)
    {
        key(name);
        text(value);
    }
    void field(const char* name, const std::optional<QString>& value)
    {
        key(name);
        optionalText(value);
    }
    template <typename E>
        requires std::is_enum_v<E>
    void field(const char* name, E member)
    {
        key(name);
        this->name(member);
    }

    void text(QStringView value)
    {
        separate();
        out_ += '"';
        appendEscapedUtf8(value);
        out_ += '"';
    }
    void optionalText(const std::optional<QString>& value)
    {
        if (value)
            text(*value);
        else
            null();
    }
    void integer(qint64 value)
    {
        separate();
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        out_.append(digits, end - digits);
    }
    // Costs in the shortest form that reads back to the same double, as json::encode writes them.
    void cost(double value)
    {
        separate();
        out_ += QByteArrayView(Json(std::isfinite(value) ? value : 0.0).dump());
    }
    void boolean(bool value)
    {
        separate();
        out_ += value ? "true" : "false";
    }
    void null()
    {
        separate();
        out_ += "null";
    }
    template <typename E>
    void name(E member)
    {
        const std::string_view written = memberNameView(member);
        separate();
        out_ += '"';
        out_.append(written.data(), qsizetype(written.size()));
        out_ += '"';
    }
    // A small value made elsewhere as JSON (topic notes): only texts, lists, objects and null.
    void value(const Json& value)
    {
        switch (value.type()) {
        case Json::value_t::object:
            openObject();
            for (const auto& [name, member] : value.items()) {
                key(json::toQString(name));
                this->value(member);
            }
            closeObject();
            return;
        case Json::value_t::array:
            openList();
            for (const Json& item : value)
                this->value(item);
            closeList();
            return;
        case Json::value_t::string:
            text(json::toQString(value.get_ref<const std::string&>()));
            return;
        default:
            separate();
            out_ += json::encode(value);
            return;
        }
    }

private:
    void separate()
    {
        if (!first_)
            out_ += ',';
        first_ = false;
    }

    // UTF-8 with JSON's escapes; an unpaired surrogate becomes U+FFFD. Written through a pointer
    // into room made for the longest form (six bytes a unit, for \u00XX); QByteArray leaves that
    // room uninitialised and grows geometrically.
    void appendEscapedUtf8(QStringView value)
    {
        static constexpr char hex[] = "0123456789abcdef";
        const qsizetype start = out_.size();
        out_.resize(start + value.size() * 6);
        char* out = out_.data() + start;
        const char16_t* units = value.utf16();
        const qsizetype size = value.size();
        for (qsizetype i = 0; i < size; ++i) {
            char32_t unit = units[i];
            if (unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '\\') {
                *out++ = char(unit);
                continue;
            }
            if (unit < 0x80) {
                *out++ = '\\';
                switch (unit) {
                case '"': *out++ = '"'; break;
                case '\\': *out++ = '\\'; break;
                case '\b': *out++ = 'b'; break;
                case '\f': *out++ = 'f'; break;
                case '\n': *out++ = 'n'; break;
                case '\r': *out++ = 'r'; break;
                case '\t': *out++ = 't'; break;
                default:
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = hex[unit >> 4];
                    *out++ = hex[unit & 0xF];
                }
                continue;
            }
            if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
                unit = QChar::surrogateToUcs4(char16_t(unit), units[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(unit)) {
                unit = 0xFFFD;
            }
            if (unit < 0x800) {
                *out++ = char(0xC0 | (unit >> 6));
            } else if (unit < 0x10000) {
                *out++ = char(0xE0 | (unit >> 12));
                *out++ = char(0x80 | ((unit >> 6) & 0x3F));
            } else {
                *out++ = char(0xF0 | (unit >> 18));
                *out++ = char(0x80 | ((unit >> 12) & 0x3F));
                *out++ = char(0x80 | ((unit >> 6) & 0x3F));
            }
            *out++ = char(0x80 | (unit & 0x3F));
        }
        out_.resize(out - out_.data());
    }

    QByteArray out_;
    bool first_ = true;
};

void writeTextList(FileWriter& writer, const QStringList& items)
{
    writer.openList();
    for (const QString& item : items)
        writer.text(item);
    writer.closeList();
}

void writeUsage(FileWriter& writer, const ModelUsage& usage)
{
    writer.openObject();
    writer.field("cacheHitTokens", usage.cacheHitTokens);
    writer.field("cacheMissTokens", usage.cacheMissTokens);
    writer.field("completionTokens", usage.completionTokens);
    writer.key("costUsd");
    writer.cost(usage.costUsd);
    writer.field("unpricedCalls", usage.unpricedCalls);
    writer.closeObject();
}

void writeLedger(FileWriter& writer, const ConversationLedger& ledger)
{
    writer.openObject();
    writer.field("historyWindowStart", ledger.historyWindowStart());
    writer.field("lastSentHistoryTurns", ledger.lastSentHistoryTurns());
    writer.key("usageTotal");
    writeUsage(writer, ledger.usageTotal());
    writer.key("usageLastTurn");
    writeUsage(writer, ledger.usageLastTurn());
    writer.key("usageOpenExchange");
    writeUsage(writer, ledger.usageOpenExchange());
    writer.field("usageFromTurn", ledger.usageFromTurn());
    writer.field("lastRequestInputTokens", ledger.lastRequestInputTokens());
    writer.field("lastRequestInputChars", ledger.lastRequestInputChars());
    writer.closeObject();
}

void writeConfiguration(FileWriter& writer, const UserConfiguration& configuration)
{
    writer.openObject();
    writer.field("currentEnglishDialect", configuration.currentEnglishDialect);
    writer.field("usFemaleVoiceId", configuration.usFemaleVoiceId);
    writer.field("usMaleVoiceId", configuration.usMaleVoiceId);
    writer.field("ukFemaleVoiceId", configuration.ukFemaleVoiceId);
    writer.field("ukMaleVoiceId", configuration.ukMaleVoiceId);
    writer.key("userProfile");
    if (const std::optional<UserProfile>& profile = configuration.userProfile) {
        writer.openObject();
        writer.field("name", profile->name);
        writer.field("englishLevel", profile->englishLevel);
        writer.closeObject();
    } else {
        writer.null();
    }
    const SpeechInputSetup& setup = configuration.speechInputSetup;
    writer.key("speechInputSetup");
    writer.openObject();
    writer.field("microphoneConfirmed", setup.microphoneConfirmed);
    writer.field("usSpeechRecognitionConfirmed", setup.usSpeechRecognitionConfirmed);
    writer.field("ukSpeechRecognitionConfirmed", setup.ukSpeechRecognitionConfirmed);
    writer.closeObject();
    writer.closeObject();
}

void writeCard(FileWriter& writer, const DialectDifference& difference)
{
    writer.openObject();
    writer.field("americanEnglishForm", difference.americanEnglishForm);
    writer.field("britishEnglishForm", difference.britishEnglishForm);
    writer.field("kind", difference.kind);
    writer.field("meaningSentence", difference.meaningSentence);
    if (difference.englishExplanation) {
        writer.field("englishExplanation", *difference.englishExplanation);
    }
    writer.closeObject();
}

void writeReply(FileWriter& writer, const TutorReply& reply)
{
    writer.openObject();
    writer.field("reply", reply.reply);
    if (!reply.learnerTranslations.isEmpty()) {
        writer.key("learnerTranslations");
        writer.openObject();
        for (const auto& [language, translation] : reply.learnerTranslations) {
            writer.key(language);
            writer.text(translation);
        }
        writer.closeObject();
    }
    writer.key("correctionKind");
    if (reply.correctionEnglishForm)
        writer.name(reply.correctionKind.value_or(CorrectionKind::grammar));
    else
        writer.null();
    writer.field("correctionEnglishForm", reply.correctionEnglishForm);
    writer.field("correctionExplanation", reply.correctionExplanation);
    if (!reply.dialectDifferences.isEmpty()) {
        writer.key("dialectDifferences");
        writer.openList();
        for (const DialectDifference& difference : reply.dialectDifferences)
            writeCard(writer, difference);
        writer.closeList();
    }
    if (reply.topicNotes) {
        writer.key("topicNotes");
        writer.value(reply.topicNotes->toJson());
    }
    if (reply.move) {
        writer.field("move", *reply.move);
    }
    if (reply.errorScan) {
        writer.key("errorScan");
        writeTextList(writer, *reply.errorScan);
    }
    if (reply.learnerGoal) {
        const std::string_view word = learnerGoalWireWord(*reply.learnerGoal);
        writer.field("learnerGoal", QString::fromLatin1(word.data(), qsizetype(word.size())));
    }
    if (reply.goalEvidence) {
        writer.field("goalEvidence", *reply.goalEvidence);
    }
    if (reply.topicChanged) {
        writer.field("topicChanged", *reply.topicChanged);
    }
    writer.closeObject();
}

void writeTurns(FileWriter& writer, const TurnList& turns)
{
    writer.openList();
    for (const ConversationTurn& turn : turns) {
        writer.openObject();
        writer.field("id", turn.id);
        writer.field("variantChange", turn.variantChange);
        writer.field("userMessage", turn.userMessage);
        if (turn.inputChannel == LearnerInputChannel::speech) {
            writer.field("inputChannel", LearnerInputChannel::speech);
        }
        writer.key("tutorReply");
        writeReply(writer, turn.tutorReply);
        writer.closeObject();
    }
    writer.closeList();
}

void writeTraining(FileWriter& writer, const TrainingConversation& training)
{
    writer.openObject();
    writer.field("openingUserMessage", training.openingUserMessage);
    writer.key("turns");
    writeTurns(writer, training.turns);
    writer.closeObject();
}

// An object of the map's entries in its order, each value written by `write`.
template <typename V, typename Write>
void writeMap(FileWriter& writer, const OrderedMap<V>& map, Write&& write)
{
    writer.openObject();
    for (const auto& [key, value] : map) {
        writer.key(key);
        write(writer, value);
    }
    writer.closeObject();
}

// ---------------------------------------------------------------------------------------------
// Decoding

// Where a value sits, written as the error texts name it: "$", "$.conversations.yaoshen[3]". Made
// of segments on the stack and put into words only when a check fails.
class Path {
public:
    static Path root() { return Path(nullptr, QStringLiteral("$"), -1); }

    Path member(const QString& key) const { return Path(this, key, -1); }
    Path item(qsizetype index) const { return Path(this, QString(), index); }

    QString text() const
    {
        if (!parent_)
            return segment_;
        return parent_->text() + (index_ >= 0 ? u'[' + QString::number(index_) + u']' : u'.' + segment_);
    }

private:
    Path(const Path* parent, QString segment, qsizetype index)
        : parent_(parent)
        , segment_(std::move(segment))
        , index_(index)
    {
    }

    const Path* parent_;
    QString segment_;
    qsizetype index_;
};

[[noreturn]] void fail(const Path& path, const QString& problem)
{
    throw FormatError(path.text() + problem);
}

[[noreturn]] void fail(const QString& message)
{
    throw FormatError(message);
}

// A member that is not there reads as null, like one written as null.
class Value {
public:
    Value() = default;
    explicit Value(Element element)
        : element_(element)
        , present_(true)
    {
    }

    bool isNull() const { return !present_ || element_.type() == ElementType::NULL_VALUE; }
    bool isObject() const { return present_ && element_.type() == ElementType::OBJECT; }
    bool isList() const { return present_ && element_.type() == ElementType::ARRAY; }
    bool isText() const { return present_ && element_.type() == ElementType::STRING; }
    bool isBoolean() const { return present_ && element_.type() == ElementType::BOOL; }
    bool isNumber() const { return present_ && element_.is_number(); }
    // A JSON integer within the 64-bit range (5.0 is none, neither is 2^63).
    std::optional<qint64> integer() const
    {
        if (!present_ || element_.type() != ElementType::INT64)
            return std::nullopt;
        return element_.get_int64().value_unsafe();
    }
    double number() const { return element_.get_double().value_unsafe(); }
    bool boolean() const { return element_.get_bool().value_unsafe(); }
    std::string_view utf8() const { return element_.get_string().value_unsafe(); }
    QString text() const { return textOf(utf8()); }
    Element element() const { return element_; }

    // The member with that key; for a key written twice, the last one (as json::decode reads it).
    Value member(std::string_view key) const
    {
        Value found;
        if (isObject()) {
            for (const auto field : object()) {
                if (field.key == key)
                    found = Value(field.value);
            }
        }
        return found;
    }

    // Each key once, in the place where it first appears, with the value written last: a key
    // written twice reads as json::decode reads it, and the value it replaced is never checked.
    template <typename Visit>
    void forEachMember(Visit&& visit) const
    {
        constexpr std::size_t directSearchLimit = 16;
        const simdjson::dom::object fields = object();
        std::vector<std::pair<std::string_view, Element>> members;
        members.reserve(fields.size());
        std::unordered_map<std::string_view, std::size_t> places; // only for the larger objects
        for (const auto field : fields) {
            std::size_t place = members.size();
            if (members.size() < directSearchLimit) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == field.key) {
                        place = i;
                        break;
                    }
                }
            } else {
                if (places.empty()) {
                    for (std::size_t i = 0; i < members.size(); ++i)
                        places.emplace(members[i].first, i);
                }
                place = places.try_emplace(field.key, members.size()).first->second;
            }
            if (place == members.size())
                members.emplace_back(field.key, field.value);
            else
                members[place].second = field.value;
        }
        for (const auto& [key, value] : members)
            visit(key, Value(value));
    }
    template <typename Visit>
    void forEachItem(Visit&& visit) const
    {
        qsizetype index = 0;
        for (const Element item : array())
            visit(index++, Value(item));
    }
    qsizetype itemCount() const { return qsizetype(array().size()); }

    // The parser checked the UTF-8; only a leading byte order mark needs the careful decoder,
    // which keeps it as text.
    static QString textOf(std::string_view utf8)
    {
        if (utf8.starts_with("\xEF\xBB\xBF"))
            return json::toQString(utf8);
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }

private:
    simdjson::dom::object object() const
    {
        simdjson::dom::object object;
        [[maybe_unused]] const simdjson::error_code error = element_.get_object().get(object); // callers checked the type
        return object;
    }
    simdjson::dom::array array() const
    {
        simdjson::dom::array array;
        [[maybe_unused]] const simdjson::error_code error = element_.get_array().get(array); // callers checked the type
        return array;
    }

    Element element_;
    bool present_ = false;
};

// The value as the shared loose readers take it. Used for the few loose members, which are small.
Json looseJson(const Value& value)
{
    if (value.isNull())
        return Json();
    const Element element = value.element();
    switch (element.type()) {
    case ElementType::STRING:
        return Json(std::string(value.utf8()));
    case ElementType::BOOL:
        return Json(value.boolean());
    case ElementType::INT64:
        return Json(element.get_int64().value_unsafe());
    case ElementType::UINT64:
        return Json(element.get_uint64().value_unsafe());
    case ElementType::DOUBLE:
        return Json(value.number());
    case ElementType::ARRAY: {
        Json list = Json::array();
        value.forEachItem([&list](qsizetype, const Value& item) { list.push_back(looseJson(item)); });
        return list;
    }
    case ElementType::OBJECT: {
        Json object = Json::object();
        value.forEachMember([&object](std::string_view key, const Value& member) {
            object[std::string(key)] = looseJson(member);
        });
        return object;
    }
    default:
        return Json();
    }
}

QString keyText(std::string_view key)
{
    return Value::textOf(key);
}

const Value& requireObject(const Value& value, const Path& path)
{
    if (!value.isObject())
        fail(path, QStringLiteral(" must be an object"));
    return value;
}

const Value& requireList(const Value& value, const Path& path)
{
    if (!value.isList())
        fail(path, QStringLiteral(" must be a list"));
    return value;
}

QString requireText(const Value& value, const Path& path)
{
    if (!value.isText())
        fail(path, QStringLiteral(" must be a string"));
    return value.text();
}

// Absent or null gives nothing; anything else must be text.
std::optional<QString> optionalText(const Value& value, const Path& path)
{
    if (value.isNull())
        return std::nullopt;
    return requireText(value, path);
}

qint64 requireInteger(const Value& value, const Path& path)
{
    const std::optional<qint64> integer = value.integer();
    if (!integer)
        fail(path, QStringLiteral(" must be an integer"));
    return *integer;
}

qint64 requireCount(const Value& value, const Path& path)
{
    const qint64 count = requireInteger(value, path);
    if (count < 0)
        fail(path, QStringLiteral(" must not be negative"));
    return count;
}

bool requireBoolean(const Value& value, const Path& path)
{
    if (!value.isBoolean())
        fail(path, QStringLiteral(" must be a boolean"));
    return value.boolean();
}

template <typename E>
E requireMemberName(const Value& value, const Path& path)
{
    const QString name = requireText(value, path);
    const std::optional<E> member = memberNamed<E>(value.utf8());
    if (!member)
        fail(path, QStringLiteral(" contains an unknown value: ") + name);
    return *member;
}

QString requireId(const Value& turn, const Path& path)
{
    const Value id = turn.member("id");
    if (!id.isText() || id.utf8().empty())
        fail(path.member(QStringLiteral("id")), QStringLiteral(" must be a non-empty string"));
    return id.text();
}

// Lenient readers of the ledgers: what does not fit gives the default.
qint64 lenientInteger(const Value& value, qint64 minimum, qint64 fallback)
{
    const std::optional<qint64> integer = value.integer();
    return integer && *integer >= minimum ? *integer : fallback;
}

double lenientCost(const Value& value)
{
    if (!value.isNumber())
        return 0.0;
    const double cost = value.number();
    return std::isfinite(cost) && cost >= 0.0 ? cost : 0.0;
}

ModelUsage lenientUsage(const Value& value)
{
    if (!value.isObject())
        return ModelUsage::zero();
    return ModelUsage{
        .cacheHitTokens = lenientInteger(value.member("cacheHitTokens"), 0, 0),
        .cacheMissTokens = lenientInteger(value.member("cacheMissTokens"), 0, 0),
        .completionTokens = lenientInteger(value.member("completionTokens"), 0, 0),
        .costUsd = lenientCost(value.member("costUsd")),
        .unpricedCalls = lenientInteger(value.member("unpricedCalls"), 0, 0),
    };
}

ConversationLedger lenientLedger(const Value& value)
{
    if (!value.isObject())
        return ConversationLedger();
    return ConversationLedger(ConversationLedger::Values{
        .historyWindowStart = lenientInteger(value.member("historyWindowStart"), 0, 0),
        .lastSentHistoryTurns = lenientInteger(value.member("lastSentHistoryTurns"), 0, 0),
        .usageTotal = lenientUsage(value.member("usageTotal")),
        .usageLastTurn = lenientUsage(value.member("usageLastTurn")),
        .usageOpenExchange = lenientUsage(value.member("usageOpenExchange")),
        .usageFromTurn = lenientInteger(value.member("usageFromTurn"), 1, 1),
        .lastRequestInputTokens = lenientInteger(value.member("lastRequestInputTokens"), 0, 0),
        .lastRequestInputChars = lenientInteger(value.member("lastRequestInputChars"), 0, 0),
    });
}

// The first of the keys whose value is present and not null, or null.
Value firstPresent(const Value& object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const Value value = object.member(key);
        if (!value.isNull())
            return value;
    }
    return Value();
}

DialectDifference decodeCard(const Value& value, const Path& path)
{
    requireObject(value, path);
    return DialectDifference{
        .americanEnglishForm = requireText(value.member("americanEnglishForm"), path.member(QStringLiteral("americanEnglishForm"))),
        .britishEnglishForm = requireText(value.member("britishEnglishForm"), path.member(QStringLiteral("britishEnglishForm"))),
        .kind = dialectDifferenceKindFromWire(looseJson(value.member("kind"))),
        .meaningSentence = requireText(firstPresent(value, {"meaningSentence", "polishExplanation"}),
                                       path.member(QStringLiteral("meaningSentence"))),
        .englishExplanation = optionalText(value.member("englishExplanation"), path.member(QStringLiteral("englishExplanation"))),
    };
}

OrderedMap<QString> decodeTranslations(const Value& reply, const Path& path)
{
    OrderedMap<QString> translations;
    // The single translation of older files, always Polish.
    const std::optional<QString> older = optionalText(firstPresent(reply, {"learnerTranslation", "polishTranslation"}),
                                                      path.member(QStringLiteral("learnerTranslation")));
    if (older)
        translations.insertOrAssign(QStringLiteral("pl"), *older);

    const Value current = reply.member("learnerTranslations");
    if (current.isNull())
        return translations;
    const Path currentPath = path.member(QStringLiteral("learnerTranslations"));
    requireObject(current, currentPath);
    current.forEachMember([&](std::string_view key, const Value& translation) {
        if (key.empty())
            fail(currentPath, QStringLiteral(" has an empty language"));
        const QString language = keyText(key);
        translations.insertOrAssign(language, requireText(translation, currentPath.member(language)));
    });
    return translations;
}

std::optional<QStringList> decodeErrorScan(const Value& value)
{
    if (!value.isList())
        return std::nullopt;
    QStringList entries;
    bool allText = true;
    value.forEachItem([&](qsizetype, const Value& item) {
        allText = allText && item.isText();
        if (allText)
            entries.append(item.text());
    });
    return allText ? std::optional(entries) : std::nullopt;
}

TutorReply decodeReply(const Value& value, const Path& path)
{
    TutorReply reply;
    reply.reply = requireText(value.member("reply"), path.member(QStringLiteral("reply")));
    reply.learnerTranslations = decodeTranslations(value, path);

    const Value form = value.member("correctionEnglishForm");
    const Value explanation = firstPresent(value, {"correctionExplanation", "correctionPolishExplanation", "correction"});
    if (!form.isNull() || !explanation.isNull())
        reply.correctionKind = correctionKindFromWire(looseJson(value.member("correctionKind")));
    reply.correctionEnglishForm = optionalText(form, path.member(QStringLiteral("correctionEnglishForm")));
    reply.correctionExplanation = optionalText(explanation, path.member(QStringLiteral("correctionExplanation")));

    const Value cards = value.member("dialectDifferences");
    if (!cards.isNull()) {
        const Path cardsPath = path.member(QStringLiteral("dialectDifferences"));
        requireList(cards, cardsPath).forEachItem([&](qsizetype, const Value& card) {
            reply.dialectDifferences.append(decodeCard(card, cardsPath));
        });
    }

    if (const Value notes = value.member("topicNotes"); notes.isObject()) {
        reply.topicNotes = TopicNotes::tryDecode(looseJson(notes.member("mainMatter")), looseJson(notes.member("explored")),
                                                 looseJson(notes.member("earlierTopics")),
                                                 looseJson(notes.member("usedStories")));
    }
    reply.move = nonBlankTrimmedText(looseJson(value.member("move")));
    reply.errorScan = decodeErrorScan(value.member("errorScan"));
    reply.learnerGoal = learnerGoalFromWire(looseJson(value.member("learnerGoal")));
    reply.goalEvidence = nonBlankTrimmedText(looseJson(value.member("goalEvidence")));
    if (const Value changed = value.member("topicChanged"); changed.isBoolean())
        reply.topicChanged = changed.boolean();
    return reply;
}

ConversationTurn decodeTurn(const Value& value, const Path& path)
{
    requireObject(value, path);
    std::optional<QString> variantChange = optionalText(value.member("variantChange"), path.member(QStringLiteral("variantChange")));
    if (variantChange)
        return ConversationTurn::dialectChangeMarker(requireId(value, path), std::move(*variantChange));

    const Path replyPath = path.member(QStringLiteral("tutorReply"));
    const Value reply = value.member("tutorReply");
    requireObject(reply, replyPath);
    ConversationTurn turn;
    turn.id = requireId(value, path);
    turn.userMessage = requireText(value.member("userMessage"), path.member(QStringLiteral("userMessage")));
    turn.inputChannel = learnerInputChannelFromWire(looseJson(value.member("inputChannel")));
    turn.tutorReply = decodeReply(reply, replyPath);
    return turn;
}

TurnList decodeTurns(const Value& list, const Path& path, bool indexed)
{
    TurnList turns;
    turns.reserve(list.itemCount());
    list.forEachItem([&](qsizetype index, const Value& turn) {
        turns.append(decodeTurn(turn, indexed ? path.item(index) : path));
    });
    return turns;
}

OrderedMap<TurnList> decodeConversations(const Value& root, const Path& rootPath)
{
    const Path path = rootPath.member(QStringLiteral("conversations"));
    const Value value = root.member("conversations");
    requireObject(value, path);
    OrderedMap<TurnList> conversations;
    value.forEachMember([&](std::string_view key, const Value& turns) {
        if (key.empty())
            fail(QStringLiteral("Conversation tutor id must not be empty"));
        requireList(turns, path);
        const QString tutorId = keyText(key);
        conversations.insertOrAssign(tutorId, decodeTurns(turns, path.member(tutorId), true));
    });
    return conversations;
}

bool holdsCompletelyCorrectedExchange(const TurnList* turns, const QString& turnId)
{
    if (!turns)
        return false;
    for (const ConversationTurn& turn : *turns) {
        if (turn.id == turnId)
            return !turn.isDialectChangeMarker() && turn.tutorReply.hasCompleteCorrection();
    }
    return false;
}

OrderedMap<TrainingsBySourceTurn> decodeTrainingConversations(const Value& root, const Path& rootPath,
                                                              const OrderedMap<TurnList>& conversations)
{
    const Path path = rootPath.member(QStringLiteral("trainingConversations"));
    const Value value = root.member("trainingConversations");
    requireObject(value, path);
    const Path openingPath = path.member(QStringLiteral("openingUserMessage"));
    const Path turnsPath = path.member(QStringLiteral("turns"));
    OrderedMap<TrainingsBySourceTurn> trainingConversations;
    value.forEachMember([&](std::string_view tutorKey, const Value& sources) {
        if (tutorKey.empty())
            fail(QStringLiteral("Training tutor id must not be empty"));
        requireObject(sources, path);
        const QString tutorId = keyText(tutorKey);
        const TurnList* conversation = conversations.find(tutorId);
        TrainingsBySourceTurn trainings;
        sources.forEachMember([&](std::string_view sourceKey, const Value& training) {
            if (sourceKey.empty())
                fail(QStringLiteral("Training source turn id must not be empty"));
            const QString sourceTurnId = keyText(sourceKey);
            if (!holdsCompletelyCorrectedExchange(conversation, sourceTurnId))
                fail(QStringLiteral("Training source turn must have a complete correction"));
            requireObject(training, path);
            std::optional<QString> opening = optionalText(training.member("openingUserMessage"), openingPath);
            const Value turns = training.member("turns");
            requireList(turns, turnsPath);
            trainings.insertOrAssign(sourceTurnId, TrainingConversation{std::move(opening), decodeTurns(turns, turnsPath, false)});
        });
        if (!trainings.isEmpty())
            trainingConversations.insertOrAssign(tutorId, std::move(trainings));
    });
    return trainingConversations;
}

// An optional object member of the root whose every value is read by `read`.
template <typename V, typename Read>
OrderedMap<V> decodeOptionalMap(const Value& root, const Path& rootPath, const char* key, Read&& read)
{
    OrderedMap<V> map;
    const Value value = root.member(key);
    if (value.isNull())
        return map;
    const Path path = rootPath.member(QString::fromLatin1(key));
    requireObject(value, path);
    value.forEachMember([&](std::string_view entryKey, const Value& entry) {
        const QString name = keyText(entryKey);
        map.insertOrAssign(name, read(entry, path.member(name)));
    });
    return map;
}

QStringList decodeDialectCardWordKeys(const Value& root, const Path& rootPath)
{
    QStringList keys;
    const Value value = root.member("dialectCardWordKeys");
    if (value.isNull())
        return keys;
    const Path path = rootPath.member(QStringLiteral("dialectCardWordKeys"));
    requireList(value, path).forEachItem([&](qsizetype, const Value& item) { keys.append(requireText(item, path)); });
    return keys;
}

std::optional<UserProfile> decodeProfile(const Value& value, const Path& path)
{
    if (value.isNull())
        return std::nullopt;
    requireObject(value, path);
    return UserProfile{
        .name = requireText(value.member("name"), path.member(QStringLiteral("name"))),
        .englishLevel = requireMemberName<EnglishLevel>(value.member("englishLevel"), path.member(QStringLiteral("englishLevel"))),
    };
}

SpeechInputSetup decodeSpeechInputSetup(const Value& value, const Path& path)
{
    requireObject(value, path);
    const auto flag = [&](const char* key) { return requireBoolean(value.member(key), path.member(QString::fromLatin1(key))); };
    return SpeechInputSetup{
        .microphoneConfirmed = flag("microphoneConfirmed"),
        .usSpeechRecognitionConfirmed = flag("usSpeechRecognitionConfirmed"),
        .ukSpeechRecognitionConfirmed = flag("ukSpeechRecognitionConfirmed"),
    };
}

std::optional<UserConfiguration> decodeConfiguration(const Value& root, const Path& rootPath)
{
    const Value value = root.member("userConfiguration");
    if (value.isNull())
        return std::nullopt;
    const Path path = rootPath.member(QStringLiteral("userConfiguration"));
    requireObject(value, path);
    const auto voiceId = [&](const char* key) { return optionalText(value.member(key), path.member(QString::fromLatin1(key))); };
    return UserConfiguration{
        .currentEnglishDialect = requireMemberName<EnglishDialect>(value.member("currentEnglishDialect"),
                                                                   path.member(QStringLiteral("currentEnglishDialect"))),
        .usFemaleVoiceId = voiceId("usFemaleVoiceId"),
        .usMaleVoiceId = voiceId("usMaleVoiceId"),
        .ukFemaleVoiceId = voiceId("ukFemaleVoiceId"),
        .ukMaleVoiceId = voiceId("ukMaleVoiceId"),
        .userProfile = decodeProfile(value.member("userProfile"), path.member(QStringLiteral("userProfile"))),
        .speechInputSetup = decodeSpeechInputSetup(value.member("speechInputSetup"), path.member(QStringLiteral("speechInputSetup"))),
    };
}

ApplicationState decodeRoot(const Value& root)
{
    const Path rootPath = Path::root();
    requireObject(root, rootPath);
    const qint64 version = requireInteger(root.member("version"), rootPath.member(QStringLiteral("version")));
    if (version != dataFileVersion)
        fail(QStringLiteral("Unsupported application data version: ") + QString::number(version));

    ApplicationState::Values values;
    values.conversations = decodeConversations(root, rootPath);
    values.trainingConversations = decodeTrainingConversations(root, rootPath, values.conversations);
    values.greetingIndexes = decodeOptionalMap<qint64>(root, rootPath, "greetingIndexes", requireCount);
    values.preConversationActivities = decodeOptionalMap<QString>(root, rootPath, "preConversationActivities", requireText);
    values.conversationLedgers = decodeOptionalMap<ConversationLedger>(
        root, rootPath, "conversationLedgers", [](const Value& ledger, const Path&) { return lenientLedger(ledger); });
    values.dialectCardWordKeys = decodeDialectCardWordKeys(root, rootPath);
    values.userConfiguration = decodeConfiguration(root, rootPath);

    const Value count = root.member("completedTurnCount");
    if (!count.isNull())
        values.completedTurnCount = requireCount(count, rootPath.member(QStringLiteral("completedTurnCount")));
    const Value interruption = root.member("permissionInterruption");
    if (!interruption.isNull()) {
        values.permissionInterruption =
            requireMemberName<PermissionInterruption>(interruption, rootPath.member(QStringLiteral("permissionInterruption")));
    }
    values.returnScreenId = optionalText(root.member("returnScreenId"), rootPath.member(QStringLiteral("returnScreenId")));
    const Value passed = root.member("uiLanguageScreenPassed");
    values.uiLanguageScreenPassed = passed.isBoolean() && passed.boolean();
    return ApplicationState(std::move(values));
}

// ---------------------------------------------------------------------------------------------
// Parsing
//
// The fast parser reads the file; where it refuses what json::decode accepts (integers beyond
// 64 bits, a byte order mark, very deep nesting) the text is brought into a form it takes with
// the same meaning, and a file that is not JSON gets json::decode's own reason for the error
// text. A number beyond a double is valid JSON that json::decode refuses; here it reads as a
// value that no check accepts (see withNumbersTheParserTakes).

bool isNumberUnit(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The power of ten of a JSON number token's leading digit; nothing for a zero.
std::optional<qint64> leadingDigitExponent(std::string_view token)
{
    constexpr qint64 exponentCeiling = qint64(1) << 40;
    const std::size_t exponentAt = token.find_first_of("eE");
    const std::string_view mantissa = token.substr(0, exponentAt);
    qint64 exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view written = token.substr(exponentAt + 1);
        const bool negative = written.starts_with('-');
        if (written.starts_with('-') || written.starts_with('+'))
            written.remove_prefix(1);
        for (char digit : written) {
            if (exponent < exponentCeiling) // larger exponents all mean the same here
                exponent = exponent * 10 + (digit - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    const std::string_view whole = mantissa.substr(0, mantissa.find('.'));
    const qint64 wholeDigits = qint64(whole.size()) - (whole.starts_with('-') ? 1 : 0);
    qint64 position = 0; // of the digit among all digits of the mantissa
    for (char c : mantissa) {
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            return exponent + wholeDigits - 1 - position;
        ++position;
    }
    return std::nullopt;
}

// Whether the token is a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

// Whether a JSON number token is too large in magnitude for a double (not merely too small).
bool overflowsDouble(std::string_view token)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc::result_out_of_range || end != token.data() + token.size())
        return false;
    const std::optional<qint64> exponent = leadingDigitExponent(token);
    return exponent && *exponent >= 0;
}

// An integer token that does not fit 64 bits (json::decode reads it as a double).
bool isIntegerBeyond64Bits(std::string_view token)
{
    if (token.find_first_of(".eE") != std::string_view::npos)
        return false;
    if (token.starts_with('-')) {
        std::int64_t value = 0;
        return std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range;
    }
    std::uint64_t value = 0;
    return std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc::result_out_of_range;
}

// The bytes with every number token that the fast parser refuses rewritten, or nothing when
// there is none. An integer beyond 64 bits becomes the same number written as a double; a
// number beyond a double becomes -1.0, which fails every strict check as such a number does
// (it is not an integer, not text, not a boolean) and reads as a cost of 0.0, the only place
// where a number that large could be taken.
std::optional<QByteArray> withNumbersTheParserTakes(QByteArrayView bytes)
{
    QByteArray tamed;
    tamed.reserve(bytes.size() + 64);
    bool changed = false;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            tamed += c;
            if (c == '\\' && i + 1 < bytes.size())
                tamed += bytes[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        if (c != '-' && (c < '0' || c > '9')) {
            tamed += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < bytes.size() && isNumberUnit(bytes[end]))
            ++end;
        const std::string_view token(bytes.data() + i, std::size_t(end - i));
        if (!isJsonNumber(token)) {
            tamed.append(token.data(), qsizetype(token.size()));
        } else if (overflowsDouble(token)) {
            tamed += "-1.0";
            changed = true;
        } else if (isIntegerBeyond64Bits(token)) {
            tamed.append(token.data(), qsizetype(token.size()));
            tamed += ".0";
            changed = true;
        } else {
            tamed.append(token.data(), qsizetype(token.size()));
        }
        i = end - 1;
    }
    return changed ? std::optional(tamed) : std::nullopt;
}

json::ParseError notJson(const QString& reason, std::optional<std::size_t> byteOffset)
{
    return json::ParseError(QStringLiteral("Application data is not valid JSON: ") + reason, byteOffset);
}

// The error of text that is not JSON, in json::decode's words.
[[noreturn]] void failNotJson(QByteArrayView bytes, simdjson::error_code error)
{
    try {
        json::decode(bytes);
    } catch (const json::ParseError& parseError) {
        throw notJson(parseError.message(), parseError.byteOffset());
    }
    throw notJson(QString::fromUtf8(simdjson::error_message(error)), std::nullopt);
}

simdjson::error_code parseInto(simdjson::dom::parser& parser, QByteArrayView bytes, Element& root)
{
    simdjson::error_code error = parser.parse(bytes.data(), std::size_t(bytes.size())).get(root);
    if (error == simdjson::DEPTH_ERROR) {
        // Nesting deeper than the parser's usual limit is as valid as any other.
        error = parser.allocate(std::size_t(bytes.size()), std::size_t(bytes.size()) / 2 + 2);
        if (!error)
            error = parser.parse(bytes.data(), std::size_t(bytes.size())).get(root);
    }
    return error;
}

ApplicationState decodeBytes(QByteArrayView bytes)
{
    QByteArrayView text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3); // json::decode skips it too
    simdjson::dom::parser parser;
    Element root;
    simdjson::error_code error = parseInto(parser, text, root);
    if (error == simdjson::NUMBER_ERROR) {
        if (const std::optional<QByteArray> tamed = withNumbersTheParserTakes(text)) {
            if (!parseInto(parser, *tamed, root))
                return decodeRoot(Value(root));
        }
    }
    if (error)
        failNotJson(bytes, error);
    return decodeRoot(Value(root));
}


// The whole file, each conversation written by `writeConversation`.
template <typename WriteConversation>
QByteArray stateBytes(const ApplicationState& state, WriteConversation&& writeConversation)
{
    FileWriter writer;
    writer.openObject();
    writer.field("version", dataFileVersion);
    writer.key("userConfiguration");
    if (state.userConfiguration())
        writeConfiguration(writer, *state.userConfiguration());
    else
        writer.null();
    writer.field("completedTurnCount", state.completedTurnCount());
    writer.key("permissionInterruption");
    if (state.permissionInterruption())
        writer.name(*state.permissionInterruption());
    else
        writer.null();
    writer.field("returnScreenId", state.returnScreenId());
    if (state.uiLanguageScreenPassed()) {
        writer.field("uiLanguageScreenPassed", true);
    }
    writer.key("greetingIndexes");
    writeMap(writer, state.greetingIndexes(), [](FileWriter& w, qint64 index) { w.integer(index); });
    writer.key("preConversationActivities");
    writeMap(writer, state.preConversationActivities(), [](FileWriter& w, const QString& line) { w.text(line); });
    if (!state.conversationLedgers().isEmpty()) {
        writer.key("conversationLedgers");
        writeMap(writer, state.conversationLedgers(), writeLedger);
    }
    writer.key("dialectCardWordKeys");
    writeTextList(writer, state.dialectCardWordKeys());
    writer.key("conversations");
    writeMap(writer, state.conversations(), writeConversation);
    writer.key("trainingConversations");
    writeMap(writer, state.trainingConversations(), [](FileWriter& w, const TrainingsBySourceTurn& trainings) {
        writeMap(w, trainings, writeTraining);
    });
    writer.closeObject();
    QByteArray bytes = writer.take();
    bytes.append('\n');
    return bytes;
}

} // namespace

QByteArray applicationDataBytes(const ApplicationState& state)
{
    return stateBytes(state, writeTurns);
}

QByteArray applicationDataBytes(const ApplicationState& state, EncodedConversations& conversations)
{
    QByteArray bytes = stateBytes(state, [&conversations](FileWriter& writer, const TurnList& turns) {
        writer.encoded(conversations.bytesFor(turns));
    });
    conversations.keepOnlyUsed();
    return bytes;
}

QByteArrayView EncodedConversations::bytesFor(const TurnList& turns)
{
    Encoded& entry = encoded_[turns.constData()];
    if (entry.turns.constData() != turns.constData() || entry.turns.size() != turns.size() || entry.bytes.isEmpty()) {
        FileWriter writer;
        writeTurns(writer, turns);
        entry.turns = turns;
        entry.bytes = writer.take();
    }
    entry.used = true;
    return entry.bytes;
}

void EncodedConversations::keepOnlyUsed()
{
    encoded_.removeIf([](const auto& entry) { return !entry.value().used; });
    for (Encoded& entry : encoded_)
        entry.used = false;
}

ApplicationState decodeApplicationData(QByteArrayView bytes)
{
    return decodeBytes(bytes);
}

} // namespace kelmora
