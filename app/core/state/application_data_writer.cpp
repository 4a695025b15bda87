/*
 * Turns an application state into the bytes of its JSON file, either as one array or as a list of
 * pieces that reuse text encoded before. Free functions walk the state part by part and call a
 * small writer, which appends the text and places the commas. Both forms share that walk and
 * differ only in the callback that writes a main conversation's turns. In the pieces form the
 * chunk texts stay in the caller's EncodedConversations and the result merely views them, so that
 * cache has to outlive the pieces and must not serve another save while they are being read.
 */
#include "app/core/state/application_data_writer.h"

#include "app/core/state/application_data_codec.h"
#include "app/core/state/file_turn_packing.h"
#include "base/json.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace kelmora {

namespace {

using json::Json;

// The file is written straight from the state: going through a JSON tree costs more than the
// whole save of a large state. The text is exactly what json::encode writes for the same
// values (tests compare the two).

class FileWriter {
public:
    QByteArray take() { return std::move(out_); }
    // The line feed after the file's object.
    void endOfFile() { out_ += '\n'; }

    // The object is itself a value of whatever surrounds it, so it takes its comma first. Only
    // then is `first_` set, so that the first member inside gets none.
    void openObject()
    {
        separate();
        out_ += '{';
        first_ = true;
    }
    // Clearing `first_` matters even for an empty object: a sibling that follows needs its comma,
    // as in {},{}. It is also why one flag is enough without a stack: after a close, the
    // surrounding list or object holds at least one value.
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
    // A value (or values) written by another FileWriter.
    void encoded(QByteArrayView json)
    {
        // `json` has to hold at least one value, since the comma logic counts it as one. An empty
        // text would leave a comma with nothing between it and its neighbour.
        separate();
        out_ += json;
    }
    // The same, kept apart as a piece of `pieces`: what
    // this writer wrote so far becomes a piece of its own first.
    void encodedPiece(QByteArrayView json, ApplicationDataPieces& pieces)
    {
        // The comma goes into this writer's own text before that text is cut off, so the view
        // stays exactly the chunk's bytes. Two chunks in a list give the pieces `...[`, chunk,
        // `,`, chunk, and the closing bracket starts the next own piece.
        separate();
        takePiece(pieces);
        pieces.pieces.push_back(json);
    }
    // What this writer wrote since the last piece, as a piece of `pieces`.
    void takePiece(ApplicationDataPieces& pieces)
    {
        if (out_.isEmpty())
            return;
        pieces.own.push_back(std::exchange(out_, QByteArray()));
        // The view points at the array's heap data, not at the QByteArray object. When `own` grows
        // and moves its elements, that data stays where it is, so views taken earlier remain
        // valid.
        pieces.pieces.push_back(pieces.own.back());
    }

    // A key of the file's own (plain ASCII, nothing to escape).
    void key(const char* name)
    {
        separate();
        out_ += '"';
        out_ += name;
        out_ += "\":";
        // The value after the colon calls separate() as well. With the flag set it writes no comma
        // and clears the flag, so the next key gets one: "a":1,"b":2.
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
    template<typename E>
    requires std::is_enum_v<E>
    void field(const char* name, E member)
    {
        key(name);
        // `this->` is needed because the parameter `name` hides the method of the same name.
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
        // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out
        // of room and its error code needs no check.
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        out_.append(digits, end - digits);
    }
    // Costs in the shortest form that reads back to the same double, as json::encode writes them.
    void cost(double value)
    {
        separate();
        // dump writes null for a number that is not finite, so such a cost is replaced first to
        // keep the member a number.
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
    template<typename E>
    void name(E member)
    {
        // The word is appended without escaping, so the names given by memberNameView must not
        // contain quotes, backslashes or control characters.
        const std::string_view written = memberNameView(member);
        separate();
        out_ += '"';
        out_.append(written.data(), qsizetype(written.size()));
        out_ += '"';
    }
    // A small value made elsewhere as JSON (topic notes): only texts, lists, objects and null.
    void value(const Json& value)
    {
        // Recurses once per nesting level and uses this writer's own brackets and commas, so the
        // tree fits in at the current position. Texts go through the same escaping as the rest of
        // the file.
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
        // Null ends up here, and so would any number or boolean. These have no inner parts, so one
        // comma check and the encoded text are enough.
        default:
            separate();
            out_ += json::encode(value);
            return;
        }
    }

private:
    // To be called exactly once before each key or value that stands on its own. A second call for
    // the same value would write a stray comma, because the first one clears the flag.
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
        // Six bytes a unit is an upper bound: a plain unit needs at most three bytes and a
        // surrogate pair four for its two units. For the three units a, é and line feed, 18 bytes
        // are made ready and 5 are used. The pointer is taken after this resize because resizing
        // may move the buffer, and nothing else may append to `out_` until the loop ends.
        out_.resize(start + value.size() * 6);
        char* out = out_.data() + start;
        const char16_t* units = value.utf16();
        const qsizetype size = value.size();
        for (qsizetype i = 0; i < size; ++i) {
            char32_t unit = units[i];
            // The common case, copied as it is. JSON demands escapes only for the quote, the
            // backslash and units below 0x20, so 0x7F passes here too.
            if (unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '\\') {
                *out++ = char(unit);
                continue;
            }
            if (unit < 0x80) {
                *out++ = '\\';
                switch (unit) {
                case '"':
                    *out++ = '"';
                    break;
                case '\\':
                    *out++ = '\\';
                    break;
                case '\b':
                    *out++ = 'b';
                    break;
                case '\f':
                    *out++ = 'f';
                    break;
                case '\n':
                    *out++ = 'n';
                    break;
                case '\r':
                    *out++ = 'r';
                    break;
                case '\t':
                    *out++ = 't';
                    break;
                default:
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = hex[unit >> 4];
                    *out++ = hex[unit & 0xF];
                }
                continue;
            }
            // The bound is tested before the next unit is read, so a high surrogate at the end of
            // the text counts as unpaired. The pair D83D DE00 becomes U+1F600, and the extra
            // increment skips its second half.
            if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
                unit = QChar::surrogateToUcs4(char16_t(unit), units[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(unit)) {
                unit = 0xFFFD;
            }
            // Each branch writes the leading bytes for its range, and the last six bits are the
            // same for all, so they follow the chain. U+00E9 gives C3 A9, U+20AC gives E2 82 AC
            // and U+1F600 gives F0 9F 98 80.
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
        // Cuts off the room that was not used; without this the uninitialised rest would end up in
        // the file.
        out_.resize(out - out_.data());
    }

    QByteArray out_;
    // True when the next value needs no comma before it: at the start of the text, after an
    // opening bracket and after a key.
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
    // A missing profile is written as null under its key, so the member is present either way.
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
    // Unlike the profile, an absent explanation leaves out the key as well.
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
    // The kind follows the corrected form, not its own presence. A kind without a form is written
    // as null, and a form without a kind as grammar, so the file holds both or neither.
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
    // Tests presence, not content: an empty scan is written as [] and stays distinct from an
    // absent one. The dialect differences above are left out when empty.
    if (reply.errorScan) {
        writer.key("errorScan");
        writeTextList(writer, *reply.errorScan);
    }
    if (reply.learnerGoal) {
        // This enumeration has its own words for the file, so it does not go through the enum
        // overload of field(). The size is passed along because a string_view need not end in a
        // zero byte.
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

void writeTurn(FileWriter& writer, const ConversationTurn& turn)
{
    writer.openObject();
    writer.field("id", turn.id);
    writer.field("variantChange", turn.variantChange);
    writer.field("userMessage", turn.userMessage);
    // Only speech is written. For a turn of any other channel the member is missing, and that
    // absence is what tells them apart.
    if (turn.inputChannel == LearnerInputChannel::speech) {
        writer.field("inputChannel", LearnerInputChannel::speech);
    }
    writer.key("tutorReply");
    writeReply(writer, turn.tutorReply);
    writer.closeObject();
}

// Writes no brackets, so the turns can join others in a list that the caller has opened.
void writeTurns(FileWriter& writer, const std::vector<ConversationTurn>& turns)
{
    for (const ConversationTurn& turn : turns)
        writeTurn(writer, turn);
}

// A chunk read from the file is its text there; any other is encoded, a packed one read once so
// that it stays packed.
QByteArray chunkText(const TurnList::Chunk& chunk)
{
    if (std::optional<QByteArray> text = chunk.packedBytes(fileTurnPacking()))
        return *std::move(text);
    return encodedTurns(*chunk.readOnce());
}

// Chunk borders leave no trace in the file: chunks of two turns and one turn give a single list of
// three. A packed chunk is put in as ready text, while the others are written straight into this
// writer without an array in between.
void writeTurns(FileWriter& writer, const TurnList& turns)
{
    writer.openList();
    for (const auto& chunk : turns.chunks()) {
        if (chunk->isPacked())
            writer.encoded(chunkText(*chunk));
        else
            writeTurns(writer, chunk->turns());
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
template<typename V, typename Write>
void writeMap(FileWriter& writer, const OrderedMap<V>& map, Write&& write)
{
    writer.openObject();
    for (const auto& [key, value] : map) {
        writer.key(key);
        // `write` must produce exactly one value, because the key before it is already written.
        write(writer, value);
    }
    writer.closeObject();
}

// The whole file into `writer`, each conversation written by `writeConversation`.
template<typename WriteConversation>
void writeState(FileWriter& writer, const ApplicationState& state, WriteConversation&& writeConversation)
{
    writer.openObject();
    writer.field("version", applicationDataVersion);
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
    // An empty set of ledgers leaves out its key, while the other maps are written as {} when
    // empty.
    if (!state.conversationLedgers().isEmpty()) {
        writer.key("conversationLedgers");
        writeMap(writer, state.conversationLedgers(), writeLedger);
    }
    writer.key("dialectCardWordKeys");
    writeTextList(writer, state.dialectCardWordKeys());
    writer.key("conversations");
    writeMap(writer, state.conversations(), writeConversation);
    writer.key("trainingConversations");
    // Practice conversations are nested one level deeper, by tutor and then by source turn. They
    // go into the writer's own text in both forms; only the main conversations pass through
    // `writeConversation`.
    writeMap(writer, state.trainingConversations(),
             [](FileWriter& w, const TrainingsBySourceTurn& trainings) { writeMap(w, trainings, writeTraining); });
    writer.closeObject();
}

} // namespace

// A fresh writer has no comma pending, so the text starts and ends with a turn, and whoever puts
// it into a list adds the separators. No turns give an empty array.
QByteArray encodedTurns(const std::vector<ConversationTurn>& turns)
{
    FileWriter writer;
    writeTurns(writer, turns);
    return writer.take();
}

QByteArray applicationDataBytes(const ApplicationState& state)
{
    FileWriter writer;
    // The lambda picks the overload that writes the brackets; the bare name `writeTurns` is
    // overloaded and could not be passed as a template argument.
    writeState(writer, state, [](FileWriter& w, const TurnList& turns) { writeTurns(w, turns); });
    writer.endOfFile();
    return writer.take();
}

ApplicationDataPieces applicationDataPieces(const ApplicationState& state, EncodedConversations& conversations)
{
    ApplicationDataPieces pieces;
    FileWriter writer;
    writeState(writer, state, [&](FileWriter& w, const TurnList& turns) {
        w.openList();
        for (const auto& chunk : turns.chunks())
            w.encodedPiece(conversations.bytesFor(chunk), pieces);
        w.closeList();
    });
    writer.endOfFile();
    writer.takePiece(pieces);
    // Done after the walk, when every chunk of this state has been marked as used. Only unmarked
    // entries are dropped, so the views in `pieces` keep their data.
    conversations.keepOnlyUsed();
    return pieces;
}

QByteArray ApplicationDataPieces::joined() const
{
    QByteArray bytes;
    qsizetype size = 0;
    for (const QByteArrayView piece : pieces)
        size += piece.size();
    // The sizes are added up first so that the appends need a single allocation.
    bytes.reserve(size);
    for (const QByteArrayView piece : pieces)
        bytes.append(piece);
    return bytes;
}

QByteArrayView EncodedConversations::bytesFor(const std::shared_ptr<const TurnList::Chunk>& chunk)
{
    Encoded& entry = encoded_[chunk.get()];
    // A new entry holds no chunk and so differs from the one asked for, which triggers the
    // encoding. An existing entry owns its chunk, so no other chunk can have taken over its
    // address.
    if (entry.chunk != chunk) {
        entry.chunk = chunk;
        entry.bytes = chunkText(*chunk);
    }
    entry.used = true;
    // The view refers to the text's heap data, so it survives later calls that make the hash grow
    // and move its entries.
    return entry.bytes;
}

void EncodedConversations::keepOnlyUsed()
{
    encoded_.removeIf([](const auto& entry) { return !entry.value().used; });
    // Clears the marks for the next round. If one save uses chunks A and B and the next uses A and
    // C, the second call drops B and keeps the other two.
    for (Encoded& entry : encoded_)
        entry.used = false;
}

} // namespace kelmora
