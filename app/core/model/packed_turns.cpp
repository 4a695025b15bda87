/*
 * Writes conversation turns one after another into a single byte array and reads them back. The
 * bytes carry no member names, version or number of turns, so each unpack function must read
 * exactly what its pack function wrote, in the same order. Packer and Unpacker hold the matching
 * primitives (counts, flags, enum members, texts), and the functions for differences, notes and
 * replies are built on them. Reading stops when the bytes run out at the end of a turn.
 */
#include "app/core/model/packed_turns.h"

#include "app/core/model/conversation_turn.h"

#include <cstring>
#include <type_traits>

namespace kelmora {

namespace {

// A member added to these types must be packed and unpacked below too; their sizes stand guard.
static_assert(sizeof(ConversationTurn) == 464, "pack the new member of ConversationTurn");
static_assert(sizeof(TutorReply) == 376, "pack the new member of TutorReply");
static_assert(sizeof(DialectDifference) == 112, "pack the new member of DialectDifference");
static_assert(sizeof(TopicNotes) == 104, "pack the new member of TopicNotes");

// Appends values to one growing buffer; each writer here has a reader of the same name in
// Unpacker.
class Packer {
public:
    QByteArray take()
    {
        // Growing by appending leaves spare capacity, which would otherwise be held as long as the
        // packed bytes are. The buffer is moved out, so take() is the last call on a packer.
        out_.squeeze();
        return std::move(out_);
    }

    void count(qsizetype value)
    {
        // Seven bits go into each byte, lowest first, and the high bit says that another byte
        // follows. Values up to 127 take one byte; 300 becomes 0xAC 0x02.
        auto rest = quint64(value);
        while (rest >= 0x80) {
            out_ += char(0x80 | (rest & 0x7F));
            rest >>= 7;
        }
        out_ += char(rest);
    }
    void flag(bool value) { out_ += char(value ? 1 : 0); }
    template<typename E>
    requires std::is_enum_v<E>
    void member(E value) { out_ += char(static_cast<unsigned char>(value)); }
    // An absent value costs one byte, a present one two. The member itself is a single byte, so
    // enum values must stay within 0 to 255.
    template<typename E>
    void optionalMember(const std::optional<E>& value)
    {
        flag(value.has_value());
        if (value)
            member(*value);
    }
    // UTF-8, or the UTF-16 units themselves for text that UTF-8 cannot carry (an unpaired surrogate).
    void text(const QString& value)
    {
        if (value.isEmpty()) {
            count(0);
            return;
        }
        if (QStringView(value).isValidUtf16()) {
            const QByteArray utf8 = value.toUtf8();
            // The header is the length in bytes shifted left by one, with the low bit naming the
            // encoding: 0 for UTF-8, 1 for UTF-16 units. "chat" gets the header 8, and a lone
            // surrogate, two bytes long, gets 5.
            count(utf8.size() << 1);
            out_ += utf8;
            return;
        }
        // toUtf8 would replace an unpaired surrogate and lose it, so the units are copied as they
        // lie in memory, in the byte order of this machine.
        const qsizetype bytes = value.size() * qsizetype(sizeof(char16_t));
        count((bytes << 1) | 1);
        out_.append(reinterpret_cast<const char*>(value.utf16()), bytes);
    }
    void optionalText(const std::optional<QString>& value)
    {
        flag(value.has_value());
        if (value)
            text(*value);
    }
    void texts(const QStringList& values)
    {
        count(values.size());
        for (const QString& value : values)
            text(value);
    }

private:
    QByteArray out_;
};

// Walks a cursor over bytes it does not own, which must outlive it. Every read moves the cursor
// on, so the order of calls decides what each byte means.
class Unpacker {
public:
    explicit Unpacker(QByteArrayView packed)
        : at_(packed.data())
        , end_(packed.data() + packed.size())
    {
    }

    bool atEnd() const { return at_ == end_; }

    qsizetype count()
    {
        // Each byte adds its seven bits above those already read: 0xAC 0x02 gives 44 + (2 << 7) =
        // 300.
        quint64 value = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = quint8(*at_++);
            value |= quint64(byte & 0x7F) << shift;
            if (byte < 0x80)
                return qsizetype(value);
        }
    }
    bool flag() { return *at_++ != 0; }
    template<typename E>
    E member()
    {
        return static_cast<E>(static_cast<unsigned char>(*at_++));
    }
    template<typename E>
    std::optional<E> optionalMember()
    {
        if (!flag())
            return std::nullopt;
        return member<E>();
    }
    QString text()
    {
        // The low bit picks the encoding and the rest is the length in bytes, not in characters.
        // The cursor moves past the text before either branch returns.
        const qsizetype header = count();
        const qsizetype bytes = header >> 1;
        const char* start = at_;
        at_ += bytes;
        if ((header & 1) == 0)
            return QString::fromUtf8(start, bytes);
        // Two bytes make one unit. The packed bytes may start at an odd address, so they are
        // copied rather than read through a char16_t pointer.
        QString units(bytes / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
        std::memcpy(units.data(), start, std::size_t(bytes));
        return units;
    }
    std::optional<QString> optionalText()
    {
        if (!flag())
            return std::nullopt;
        return text();
    }
    QStringList texts()
    {
        QStringList values;
        const qsizetype size = count();
        values.reserve(size);
        for (qsizetype i = 0; i < size; ++i)
            values.append(text());
        return values;
    }

private:
    const char* at_;
    const char* end_;
};

void pack(Packer& out, const DialectDifference& difference)
{
    out.text(difference.americanEnglishForm);
    out.text(difference.britishEnglishForm);
    out.member(difference.kind);
    out.text(difference.meaningSentence);
    out.optionalText(difference.englishExplanation);
}

DialectDifference unpackDifference(Unpacker& in)
{
    DialectDifference difference;
    difference.americanEnglishForm = in.text();
    difference.britishEnglishForm = in.text();
    difference.kind = in.member<DialectDifferenceKind>();
    difference.meaningSentence = in.text();
    difference.englishExplanation = in.optionalText();
    return difference;
}

void pack(Packer& out, const TopicNotes& notes)
{
    out.text(notes.mainMatter);
    out.optionalText(notes.explored);
    out.texts(notes.earlierTopics);
    out.texts(notes.usedStories);
}

TopicNotes unpackNotes(Unpacker& in)
{
    TopicNotes notes;
    notes.mainMatter = in.text();
    notes.explored = in.optionalText();
    notes.earlierTopics = in.texts();
    notes.usedStories = in.texts();
    return notes;
}

void pack(Packer& out, const TutorReply& reply)
{
    out.text(reply.reply);
    // The number of entries goes first because nothing marks the end of the map; the list of
    // differences below is written the same way.
    out.count(reply.learnerTranslations.size());
    for (const auto& [language, translation] : reply.learnerTranslations) {
        out.text(language);
        out.text(translation);
    }
    out.optionalMember(reply.correctionKind);
    out.optionalText(reply.correctionEnglishForm);
    out.optionalText(reply.correctionExplanation);
    out.count(reply.dialectDifferences.size());
    for (const DialectDifference& difference : reply.dialectDifferences)
        pack(out, difference);
    // The flag keeps absent notes apart from notes whose texts and lists are empty.
    out.flag(reply.topicNotes.has_value());
    if (reply.topicNotes)
        pack(out, *reply.topicNotes);
    out.optionalText(reply.move);
    out.flag(reply.errorScan.has_value());
    if (reply.errorScan)
        out.texts(*reply.errorScan);
    out.optionalMember(reply.learnerGoal);
    out.optionalText(reply.goalEvidence);
    // Two flags in a row, one for presence and one for the value, so that "not told" stays
    // distinct from false.
    out.flag(reply.topicChanged.has_value());
    if (reply.topicChanged)
        out.flag(*reply.topicChanged);
}

TutorReply unpackReply(Unpacker& in)
{
    TutorReply reply;
    reply.reply = in.text();
    const qsizetype translations = in.count();
    for (qsizetype i = 0; i < translations; ++i) {
        // The language is read in a statement of its own: with both reads as arguments of one
        // call, their order would be unspecified and key and translation could change places.
        QString language = in.text();
        reply.learnerTranslations.insertOrAssign(language, in.text());
    }
    reply.correctionKind = in.optionalMember<CorrectionKind>();
    reply.correctionEnglishForm = in.optionalText();
    reply.correctionExplanation = in.optionalText();
    const qsizetype differences = in.count();
    reply.dialectDifferences.reserve(differences);
    for (qsizetype i = 0; i < differences; ++i)
        reply.dialectDifferences.append(unpackDifference(in));
    if (in.flag())
        reply.topicNotes = unpackNotes(in);
    reply.move = in.optionalText();
    if (in.flag())
        reply.errorScan = in.texts();
    reply.learnerGoal = in.optionalMember<LearnerGoal>();
    reply.goalEvidence = in.optionalText();
    // The condition reads the presence flag and the assignment reads the value, which was written
    // only when present.
    if (in.flag())
        reply.topicChanged = in.flag();
    return reply;
}

} // namespace

QByteArray packTurns(const std::vector<ConversationTurn>& turns)
{
    Packer out;
    // No count is written before the turns, so an empty vector packs to an empty array.
    for (const ConversationTurn& turn : turns) {
        out.optionalText(turn.variantChange);
        out.text(turn.id);
        out.text(turn.userMessage);
        pack(out, turn.tutorReply);
        out.member(turn.inputChannel);
    }
    return out.take();
}

std::vector<ConversationTurn> unpackTurns(QByteArrayView packed)
{
    std::vector<ConversationTurn> turns;
    Unpacker in(packed);
    // Every turn takes several bytes even when all its texts are empty, so bytes left over always
    // mean another turn.
    while (!in.atEnd()) {
        // The turn is filled in place; the reference holds only until the next emplace_back, which
        // may move the vector's storage.
        ConversationTurn& turn = turns.emplace_back();
        turn.variantChange = in.optionalText();
        turn.id = in.text();
        turn.userMessage = in.text();
        turn.tutorReply = unpackReply(in);
        turn.inputChannel = in.member<LearnerInputChannel>();
    }
    return turns;
}

} // namespace kelmora
