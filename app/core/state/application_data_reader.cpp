/*
 * Turns the application data JSON into an ApplicationState and throws when a required value does
 * not fit. A whole read parses the text, wraps its elements in Value views and lets decodeRoot
 * check the members in turn. A staged read cuts the text of the conversation turns out first,
 * decodes the small rest with the same decodeRoot and leaves the turns packed, except each
 * conversation's last chunk, for HeldTurnsCheck::run to decode later. What the staged read cannot
 * settle goes to the whole read. Values borrow from the parsed document and paths from their
 * parents, so neither may outlive its source.
 */
#include "app/core/state/application_data_reader.h"

#include "app/core/state/application_data_codec.h"
#include "app/core/state/fast_json_document.h"
#include "app/core/state/file_turn_packing.h"
#include "base/loose_json_values.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelmora {

namespace {

using json::Json;
using Element = simdjson::dom::element;
using ElementType = simdjson::dom::element_type;

// Where a value sits, written as the error texts name it: "$", "$.conversations.yaoshen[3]". Made
// of segments on the stack and put into words only when a check fails.
class Path {
public:
    // The root has no parent, which is where text() stops climbing.
    static Path root() { return Path(nullptr, QStringLiteral("$"), -1); }

    Path member(const QString& key) const { return Path(this, key, -1); }
    // Only list items carry an index of 0 or more. The -1 of a member is what lets text() choose
    // between "[3]" and ".name".
    Path item(qsizetype index) const { return Path(this, QString(), index); }

    QString text() const
    {
        if (!parent_)
            return segment_;
        // The parent's text comes first, so the segments appear from the root down although the
        // chain is followed upwards.
        return parent_->text() + (index_ >= 0 ? u'[' + QString::number(index_) + u']' : u'.' + segment_);
    }

private:
    Path(const Path* parent, QString segment, qsizetype index)
        : parent_(parent)
        , segment_(std::move(segment))
        , index_(index)
    {
    }

    // Borrowed, not owned: a parent must live as long as the paths made from it, as a named local
    // or as a temporary of the same full expression.
    const Path* parent_;
    QString segment_;
    qsizetype index_;
};

// The problem is joined straight to the path, so its text has to bring its own leading space.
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

    // `present_` is asked first in all these tests, because a default element has no parsed
    // document behind it to query.
    bool isNull() const { return !present_ || element_.type() == ElementType::NULL_VALUE; }
    bool isObject() const { return present_ && element_.type() == ElementType::OBJECT; }
    bool isList() const { return present_ && element_.type() == ElementType::ARRAY; }
    bool isText() const { return present_ && element_.type() == ElementType::STRING; }
    bool isBoolean() const { return present_ && element_.type() == ElementType::BOOL; }
    // Integers count as numbers too, and number() converts them, so a cost written as 2 reads as
    // 2.0.
    bool isNumber() const { return present_ && element_.is_number(); }
    // A JSON integer within the 64-bit range (5.0 is none, neither is 2^63).
    std::optional<qint64> integer() const
    {
        if (!present_ || element_.type() != ElementType::INT64)
            return std::nullopt;
        return element_.get_int64().value_unsafe();
    }
    // These getters take the result unchecked. The caller must have asked the matching test first,
    // as the result means nothing for another type.
    double number() const { return element_.get_double().value_unsafe(); }
    bool boolean() const { return element_.get_bool().value_unsafe(); }
    std::string_view utf8() const { return element_.get_string().value_unsafe(); }
    QString text() const { return textOf(utf8()); }
    Element element() const { return element_; }

    // The member with that key; for a key written twice, the last one (as json::decode reads it).
    Value member(std::string_view key) const
    {
        Value found;
        // A value that is not an object has no members, so a lookup in it reads as null. Callers
        // may therefore look a member up first and check its type afterwards.
        if (isObject()) {
            // The search runs to the end, because a later field may repeat the key.
            for (const auto field : object()) {
                if (field.key == key)
                    found = Value(field.value);
            }
        }
        return found;
    }

    // Each key once, in the place where it first appears, with the value written last: a key
    // written twice reads as json::decode reads it, and the value it replaced is never checked.
    template<typename Visit>
    void forEachMember(Visit&& visit) const
    {
        // Up to this many different keys, a plain search through the gathered ones is enough.
        // Larger objects switch to a hash map, so the work does not grow with the square of the
        // number of keys.
        constexpr std::size_t directSearchLimit = 16;
        // The value must be known to be an object here, since object() does not report a wrong
        // type.
        const simdjson::dom::object fields = object();
        std::vector<std::pair<std::string_view, Element>> members;
        members.reserve(fields.size());
        std::unordered_map<std::string_view, std::size_t> places; // only for the larger objects
        for (const auto field : fields) {
            // A place equal to the number of members means a new key. For the keys a, b, a the
            // places are 0, 1 and 0, so the visitor gets a with its second value and then b.
            std::size_t place = members.size();
            if (members.size() < directSearchLimit) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == field.key) {
                        place = i;
                        break;
                    }
                }
            } else {
                // Filled once, at the first field that comes after sixteen different keys. From
                // then on try_emplace below adds each new key.
                if (places.empty()) {
                    for (std::size_t i = 0; i < members.size(); ++i)
                        places.emplace(members[i].first, i);
                }
                // A new key is entered with the index it is about to take. For a known key
                // try_emplace changes nothing and gives back the earlier index.
                place = places.try_emplace(field.key, members.size()).first->second;
            }
            if (place == members.size())
                members.emplace_back(field.key, field.value);
            else
                members[place].second = field.value;
        }
        // Visiting waits until the whole object is gathered, because a value seen early may still
        // be replaced by a later one.
        for (const auto& [key, value] : members)
            visit(key, Value(value));
    }
    template<typename Visit>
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
        [[maybe_unused]] const simdjson::error_code error
            = element_.get_object().get(object); // callers checked the type
        return object;
    }
    simdjson::dom::array array() const
    {
        simdjson::dom::array array;
        [[maybe_unused]] const simdjson::error_code error = element_.get_array().get(array); // callers checked the type
        return array;
    }

    // A small view into the parsed document, which must outlive it.
    Element element_;
    bool present_ = false;
};

// The value as the shared loose readers take it. Used for the few loose members, which are small.
Json looseJson(const Value& value)
{
    // An absent member and a written null both become JSON null, so the loose readers cannot tell
    // them apart.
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
        // Integers above the signed 64-bit range keep their exact value here, although integer()
        // refuses them.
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
        // Going through forEachMember gives a key written twice its last value at every depth, as
        // in the strict readers.
        value.forEachMember(
            [&object](std::string_view key, const Value& member) { object[std::string(key)] = looseJson(member); });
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

// Hands the value back so that a check and a loop over the value fit in one expression. An absent
// member fails here just as null does.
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
    // The type is checked before the sign, so -1 is reported as negative and 2.5 as not an
    // integer.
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

// Reads the name of a value of the enumeration E. A name that memberNamed does not know fails the
// read, and the error quotes it, so a new or misspelt name does not turn into some default.
template<typename E>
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
    // Looked up without a check first, so a missing id, one that is not text and an empty one all
    // end in the same error.
    const Value id = turn.member("id");
    if (!id.isText() || id.utf8().empty())
        fail(path.member(QStringLiteral("id")), QStringLiteral(" must be a non-empty string"));
    return id.text();
}

// Lenient readers of the ledgers: what does not fit gives the default.
qint64 lenientInteger(const Value& value, qint64 minimum, qint64 fallback)
{
    const std::optional<qint64> integer = value.integer();
    // With minimum 1 and fallback 1, the number 7 stays 7, while 0, -3, 5.0 and the text "7" all
    // give 1.
    return integer && *integer >= minimum ? *integer : fallback;
}

double lenientCost(const Value& value)
{
    if (!value.isNumber())
        return 0.0;
    const double cost = value.number();
    return std::isfinite(cost) && cost >= 0.0 ? cost : 0.0;
}

// Each member falls back by itself, so one unreadable count does not lose the others.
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

// A ledger cannot fail the read: without an object the default ledger is used, and within one each
// member falls back alone. usageFromTurn accepts nothing below 1 and falls back to 1, while the
// other integers use 0.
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
    // Earlier keys win, but only with a real value. Where meaningSentence is null and
    // polishExplanation is "x", the null is passed over and "x" is returned.
    for (std::string_view key : keys) {
        const Value value = object.member(key);
        if (!value.isNull())
            return value;
    }
    return Value();
}

// The meaning sentence may stand under an older key, yet an error names meaningSentence whichever
// key supplied it. The path is that of the whole card list, so errors give no card index.
DialectDifference decodeCard(const Value& value, const Path& path)
{
    requireObject(value, path);
    return DialectDifference{
        .americanEnglishForm
        = requireText(value.member("americanEnglishForm"), path.member(QStringLiteral("americanEnglishForm"))),
        .britishEnglishForm
        = requireText(value.member("britishEnglishForm"), path.member(QStringLiteral("britishEnglishForm"))),
        .kind = dialectDifferenceKindFromWire(looseJson(value.member("kind"))),
        .meaningSentence = requireText(firstPresent(value, {"meaningSentence", "polishExplanation"}),
                                       path.member(QStringLiteral("meaningSentence"))),
        .englishExplanation
        = optionalText(value.member("englishExplanation"), path.member(QStringLiteral("englishExplanation"))),
    };
}

// Merges the older single translation with the current map. The older one goes in first, so a "pl"
// entry in the map replaces it: "A" there with {"pl": "B", "de": "C"} in the map gives pl as B and
// de as C.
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
        // A translation without a language could not be looked up by one, so it fails the read
        // instead of being dropped.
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
    // The visitor cannot stop the loop, so `allText` stays false from the first item that is not
    // text and the later ones are passed over. An empty list gives an empty result, which differs
    // from no result.
    value.forEachItem([&](qsizetype, const Value& item) {
        allText = allText && item.isText();
        if (allText)
            entries.append(item.text());
    });
    return allText ? std::optional(entries) : std::nullopt;
}

// The members are checked in this order, so of several faults the first one met here is the one
// reported. The reply text, the translations, the correction texts and the cards are strict. A
// wrong type in topicNotes, errorScan or topicChanged only leaves that member unset.
TutorReply decodeReply(const Value& value, const Path& path)
{
    TutorReply reply;
    reply.reply = requireText(value.member("reply"), path.member(QStringLiteral("reply")));
    reply.learnerTranslations = decodeTranslations(value, path);

    const Value form = value.member("correctionEnglishForm");
    const Value explanation
        = firstPresent(value, {"correctionExplanation", "correctionPolishExplanation", "correction"});
    // The kind is read only beside a correction text. Without one it stays unset, even if the file
    // holds a correctionKind.
    if (!form.isNull() || !explanation.isNull())
        reply.correctionKind = correctionKindFromWire(looseJson(value.member("correctionKind")));
    // Either text may be missing without failing the read; hasCompleteCorrection tells later
    // whether both are there.
    reply.correctionEnglishForm = optionalText(form, path.member(QStringLiteral("correctionEnglishForm")));
    reply.correctionExplanation = optionalText(explanation, path.member(QStringLiteral("correctionExplanation")));

    const Value cards = value.member("dialectDifferences");
    if (!cards.isNull()) {
        const Path cardsPath = path.member(QStringLiteral("dialectDifferences"));
        // A list that is absent or null leaves the cards empty, but one that is there must be a
        // list and all its cards must decode.
        requireList(cards, cardsPath).forEachItem([&](qsizetype, const Value& card) {
            reply.dialectDifferences.append(decodeCard(card, cardsPath));
        });
    }

    if (const Value notes = value.member("topicNotes"); notes.isObject()) {
        reply.topicNotes = TopicNotes::tryDecode({
            .mainMatter = looseJson(notes.member("mainMatter")),
            .explored = looseJson(notes.member("explored")),
            .earlierTopics = looseJson(notes.member("earlierTopics")),
            .usedStories = looseJson(notes.member("usedStories")),
        });
    }
    reply.move = nonBlankTrimmedText(looseJson(value.member("move")));
    reply.errorScan = decodeErrorScan(value.member("errorScan"));
    reply.learnerGoal = learnerGoalFromWire(looseJson(value.member("learnerGoal")));
    reply.goalEvidence = nonBlankTrimmedText(looseJson(value.member("goalEvidence")));
    if (const Value changed = value.member("topicChanged"); changed.isBoolean())
        reply.topicChanged = changed.boolean();
    return reply;
}

// Decodes one of two kinds of turn. A variantChange text, even an empty one, makes a marker that
// needs nothing but an id, and its other members are not looked at. Other turns need a tutorReply
// object, an id and a userMessage.
ConversationTurn decodeTurn(const Value& value, const Path& path)
{
    requireObject(value, path);
    std::optional<QString> variantChange
        = optionalText(value.member("variantChange"), path.member(QStringLiteral("variantChange")));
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

// A long list is decoded in runs of whole chunks on several threads, the parse being read-only: the
// turns are independent, and the first failure of the first run that fails is the one a reading in
// order meets first.
TurnList decodeTurns(const Value& list, const Path& path, bool indexed)
{
    // Sixteen chunks of 64 make runs of 1024 turns. A run must end on a chunk border, because the
    // lists are joined below by the append that requires whole chunks before it.
    constexpr qsizetype runLength = 16 * TurnList::chunkCapacity;
    std::vector<Value> items;
    // The item count only sizes the reserve, since simdjson stops counting an array at 0xFFFFFF.
    // The number used below comes from the items gathered.
    items.reserve(std::size_t(list.itemCount()));
    list.forEachItem([&](qsizetype, const Value& turn) { items.push_back(turn); });
    const qsizetype count = qsizetype(items.size());
    // Rounds up, so a part-filled run counts: 2500 turns give (2500 + 1023) / 1024 = 3 runs, of
    // 1024, 1024 and 452 turns.
    const qsizetype runs = (count + runLength - 1) / runLength;
    // The slots exist before a thread starts, and a run's slots are written only by the thread
    // that took it, so they need no lock.
    std::vector<TurnList> decoded(static_cast<std::size_t>(runs));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(runs));
    std::atomic<qsizetype> nextRun = 0;
    const auto decodeRuns = [&] {
        // The atomic step hands each run to exactly one thread. A thread stops when its number
        // reaches `runs`, so the counter ends above it.
        for (qsizetype run = nextRun++; run < runs; run = nextRun++) {
            try {
                TurnList& turns = decoded[std::size_t(run)];
                for (qsizetype index = run * runLength; index < std::min(count, (run + 1) * runLength); ++index)
                    turns.appendPacking(decodeTurn(items[std::size_t(index)], indexed ? path.item(index) : path),
                                        fileTurnPacking());
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is kept
                // for the calling thread. The rest of this run is skipped, while the other runs go
                // on.
                failures[std::size_t(run)] = std::current_exception();
            }
        }
    };
    {
        // The calling thread works too, hence one helper fewer. Three runs on eight cores start
        // two helpers and a single run starts none. An empty list gives -1, which also starts
        // none. hardware_concurrency may answer 0, which counts as one core here.
        const qsizetype helpers = std::min<qsizetype>(runs, std::max(1U, std::thread::hardware_concurrency())) - 1;
        // Leaving the block joins the helpers, so `decoded` and `failures` are complete before
        // they are read below.
        std::vector<std::jthread> threads;
        for (qsizetype helper = 0; helper < helpers; ++helper)
            threads.emplace_back(decodeRuns);
        decodeRuns();
    }
    TurnList turns;
    // Runs are joined by number and not by when they finished, which keeps the turns in file
    // order.
    for (qsizetype run = 0; run < runs; ++run) {
        if (failures[std::size_t(run)])
            std::rethrow_exception(failures[std::size_t(run)]);
        turns.append(std::move(decoded[std::size_t(run)]));
    }
    return turns;
}

// The member is required, though it may be empty. A value that is not a list is reported under
// "$.conversations" without its tutor, while a problem inside a turn carries tutor and index, as
// in "$.conversations.a[3].id".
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

// One message covers every way a source can fail: no such conversation, no such turn, a dialect
// marker or an incomplete correction.
[[noreturn]] void failIncompleteSource()
{
    fail(QStringLiteral("Training source turn must have a complete correction"));
}

// Whether the first turn with that id is an exchange with a complete correction; nothing when no
// turn has the id.
template<typename Turns>
std::optional<bool> completelyCorrectedExchange(const Turns& turns, const QString& turnId)
{
    // The search ends at the first match, so a later turn with the same id has no say. An empty
    // result is kept apart from false because HeldTurnsCheck::run then goes on searching in the
    // next chunk.
    for (const ConversationTurn& turn : turns) {
        if (turn.id == turnId)
            return !turn.isDialectChangeMarker() && turn.tutorReply.hasCompleteCorrection();
    }
    return std::nullopt;
}

// Each training's source turn is given to `requireSource` (tutor id, source turn id), which fails
// the read when the source is not a completely corrected exchange of that conversation.
using SourceRequirement = std::function<void(const QString&, const QString&)>;

// Reads the trainings by tutor and then by source turn. What `requireSource` consults must be
// ready before this call, since it is asked while the trainings are being read.
OrderedMap<TrainingsBySourceTurn> decodeTrainingConversations(const Value& root, const Path& rootPath,
                                                              const SourceRequirement& requireSource)
{
    const Path path = rootPath.member(QStringLiteral("trainingConversations"));
    const Value value = root.member("trainingConversations");
    requireObject(value, path);
    // These two paths are shared by all trainings, so an error such as one at
    // "$.trainingConversations.turns" names neither the tutor nor the source turn.
    const Path openingPath = path.member(QStringLiteral("openingUserMessage"));
    const Path turnsPath = path.member(QStringLiteral("turns"));
    OrderedMap<TrainingsBySourceTurn> trainingConversations;
    value.forEachMember([&](std::string_view tutorKey, const Value& sources) {
        if (tutorKey.empty())
            fail(QStringLiteral("Training tutor id must not be empty"));
        requireObject(sources, path);
        const QString tutorId = keyText(tutorKey);
        TrainingsBySourceTurn trainings;
        sources.forEachMember([&](std::string_view sourceKey, const Value& training) {
            if (sourceKey.empty())
                fail(QStringLiteral("Training source turn id must not be empty"));
            const QString sourceTurnId = keyText(sourceKey);
            // Asked before the training itself is checked, so an unfit source is the error
            // reported even when the training is malformed as well.
            requireSource(tutorId, sourceTurnId);
            requireObject(training, path);
            std::optional<QString> opening = optionalText(training.member("openingUserMessage"), openingPath);
            const Value turns = training.member("turns");
            requireList(turns, turnsPath);
            // Training turns are decoded without an index, so a problem in one of them is reported
            // under the shared path of the list.
            trainings.insertOrAssign(sourceTurnId,
                                     TrainingConversation{std::move(opening), decodeTurns(turns, turnsPath, false)});
        });
        // A tutor whose object holds no trainings gets no entry.
        if (!trainings.isEmpty())
            trainingConversations.insertOrAssign(tutorId, std::move(trainings));
    });
    return trainingConversations;
}

// An optional object member of the root whose every value is read by `read`.
template<typename V, typename Read>
OrderedMap<V> decodeOptionalMap(const Value& root, const Path& rootPath, const char* key, Read&& read)
{
    OrderedMap<V> map;
    const Value value = root.member(key);
    // Absent and null both mean an empty map; another type than an object fails the read.
    if (value.isNull())
        return map;
    const Path path = rootPath.member(QString::fromLatin1(key));
    requireObject(value, path);
    value.forEachMember([&](std::string_view entryKey, const Value& entry) {
        const QString name = keyText(entryKey);
        // `read` gets the entry with a path of its own. With -1 under "a" in greetingIndexes,
        // requireCount fails with "$.greetingIndexes.a must not be negative".
        map.insertOrAssign(name, read(entry, path.member(name)));
    });
    return map;
}

// Order and repeats stay as written. An item that is not text is reported under the list's path,
// without its index.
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

// Null means no profile, but a profile that is there must have a text name and a known level.
std::optional<UserProfile> decodeProfile(const Value& value, const Path& path)
{
    if (value.isNull())
        return std::nullopt;
    requireObject(value, path);
    return UserProfile{
        .name = requireText(value.member("name"), path.member(QStringLiteral("name"))),
        .englishLevel
        = requireMemberName<EnglishLevel>(value.member("englishLevel"), path.member(QStringLiteral("englishLevel"))),
    };
}

// The object and its three flags must all be written: a missing flag fails the read instead of
// counting as false.
SpeechInputSetup decodeSpeechInputSetup(const Value& value, const Path& path)
{
    requireObject(value, path);
    // One key serves both the lookup and the path, so an error cannot name another flag than the
    // one read.
    const auto flag
        = [&](const char* key) { return requireBoolean(value.member(key), path.member(QString::fromLatin1(key))); };
    return SpeechInputSetup{
        .microphoneConfirmed = flag("microphoneConfirmed"),
        .usSpeechRecognitionConfirmed = flag("usSpeechRecognitionConfirmed"),
        .ukSpeechRecognitionConfirmed = flag("ukSpeechRecognitionConfirmed"),
    };
}

// An absent configuration is allowed. One that is there needs a known dialect and a
// speechInputSetup, while the voice ids and the profile may be missing.
std::optional<UserConfiguration> decodeConfiguration(const Value& root, const Path& rootPath)
{
    const Value value = root.member("userConfiguration");
    if (value.isNull())
        return std::nullopt;
    const Path path = rootPath.member(QStringLiteral("userConfiguration"));
    requireObject(value, path);
    const auto voiceId
        = [&](const char* key) { return optionalText(value.member(key), path.member(QString::fromLatin1(key))); };
    return UserConfiguration{
        .currentEnglishDialect = requireMemberName<EnglishDialect>(
            value.member("currentEnglishDialect"), path.member(QStringLiteral("currentEnglishDialect"))),
        .usFemaleVoiceId = voiceId("usFemaleVoiceId"),
        .usMaleVoiceId = voiceId("usMaleVoiceId"),
        .ukFemaleVoiceId = voiceId("ukFemaleVoiceId"),
        .ukMaleVoiceId = voiceId("ukMaleVoiceId"),
        .userProfile = decodeProfile(value.member("userProfile"), path.member(QStringLiteral("userProfile"))),
        .speechInputSetup
        = decodeSpeechInputSetup(value.member("speechInputSetup"), path.member(QStringLiteral("speechInputSetup"))),
    };
}

// Checks the root and builds the state from it. The version, conversations and
// trainingConversations are required; the other members may be missing. The staged read passes
// `heldSources` because its conversation lists are empty at this point, so training sources cannot
// be looked up in them.
ApplicationState decodeRoot(const Value& root, const SourceRequirement* heldSources = nullptr)
{
    const Path rootPath = Path::root();
    requireObject(root, rootPath);
    // Checked before the other members, so a file of another version is refused by its number and
    // not for a member it happens to lack.
    const qint64 version = requireInteger(root.member("version"), rootPath.member(QStringLiteral("version")));
    if (version != applicationDataVersion)
        fail(QStringLiteral("Unsupported application data version: ") + QString::number(version));

    ApplicationState::Values values;
    // Must come before the trainings, because decodedSources searches these conversations for each
    // source turn.
    values.conversations = decodeConversations(root, rootPath);
    const SourceRequirement decodedSources = [&values](const QString& tutorId, const QString& sourceTurnId) {
        const TurnList* conversation = values.conversations.find(tutorId);
        if (!conversation || !completelyCorrectedExchange(*conversation, sourceTurnId).value_or(false))
            failIncompleteSource();
    };
    // Exactly one rule about sources applies: the caller's where one is given, otherwise the
    // lookup in the conversations just decoded.
    values.trainingConversations
        = decodeTrainingConversations(root, rootPath, heldSources ? *heldSources : decodedSources);
    values.greetingIndexes = decodeOptionalMap<qint64>(root, rootPath, "greetingIndexes", requireCount);
    values.preConversationActivities
        = decodeOptionalMap<QString>(root, rootPath, "preConversationActivities", requireText);
    values.conversationLedgers = decodeOptionalMap<ConversationLedger>(
        root, rootPath, "conversationLedgers", [](const Value& ledger, const Path&) { return lenientLedger(ledger); });
    values.dialectCardWordKeys = decodeDialectCardWordKeys(root, rootPath);
    values.userConfiguration = decodeConfiguration(root, rootPath);

    const Value count = root.member("completedTurnCount");
    // An absent count leaves the default that Values starts with.
    if (!count.isNull())
        values.completedTurnCount = requireCount(count, rootPath.member(QStringLiteral("completedTurnCount")));
    const Value interruption = root.member("permissionInterruption");
    if (!interruption.isNull()) {
        values.permissionInterruption = requireMemberName<PermissionInterruption>(
            interruption, rootPath.member(QStringLiteral("permissionInterruption")));
    }
    values.returnScreenId
        = optionalText(root.member("returnScreenId"), rootPath.member(QStringLiteral("returnScreenId")));
    const Value passed = root.member("uiLanguageScreenPassed");
    // Only a written true counts; absent, null and other types all read as false without an error.
    values.uiLanguageScreenPassed = passed.isBoolean() && passed.boolean();
    return ApplicationState(std::move(values));
}

// Parses the text and puts words in front of the parser's message on failure, keeping its byte
// offset. The document comes back by pointer, and its owner must keep it while Values made from
// its root are in use.
std::unique_ptr<FastJsonDocument> parsed(QByteArrayView bytes)
{
    try {
        return std::make_unique<FastJsonDocument>(bytes);
    } catch (const json::ParseError& error) {
        throw json::ParseError(QStringLiteral("Application data is not valid JSON: ") + error.message(),
                               error.byteOffset());
    }
}

namespace ondemand = simdjson::ondemand;

// The niceness of work that must not slow the UI thread.
constexpr int backgroundNiceness = 10;

// A root member's text as written, or nothing where the scan cannot tell.
std::optional<std::string_view> rawText(ondemand::value value)
{
    ondemand::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS)
        return std::nullopt;
    std::string_view raw;
    simdjson::error_code error = simdjson::SUCCESS;
    if (type == ondemand::json_type::object) {
        ondemand::object object;
        error = value.get_object().get(object);
        // raw_json walks to the closing brace and gives a view from brace to brace, without
        // decoding the members.
        if (!error)
            error = object.raw_json().get(raw);
    } else if (type == ondemand::json_type::array) {
        ondemand::array array;
        error = value.get_array().get(array);
        if (!error)
            error = array.raw_json().get(raw);
    } else {
        // A scalar is its token, which may carry trailing white space; the later parse of the rest
        // skips that.
        raw = value.raw_json_token();
    }
    return error ? std::nullopt : std::optional(raw);
}

// One tutor's list as found by the scan. The turn views point into the file's bytes, which must
// stay in place and unchanged while these are in use.
struct ScannedConversation {
    std::string key; // unescaped UTF-8
    std::vector<std::string_view> turns; // each turn object's text in the file
};

// The file as the first stage reads it: the root with every conversation's list left empty, and
// the turns of each as their text.
struct ScannedRoot {
    // For {"version":5,"conversations":{"a":[{...},{...}]}} this holds
    // {"version":5,"conversations":{"a":[]}}, and the two turn texts are kept under a in
    // `conversations`.
    QByteArray rest;
    std::vector<ScannedConversation> conversations;
};

void appendKey(QByteArray& out, std::string_view key)
{
    // The key arrives unescaped, so it is encoded as a JSON string again before it goes into the
    // rebuilt text.
    out += json::encode(Json(std::string(key)));
    out += ':';
}

// Finds where each turn of each tutor begins and ends. Another shape than an object of lists of
// objects gives nothing, and so does an empty or repeated tutor key.
std::optional<std::vector<ScannedConversation>> scannedConversations(ondemand::value value)
{
    ondemand::object tutors;
    if (value.get_object().get(tutors))
        return std::nullopt;
    std::vector<ScannedConversation> conversations;
    for (auto field : tutors) {
        std::string_view key;
        ondemand::array turns;
        // On-demand reading only moves forward through the text, so the key must be taken before
        // its value.
        if (field.unescaped_key().get(key) || key.empty() || field.value().get_array().get(turns))
            return std::nullopt;
        for (const ScannedConversation& earlier : conversations) {
            if (earlier.key == key)
                return std::nullopt;
        }
        // The key is copied because the unescaped text sits in the parser's buffer, and the scan
        // outlives that parser.
        ScannedConversation conversation{.key = std::string(key), .turns = {}};
        for (auto item : turns) {
            ondemand::object turn;
            std::string_view raw;
            // Only the extent of the turn is found here. Its members are checked when its chunk is
            // decoded.
            if (item.get_object().get(turn) || turn.raw_json().get(raw))
                return std::nullopt;
            conversation.turns.push_back(raw);
        }
        conversations.push_back(std::move(conversation));
    }
    return conversations;
}

// Nothing where the file is not shaped as the app writes it (a key written twice, a turn that is not
// an object, text that is not JSON): the whole read decides those.
std::optional<ScannedRoot> scanned(const QByteArray& bytes)
{
    // Must stay alive as long as the document and the values read through it.
    ondemand::parser parser;
    ondemand::document document;
    ondemand::object root;
    // The capacity tells the parser how far it may read past the text, so the caller must have
    // reserved its padding beforehand.
    if (parser.iterate(bytes.constData(), std::size_t(bytes.size()), std::size_t(bytes.capacity())).get(document)
        || document.get_object().get(root))
        return std::nullopt;
    ScannedRoot scan;
    scan.rest += '{';
    std::vector<std::string> keys;
    for (auto field : root) {
        std::string_view key;
        ondemand::value value;
        if (field.unescaped_key().get(key) || field.value().get(value))
            return std::nullopt;
        // The first value is already written into the rest by now, so a repeat cannot replace it
        // the way the whole read would.
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return std::nullopt;
        keys.emplace_back(key);
        // More than the opening brace means that a member came before this one.
        if (scan.rest.size() > 1)
            scan.rest += ',';
        appendKey(scan.rest, key);
        if (key == "conversations") {
            std::optional<std::vector<ScannedConversation>> conversations = scannedConversations(value);
            if (!conversations)
                return std::nullopt;
            scan.rest += '{';
            for (const ScannedConversation& conversation : *conversations) {
                if (scan.rest.back() != '{')
                    scan.rest += ',';
                appendKey(scan.rest, conversation.key);
                // The empty list keeps the tutor in the rest, so decodeRoot still sees the
                // conversations member in the shape it requires.
                scan.rest += "[]";
            }
            scan.rest += '}';
            scan.conversations = std::move(*conversations);
        } else {
            const std::optional<std::string_view> raw = rawText(value);
            if (!raw)
                return std::nullopt;
            // Copied as written. The lazy scan does not look closely at these values; stagedFrom
            // parses the rest in full, and damage shows there.
            scan.rest.append(raw->data(), qsizetype(raw->size()));
        }
    }
    scan.rest += '}';
    const char* more = nullptr; // a token after the root's object, which JSON does not allow
    // At the end of the text simdjson answers OUT_OF_BOUNDS, so this error is the wanted outcome.
    if (document.current_location().get(more) != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    return scan;
}

// Cuts the turns into chunks of file text, full ones first. 150 turns give chunks of 64, 64 and
// 22; the last covers the indexes 128 to 149. No turns give no chunk, as TurnList requires.
QList<std::shared_ptr<const TurnChunk>> chunksAsRead(const std::vector<std::string_view>& turns)
{
    QList<std::shared_ptr<const TurnChunk>> chunks;
    for (std::size_t first = 0; first < turns.size(); first += std::size_t(TurnList::chunkCapacity)) {
        const std::size_t last = std::min(turns.size(), first + std::size_t(TurnList::chunkCapacity)) - 1;
        // One stretch from the first turn's start to the last one's end takes in the commas
        // between them, which is the form decodeEncodedTurns expects. This needs views that lie in
        // one buffer in file order.
        const char* start = turns[first].data();
        const char* end = turns[last].data() + turns[last].size();
        // The byte array copies its stretch, so the chunks do not depend on the file's bytes
        // afterwards.
        chunks.append(
            TurnChunk::packedAsRead(QByteArray(start, end - start), qsizetype(last - first + 1), fileTurnPacking()));
    }
    return chunks;
}

// Decodes a conversation's last chunk at once. If its text is damaged, the exception ends the
// staged read, and decodeApplicationDataStaged turns to the whole read.
void settleLastChunk(const TurnList& turns)
{
    if (turns.isEmpty())
        return;
    const TurnChunk& last = *turns.chunks().last();
    if (const std::optional<QByteArray> bytes = last.packedBytes(fileTurnPacking()))
        last.settleAsRead(decodeEncodedTurns(*bytes));
}

// Builds the state from the scan in two parts: the conversations from their turn texts, and
// everything else through decodeRoot. What remains to be checked is packed into the HeldTurnsCheck
// that is returned with the state.
StagedApplicationData stagedFrom(const ScannedRoot& scan)
{
    OrderedMap<TurnList> conversations;
    for (const ScannedConversation& conversation : scan.conversations) {
        TurnList turns = TurnList::ofChunks(chunksAsRead(conversation.turns));
        // What a conversation opens on is known to read before anything shows it.
        settleLastChunk(turns);
        conversations.insertOrAssign(Value::textOf(conversation.key), std::move(turns));
    }
    std::vector<HeldTurnsCheck::Source> sources;
    // The turns are mostly undecoded here, so a source cannot be judged yet. Only its conversation
    // must exist; the pair of ids is noted for HeldTurnsCheck::run.
    const SourceRequirement heldSources = [&](const QString& tutorId, const QString& sourceTurnId) {
        if (!conversations.find(tutorId))
            failIncompleteSource();
        sources.push_back({.tutorId = tutorId, .turnId = sourceTurnId});
    };
    // The parsed document is a temporary that lives to the end of this statement, so it is there
    // for all of decodeRoot.
    ApplicationState rest = decodeRoot(Value(parsed(scan.rest)->root()), &heldSources);
    // Must be built before the conversations are moved away in the next statement. It holds the
    // same chunk objects as the state, not copies of them.
    auto check = std::make_shared<HeldTurnsCheck>(conversations, std::move(sources));
    return {.state = rest.copyWith({.conversations = std::move(conversations)}), .heldTurns = std::move(check)};
}

} // namespace

// Lists the chunks of all conversations, each with its tutor. The shared pointers keep the chunks
// alive even if the state lets a conversation go before run() is called. Their order within a
// conversation is kept, because run() lets the first turn with an id decide.
HeldTurnsCheck::HeldTurnsCheck(const OrderedMap<TurnList>& conversations, std::vector<Source> sources)
    : sources_(std::move(sources))
{
    for (const auto& [tutorId, turns] : conversations) {
        for (const std::shared_ptr<const TurnChunk>& chunk : turns.chunks())
            chunks_.push_back({.tutorId = tutorId, .chunk = chunk});
    }
}

// Decodes each held chunk and judges the training sources along the way, then throws the first
// failure found. The caller waits until all of it is done.
void HeldTurnsCheck::run() const
{
    // The first turn with a source's id decides about it.
    std::vector<std::optional<bool>> sourcesComplete(sources_.size());
    const auto checkChunks = [&] {
        for (const HeldChunk& held : chunks_) {
            const std::optional<QByteArray> bytes = held.chunk->packedBytes(fileTurnPacking());
            // Where packedBytes gives nothing, the turns are taken from the chunk itself; they are
            // still needed to look for sources.
            std::vector<ConversationTurn> turns = bytes ? decodeEncodedTurns(*bytes) : *held.chunk->readOnce();
            for (std::size_t source = 0; source < sources_.size(); ++source) {
                // An empty entry means undecided. A source already found incomplete holds false,
                // so a later turn with the same id cannot overrule it.
                if (!sourcesComplete[source] && sources_[source].tutorId == held.tutorId)
                    sourcesComplete[source] = completelyCorrectedExchange(turns, sources_[source].turnId);
            }
            // Comes after the source search because it moves the turns away. Only turns decoded
            // from bytes here are handed to the chunk.
            if (bytes)
                held.chunk->settleAsRead(std::move(turns));
        }
    };
    // Beside the first screens: on one core below the UI thread's priority (each thread more would
    // keep an allocator arena of its own at the first frame), on a thread of its own, since a
    // niceness once raised cannot be given back.
    std::exception_ptr failure;
    // Joined at once, so `failure` and `sourcesComplete` can be read afterwards without a lock.
    std::jthread([&] {
        // With a thread id, Linux changes the niceness of this thread alone and leaves the rest of
        // the process as it was.
        setpriority(PRIO_PROCESS, pid_t(gettid()), backgroundNiceness);
        try {
            checkChunks();
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    // Damaged text is reported before an unfit source, since a failed decode leaves later sources
    // undecided.
    if (failure)
        std::rethrow_exception(failure);
    for (const std::optional<bool>& complete : sourcesComplete) {
        // A source whose turn appeared in no chunk is still empty here and fails like one found
        // incomplete.
        if (!complete.value_or(false))
            failIncompleteSource();
    }
}

// Tries the split read and falls back to the whole read when the scan gives nothing or a step
// throws. A null `heldTurns` in the result means that everything has been checked already.
StagedApplicationData decodeApplicationDataStaged(QByteArray bytes)
{
    // The scan parses this buffer in place and may read past its end, so the spare room must be
    // there before scanned() is called. Bytes read with enough spare room are not copied again.
    if (bytes.capacity() - bytes.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        bytes.reserve(bytes.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    try {
        if (const std::optional<ScannedRoot> scan = scanned(bytes))
            return stagedFrom(*scan);
    } catch (...) {
        // The whole read names the damage as it always has.
    }
    // The scan and its views into the bytes are gone by now, so the bytes can be given away.
    return {.state = decodeApplicationDataReleasing(std::move(bytes)), .heldTurns = nullptr};
}

// Reads everything at once and leaves the caller's bytes alone. The parsed document lives until
// the state has been built, and only then is it released.
ApplicationState decodeApplicationData(QByteArrayView bytes)
{
    return decodeRoot(Value(parsed(bytes)->root()));
}

// Gives the text back before the state is built, so the two do not take up memory together. This
// works only if the caller moved the bytes in, because a QByteArray shares its data with its
// copies.
ApplicationState decodeApplicationDataReleasing(QByteArray bytes)
{
    const std::unique_ptr<FastJsonDocument> document = parsed(bytes);
    bytes = QByteArray(); // the parser holds its own copy of the text
    return decodeRoot(Value(document->root()));
}

// Decodes turns written one after another with commas between them. Brackets make a list of them:
// {...},{...} becomes [{...},{...}], and empty input becomes [] and gives no turns.
std::vector<ConversationTurn> decodeEncodedTurns(QByteArrayView encoded)
{
    QByteArray list;
    list.reserve(encoded.size() + 2);
    list.append('[').append(encoded).append(']');
    const FastJsonDocument document(list);
    std::vector<ConversationTurn> turns;
    // The bytes do not tell which conversation they came from, so errors start at "$" without
    // tutor or index.
    const Path path = Path::root();
    Value(document.root()).forEachItem([&](qsizetype, const Value& turn) { turns.push_back(decodeTurn(turn, path)); });
    return turns;
}

} // namespace kelmora
