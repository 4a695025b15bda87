#include "app/core/application_data_codec.h"

#include "app/core/loose_json_values.h"
#include "app/core/saturating_integer.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kelmora {

namespace {

using json::Json;

constexpr qint64 dataFileVersion = 5;

// ---------------------------------------------------------------------------------------------
// Encoding

Json text(const QString& value)
{
    return Json(json::toUtf8(value));
}

Json optionalText(const std::optional<QString>& value)
{
    return value ? text(*value) : Json();
}

template <typename E>
Json nameOf(E member)
{
    return Json(std::string(memberNameView(member)));
}

Json textList(const QStringList& items)
{
    Json list = Json::array();
    for (const QString& item : items)
        list.push_back(text(item));
    return list;
}

Json usageObject(const ModelUsage& usage)
{
    Json object = Json::object();
    object["cacheHitTokens"] = usage.cacheHitTokens;
    object["cacheMissTokens"] = usage.cacheMissTokens;
    object["completionTokens"] = usage.completionTokens;
    object["costUsd"] = std::isfinite(usage.costUsd) ? usage.costUsd : 0.0;
    object["unpricedCalls"] = usage.unpricedCalls;
    return object;
}

Json ledgerObject(const ConversationLedger& ledger)
{
    Json object = Json::object();
    object["historyWindowStart"] = ledger.historyWindowStart();
    object["lastSentHistoryTurns"] = ledger.lastSentHistoryTurns();
    object["usageTotal"] = usageObject(ledger.usageTotal());
    object["usageLastTurn"] = usageObject(ledger.usageLastTurn());
    object["usageOpenExchange"] = usageObject(ledger.usageOpenExchange());
    object["usageFromTurn"] = ledger.usageFromTurn();
    object["lastRequestInputTokens"] = ledger.lastRequestInputTokens();
    object["lastRequestInputChars"] = ledger.lastRequestInputChars();
    return object;
}

Json configurationObject(const UserConfiguration& configuration)
{
    Json object = Json::object();
    object["currentEnglishDialect"] = nameOf(configuration.currentEnglishDialect);
    object["usFemaleVoiceId"] = optionalText(configuration.usFemaleVoiceId);
    object["usMaleVoiceId"] = optionalText(configuration.usMaleVoiceId);
    object["ukFemaleVoiceId"] = optionalText(configuration.ukFemaleVoiceId);
    object["ukMaleVoiceId"] = optionalText(configuration.ukMaleVoiceId);
    if (const std::optional<UserProfile>& profile = configuration.userProfile) {
        Json profileObject = Json::object();
        profileObject["name"] = text(profile->name);
        profileObject["englishLevel"] = nameOf(profile->englishLevel);
        object["userProfile"] = std::move(profileObject);
    } else {
        object["userProfile"] = nullptr;
    }
    const SpeechInputSetup& setup = configuration.speechInputSetup;
    Json setupObject = Json::object();
    setupObject["microphoneConfirmed"] = setup.microphoneConfirmed;
    setupObject["usSpeechRecognitionConfirmed"] = setup.usSpeechRecognitionConfirmed;
    setupObject["ukSpeechRecognitionConfirmed"] = setup.ukSpeechRecognitionConfirmed;
    object["speechInputSetup"] = std::move(setupObject);
    return object;
}

Json cardObject(const DialectDifference& difference)
{
    Json object = Json::object();
    object["americanEnglishForm"] = text(difference.americanEnglishForm);
    object["britishEnglishForm"] = text(difference.britishEnglishForm);
    object["kind"] = nameOf(difference.kind);
    object["meaningSentence"] = text(difference.meaningSentence);
    if (difference.englishExplanation)
        object["englishExplanation"] = text(*difference.englishExplanation);
    return object;
}

Json replyObject(const TutorReply& reply)
{
    Json object = Json::object();
    object["reply"] = text(reply.reply);
    if (!reply.learnerTranslations.isEmpty()) {
        Json translations = Json::object();
        for (const auto& [language, translation] : reply.learnerTranslations)
            translations[json::toUtf8(language)] = text(translation);
        object["learnerTranslations"] = std::move(translations);
    }
    object["correctionKind"] = reply.correctionEnglishForm ? nameOf(reply.correctionKind.value_or(CorrectionKind::grammar))
                                                           : Json();
    object["correctionEnglishForm"] = optionalText(reply.correctionEnglishForm);
    object["correctionExplanation"] = optionalText(reply.correctionExplanation);
    if (!reply.dialectDifferences.isEmpty()) {
        Json cards = Json::array();
        for (const DialectDifference& difference : reply.dialectDifferences)
            cards.push_back(cardObject(difference));
        object["dialectDifferences"] = std::move(cards);
    }
    if (reply.topicNotes)
        object["topicNotes"] = reply.topicNotes->toJson();
    if (reply.move)
        object["move"] = text(*reply.move);
    if (reply.errorScan)
        object["errorScan"] = textList(*reply.errorScan);
    if (reply.learnerGoal)
        object["learnerGoal"] = std::string(learnerGoalWireWord(*reply.learnerGoal));
    if (reply.goalEvidence)
        object["goalEvidence"] = text(*reply.goalEvidence);
    if (reply.topicChanged)
        object["topicChanged"] = *reply.topicChanged;
    return object;
}

Json turnObject(const ConversationTurn& turn)
{
    Json object = Json::object();
    object["id"] = text(turn.id);
    object["variantChange"] = optionalText(turn.variantChange);
    object["userMessage"] = text(turn.userMessage);
    if (turn.inputChannel == LearnerInputChannel::speech)
        object["inputChannel"] = "speech";
    object["tutorReply"] = replyObject(turn.tutorReply);
    return object;
}

Json turnList(const TurnList& turns)
{
    Json list = Json::array();
    for (const ConversationTurn& turn : turns)
        list.push_back(turnObject(turn));
    return list;
}

Json trainingObject(const TrainingConversation& training)
{
    Json object = Json::object();
    object["openingUserMessage"] = optionalText(training.openingUserMessage);
    object["turns"] = turnList(training.turns);
    return object;
}

// An object of the map's entries in its order, each value written by `write`.
template <typename V, typename Write>
Json mapObject(const OrderedMap<V>& map, Write&& write)
{
    Json object = Json::object();
    for (const auto& [key, value] : map)
        object[json::toUtf8(key)] = write(value);
    return object;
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

QString keyText(const std::string& key)
{
    return json::toQString(key);
}

const Json& requireObject(const Json& value, const Path& path)
{
    if (!value.is_object())
        fail(path, QStringLiteral(" must be an object"));
    return value;
}

const Json& requireList(const Json& value, const Path& path)
{
    if (!value.is_array())
        fail(path, QStringLiteral(" must be a list"));
    return value;
}

QString requireText(const Json& value, const Path& path)
{
    if (!value.is_string())
        fail(path, QStringLiteral(" must be a string"));
    return json::toQString(value.get_ref<const std::string&>());
}

// Absent or null gives nothing; anything else must be text.
std::optional<QString> optionalText(const Json& value, const Path& path)
{
    if (value.is_null())
        return std::nullopt;
    return requireText(value, path);
}

qint64 requireInteger(const Json& value, const Path& path)
{
    const std::optional<qint64> integer = json::toInt64(value);
    if (!integer)
        fail(path, QStringLiteral(" must be an integer"));
    return *integer;
}

qint64 requireCount(const Json& value, const Path& path)
{
    const qint64 count = requireInteger(value, path);
    if (count < 0)
        fail(path, QStringLiteral(" must not be negative"));
    return count;
}

bool requireBoolean(const Json& value, const Path& path)
{
    if (!value.is_boolean())
        fail(path, QStringLiteral(" must be a boolean"));
    return value.get<bool>();
}

template <typename E>
E requireMemberName(const Json& value, const Path& path)
{
    const QString name = requireText(value, path);
    const std::optional<E> member = memberNamed<E>(std::string_view(value.get_ref<const std::string&>()));
    if (!member)
        fail(path, QStringLiteral(" contains an unknown value: ") + name);
    return *member;
}

QString requireId(const Json& turn, const Path& path)
{
    const Json& id = memberOrNull(turn, "id");
    if (!id.is_string() || id.get_ref<const std::string&>().empty())
        fail(path.member(QStringLiteral("id")), QStringLiteral(" must be a non-empty string"));
    return json::toQString(id.get_ref<const std::string&>());
}

// Lenient readers of the ledgers: what does not fit gives the default.
qint64 lenientInteger(const Json& value, qint64 minimum, qint64 fallback)
{
    const std::optional<qint64> integer = json::toInt64(value);
    return integer && *integer >= minimum ? *integer : fallback;
}

double lenientCost(const Json& value)
{
    if (!value.is_number())
        return 0.0;
    const double cost = value.get<double>();
    return std::isfinite(cost) && cost >= 0.0 ? cost : 0.0;
}

ModelUsage lenientUsage(const Json& value)
{
    if (!value.is_object())
        return ModelUsage::zero();
    return ModelUsage{
        .cacheHitTokens = lenientInteger(memberOrNull(value, "cacheHitTokens"), 0, 0),
        .cacheMissTokens = lenientInteger(memberOrNull(value, "cacheMissTokens"), 0, 0),
        .completionTokens = lenientInteger(memberOrNull(value, "completionTokens"), 0, 0),
        .costUsd = lenientCost(memberOrNull(value, "costUsd")),
        .unpricedCalls = lenientInteger(memberOrNull(value, "unpricedCalls"), 0, 0),
    };
}

ConversationLedger lenientLedger(const Json& value)
{
    if (!value.is_object())
        return ConversationLedger();
    return ConversationLedger(ConversationLedger::Values{
        .historyWindowStart = lenientInteger(memberOrNull(value, "historyWindowStart"), 0, 0),
        .lastSentHistoryTurns = lenientInteger(memberOrNull(value, "lastSentHistoryTurns"), 0, 0),
        .usageTotal = lenientUsage(memberOrNull(value, "usageTotal")),
        .usageLastTurn = lenientUsage(memberOrNull(value, "usageLastTurn")),
        .usageOpenExchange = lenientUsage(memberOrNull(value, "usageOpenExchange")),
        .usageFromTurn = lenientInteger(memberOrNull(value, "usageFromTurn"), 1, 1),
        .lastRequestInputTokens = lenientInteger(memberOrNull(value, "lastRequestInputTokens"), 0, 0),
        .lastRequestInputChars = lenientInteger(memberOrNull(value, "lastRequestInputChars"), 0, 0),
    });
}

// The first of the keys whose value is present and not null, or null.
const Json& firstPresent(const Json& object, std::initializer_list<std::string_view> keys)
{
    static const Json null;
    for (std::string_view key : keys) {
        const Json& value = memberOrNull(object, key);
        if (!value.is_null())
            return value;
    }
    return null;
}

DialectDifference decodeCard(const Json& value, const Path& path)
{
    requireObject(value, path);
    return DialectDifference{
        .americanEnglishForm = requireText(memberOrNull(value, "americanEnglishForm"), path.member(QStringLiteral("americanEnglishForm"))),
        .britishEnglishForm = requireText(memberOrNull(value, "britishEnglishForm"), path.member(QStringLiteral("britishEnglishForm"))),
        .kind = dialectDifferenceKindFromWire(memberOrNull(value, "kind")),
        .meaningSentence = requireText(firstPresent(value, {"meaningSentence", "polishExplanation"}),
                                       path.member(QStringLiteral("meaningSentence"))),
        .englishExplanation = optionalText(memberOrNull(value, "englishExplanation"), path.member(QStringLiteral("englishExplanation"))),
    };
}

OrderedMap<QString> decodeTranslations(const Json& reply, const Path& path)
{
    OrderedMap<QString> translations;
    // The single translation of older files, always Polish.
    const std::optional<QString> older = optionalText(firstPresent(reply, {"learnerTranslation", "polishTranslation"}),
                                                      path.member(QStringLiteral("learnerTranslation")));
    if (older)
        translations.insertOrAssign(QStringLiteral("pl"), *older);

    const Json& current = memberOrNull(reply, "learnerTranslations");
    if (current.is_null())
        return translations;
    const Path currentPath = path.member(QStringLiteral("learnerTranslations"));
    requireObject(current, currentPath);
    for (const auto& [key, value] : current.items()) {
        if (key.empty())
            fail(currentPath, QStringLiteral(" has an empty language"));
        const QString language = keyText(key);
        translations.insertOrAssign(language, requireText(value, currentPath.member(language)));
    }
    return translations;
}

std::optional<QStringList> decodeErrorScan(const Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList entries;
    for (const Json& item : value) {
        if (!item.is_string())
            return std::nullopt;
        entries.append(json::toQString(item.get_ref<const std::string&>()));
    }
    return entries;
}

TutorReply decodeReply(const Json& value, const Path& path)
{
    TutorReply reply;
    reply.reply = requireText(memberOrNull(value, "reply"), path.member(QStringLiteral("reply")));
    reply.learnerTranslations = decodeTranslations(value, path);

    const Json& form = memberOrNull(value, "correctionEnglishForm");
    const Json& explanation = firstPresent(value, {"correctionExplanation", "correctionPolishExplanation", "correction"});
    if (!form.is_null() || !explanation.is_null())
        reply.correctionKind = correctionKindFromWire(memberOrNull(value, "correctionKind"));
    reply.correctionEnglishForm = optionalText(form, path.member(QStringLiteral("correctionEnglishForm")));
    reply.correctionExplanation = optionalText(explanation, path.member(QStringLiteral("correctionExplanation")));

    const Json& cards = memberOrNull(value, "dialectDifferences");
    if (!cards.is_null()) {
        const Path cardsPath = path.member(QStringLiteral("dialectDifferences"));
        for (const Json& card : requireList(cards, cardsPath))
            reply.dialectDifferences.append(decodeCard(card, cardsPath));
    }

    if (const Json& notes = memberOrNull(value, "topicNotes"); notes.is_object()) {
        reply.topicNotes = TopicNotes::tryDecode(memberOrNull(notes, "mainMatter"), memberOrNull(notes, "explored"),
                                                 memberOrNull(notes, "earlierTopics"), memberOrNull(notes, "usedStories"));
    }
    reply.move = nonBlankTrimmedText(memberOrNull(value, "move"));
    reply.errorScan = decodeErrorScan(memberOrNull(value, "errorScan"));
    reply.learnerGoal = learnerGoalFromWire(memberOrNull(value, "learnerGoal"));
    reply.goalEvidence = nonBlankTrimmedText(memberOrNull(value, "goalEvidence"));
    if (const Json& changed = memberOrNull(value, "topicChanged"); changed.is_boolean())
        reply.topicChanged = changed.get<bool>();
    return reply;
}

ConversationTurn decodeTurn(const Json& value, const Path& path)
{
    requireObject(value, path);
    std::optional<QString> variantChange = optionalText(memberOrNull(value, "variantChange"), path.member(QStringLiteral("variantChange")));
    if (variantChange)
        return ConversationTurn::dialectChangeMarker(requireId(value, path), std::move(*variantChange));

    const Path replyPath = path.member(QStringLiteral("tutorReply"));
    const Json& reply = requireObject(memberOrNull(value, "tutorReply"), replyPath);
    ConversationTurn turn;
    turn.id = requireId(value, path);
    turn.userMessage = requireText(memberOrNull(value, "userMessage"), path.member(QStringLiteral("userMessage")));
    turn.inputChannel = learnerInputChannelFromWire(memberOrNull(value, "inputChannel"));
    turn.tutorReply = decodeReply(reply, replyPath);
    return turn;
}

TurnList decodeTurns(const Json& list, const Path& path, bool indexed)
{
    TurnList turns;
    turns.reserve(qsizetype(list.size()));
    for (std::size_t index = 0; index < list.size(); ++index)
        turns.append(decodeTurn(list[index], indexed ? path.item(qsizetype(index)) : path));
    return turns;
}

OrderedMap<TurnList> decodeConversations(const Json& root, const Path& rootPath)
{
    const Path path = rootPath.member(QStringLiteral("conversations"));
    const Json& value = requireObject(memberOrNull(root, "conversations"), path);
    OrderedMap<TurnList> conversations;
    for (const auto& [key, turns] : value.items()) {
        if (key.empty())
            fail(QStringLiteral("Conversation tutor id must not be empty"));
        requireList(turns, path);
        const QString tutorId = keyText(key);
        conversations.insertOrAssign(tutorId, decodeTurns(turns, path.member(tutorId), true));
    }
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

OrderedMap<TrainingsBySourceTurn> decodeTrainingConversations(const Json& root, const Path& rootPath,
                                                              const OrderedMap<TurnList>& conversations)
{
    const Path path = rootPath.member(QStringLiteral("trainingConversations"));
    const Json& value = requireObject(memberOrNull(root, "trainingConversations"), path);
    const Path openingPath = path.member(QStringLiteral("openingUserMessage"));
    const Path turnsPath = path.member(QStringLiteral("turns"));
    OrderedMap<TrainingsBySourceTurn> trainingConversations;
    for (const auto& [tutorKey, sources] : value.items()) {
        if (tutorKey.empty())
            fail(QStringLiteral("Training tutor id must not be empty"));
        requireObject(sources, path);
        const QString tutorId = keyText(tutorKey);
        const TurnList* conversation = conversations.find(tutorId);
        TrainingsBySourceTurn trainings;
        for (const auto& [sourceKey, training] : sources.items()) {
            if (sourceKey.empty())
                fail(QStringLiteral("Training source turn id must not be empty"));
            const QString sourceTurnId = keyText(sourceKey);
            if (!holdsCompletelyCorrectedExchange(conversation, sourceTurnId))
                fail(QStringLiteral("Training source turn must have a complete correction"));
            requireObject(training, path);
            std::optional<QString> opening = optionalText(memberOrNull(training, "openingUserMessage"), openingPath);
            const Json& turns = requireList(memberOrNull(training, "turns"), turnsPath);
            trainings.insertOrAssign(sourceTurnId, TrainingConversation{std::move(opening), decodeTurns(turns, turnsPath, false)});
        }
        if (!trainings.isEmpty())
            trainingConversations.insertOrAssign(tutorId, std::move(trainings));
    }
    return trainingConversations;
}

// An optional object member of the root whose every value is read by `read`.
template <typename V, typename Read>
OrderedMap<V> decodeOptionalMap(const Json& root, const Path& rootPath, const char* key, Read&& read)
{
    OrderedMap<V> map;
    const Json& value = memberOrNull(root, key);
    if (value.is_null())
        return map;
    const Path path = rootPath.member(QString::fromLatin1(key));
    requireObject(value, path);
    for (const auto& [entryKey, entry] : value.items()) {
        const QString name = keyText(entryKey);
        map.insertOrAssign(name, read(entry, path.member(name)));
    }
    return map;
}

QStringList decodeDialectCardWordKeys(const Json& root, const Path& rootPath)
{
    QStringList keys;
    const Json& value = memberOrNull(root, "dialectCardWordKeys");
    if (value.is_null())
        return keys;
    const Path path = rootPath.member(QStringLiteral("dialectCardWordKeys"));
    for (const Json& item : requireList(value, path))
        keys.append(requireText(item, path));
    return keys;
}

std::optional<UserProfile> decodeProfile(const Json& value, const Path& path)
{
    if (value.is_null())
        return std::nullopt;
    requireObject(value, path);
    return UserProfile{
        .name = requireText(memberOrNull(value, "name"), path.member(QStringLiteral("name"))),
        .englishLevel = requireMemberName<EnglishLevel>(memberOrNull(value, "englishLevel"), path.member(QStringLiteral("englishLevel"))),
    };
}

SpeechInputSetup decodeSpeechInputSetup(const Json& value, const Path& path)
{
    requireObject(value, path);
    const auto flag = [&](const char* key) {
        return requireBoolean(memberOrNull(value, key), path.member(QString::fromLatin1(key)));
    };
    return SpeechInputSetup{
        .microphoneConfirmed = flag("microphoneConfirmed"),
        .usSpeechRecognitionConfirmed = flag("usSpeechRecognitionConfirmed"),
        .ukSpeechRecognitionConfirmed = flag("ukSpeechRecognitionConfirmed"),
    };
}

std::optional<UserConfiguration> decodeConfiguration(const Json& root, const Path& rootPath)
{
    const Json& value = memberOrNull(root, "userConfiguration");
    if (value.is_null())
        return std::nullopt;
    const Path path = rootPath.member(QStringLiteral("userConfiguration"));
    requireObject(value, path);
    const auto voiceId = [&](const char* key) {
        return optionalText(memberOrNull(value, key), path.member(QString::fromLatin1(key)));
    };
    return UserConfiguration{
        .currentEnglishDialect = requireMemberName<EnglishDialect>(memberOrNull(value, "currentEnglishDialect"),
                                                                   path.member(QStringLiteral("currentEnglishDialect"))),
        .usFemaleVoiceId = voiceId("usFemaleVoiceId"),
        .usMaleVoiceId = voiceId("usMaleVoiceId"),
        .ukFemaleVoiceId = voiceId("ukFemaleVoiceId"),
        .ukMaleVoiceId = voiceId("ukMaleVoiceId"),
        .userProfile = decodeProfile(memberOrNull(value, "userProfile"), path.member(QStringLiteral("userProfile"))),
        .speechInputSetup = decodeSpeechInputSetup(memberOrNull(value, "speechInputSetup"),
                                                   path.member(QStringLiteral("speechInputSetup"))),
    };
}

// ---------------------------------------------------------------------------------------------
// Numbers beyond a double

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

// The bytes with every number token too large for a double replaced by -1 (padded to the same
// length, so that offsets stay put), or nothing when there is none. -1.0 fails every strict
// check exactly as such a number must (it is not an integer, not text, not a boolean) and
// reads as a cost of 0.0, the only place where a number of that size would be taken.
std::optional<QByteArray> withOverflowingNumbersReplaced(QByteArrayView bytes)
{
    QByteArray tamed = bytes.toByteArray();
    bool replaced = false;
    bool inString = false;
    for (qsizetype i = 0; i < tamed.size(); ++i) {
        const char c = tamed[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        qsizetype end = i + 1;
        while (end < tamed.size() && isNumberUnit(tamed[end]))
            ++end;
        const std::string_view token(tamed.constData() + i, std::size_t(end - i));
        if (overflowsDouble(token)) {
            tamed.replace(i, end - i, QByteArray("-1.") + QByteArray(end - i - 3, '0'));
            replaced = true;
        }
        i = end - 1;
    }
    return replaced ? std::optional(tamed) : std::nullopt;
}

json::ParseError notJson(const json::ParseError& error)
{
    return json::ParseError(QStringLiteral("Application data is not valid JSON: ") + error.message(), error.byteOffset());
}

Json parseApplicationData(QByteArrayView bytes)
{
    try {
        return json::decode(bytes);
    } catch (const json::ParseError& error) {
        const std::optional<QByteArray> tamed = withOverflowingNumbersReplaced(bytes);
        if (!tamed)
            throw notJson(error);
        try {
            return json::decode(*tamed);
        } catch (const json::ParseError& remaining) {
            throw notJson(remaining);
        }
    }
}

} // namespace

Json encodeApplicationState(const ApplicationState& state)
{
    Json root = Json::object();
    root["version"] = dataFileVersion;
    root["userConfiguration"] = state.userConfiguration() ? configurationObject(*state.userConfiguration()) : Json();
    root["completedTurnCount"] = state.completedTurnCount();
    root["permissionInterruption"] = state.permissionInterruption() ? nameOf(*state.permissionInterruption()) : Json();
    root["returnScreenId"] = optionalText(state.returnScreenId());
    if (state.uiLanguageScreenPassed())
        root["uiLanguageScreenPassed"] = true;
    root["greetingIndexes"] = mapObject(state.greetingIndexes(), [](qint64 index) { return Json(index); });
    root["preConversationActivities"] = mapObject(state.preConversationActivities(), text);
    if (!state.conversationLedgers().isEmpty())
        root["conversationLedgers"] = mapObject(state.conversationLedgers(), ledgerObject);
    root["dialectCardWordKeys"] = textList(state.dialectCardWordKeys());
    root["conversations"] = mapObject(state.conversations(), turnList);
    root["trainingConversations"] = mapObject(state.trainingConversations(), [](const TrainingsBySourceTurn& trainings) {
        return mapObject(trainings, trainingObject);
    });
    return root;
}

QByteArray applicationDataBytes(const ApplicationState& state)
{
    QByteArray bytes = json::encode(encodeApplicationState(state));
    bytes.append('\n');
    return bytes;
}

ApplicationState decodeApplicationState(const Json& root)
{
    const Path rootPath = Path::root();
    requireObject(root, rootPath);
    const qint64 version = requireInteger(memberOrNull(root, "version"), rootPath.member(QStringLiteral("version")));
    if (version != dataFileVersion)
        fail(QStringLiteral("Unsupported application data version: ") + QString::number(version));

    ApplicationState::Values values;
    values.conversations = decodeConversations(root, rootPath);
    values.trainingConversations = decodeTrainingConversations(root, rootPath, values.conversations);
    values.greetingIndexes = decodeOptionalMap<qint64>(root, rootPath, "greetingIndexes", requireCount);
    values.preConversationActivities = decodeOptionalMap<QString>(root, rootPath, "preConversationActivities", requireText);
    values.conversationLedgers = decodeOptionalMap<ConversationLedger>(
        root, rootPath, "conversationLedgers", [](const Json& ledger, const Path&) { return lenientLedger(ledger); });
    values.dialectCardWordKeys = decodeDialectCardWordKeys(root, rootPath);
    values.userConfiguration = decodeConfiguration(root, rootPath);

    const Json& count = memberOrNull(root, "completedTurnCount");
    if (!count.is_null())
        values.completedTurnCount = requireCount(count, rootPath.member(QStringLiteral("completedTurnCount")));
    const Json& interruption = memberOrNull(root, "permissionInterruption");
    if (!interruption.is_null()) {
        values.permissionInterruption =
            requireMemberName<PermissionInterruption>(interruption, rootPath.member(QStringLiteral("permissionInterruption")));
    }
    values.returnScreenId = optionalText(memberOrNull(root, "returnScreenId"), rootPath.member(QStringLiteral("returnScreenId")));
    values.uiLanguageScreenPassed = memberOrNull(root, "uiLanguageScreenPassed") == Json(true);
    return ApplicationState(std::move(values));
}

ApplicationState decodeApplicationData(QByteArrayView bytes)
{
    return decodeApplicationState(parseApplicationData(bytes));
}

} // namespace kelmora
