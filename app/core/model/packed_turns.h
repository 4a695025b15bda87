#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace kelmora {

struct ConversationTurn;

// Turns in a compact form of this process's own (never written to a file): every member in order,
// texts as UTF-8, so a long history that is mostly left unread costs about half of its turns.
QByteArray packTurns(const std::vector<ConversationTurn>& turns);
// The turns packTurns was given, exactly; `packed` must come from packTurns.
std::vector<ConversationTurn> unpackTurns(QByteArrayView packed);

} // namespace kelmora
