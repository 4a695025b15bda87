#pragma once

#include "app/core/model/conversation_turn.h"
#include "base/enum_names.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelmora {

enum class ReplySize { short_, medium, long_ };

template<>
struct EnumNames<ReplySize> {
    static constexpr std::string_view type = "ReplySize";
    static constexpr std::array<std::string_view, 3> members{"short", "medium", "long"};
};

// The shape of one tutor reply.
struct ReplySignature {
    qsizetype paragraphCount = 0;
    bool endsWithQuestion = false;
    ReplySize size = ReplySize::short_;

    friend bool operator==(const ReplySignature&, const ReplySignature&) = default;
};

size_t qHash(const ReplySignature& signature, size_t seed = 0) noexcept;

ReplySignature replySignature(const QString& reply);

// For example "short, 1 paragraph, ending with a question" or "long, 3 paragraphs".
QString describeReplySignature(const ReplySignature& signature);

// The shape the last three replies (oldest first) share, or nothing.
std::optional<QString> monotoneDescription(const QStringList& replies);

// The hint for the coming exchange, given the conversation's turns so far: never on two of
// three consecutive exchanges, never on a sixth one.
std::optional<QString> formHintDescription(const TurnList& turns);

// The one-off system note that asks for a different shape.
QString formHintMessage(const QString& description);

} // namespace kelmora
