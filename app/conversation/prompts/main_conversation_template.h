#pragma once

#include <QString>
#include <QStringList>

namespace kelmora {

// The short system notes a persona request carries around the learner's message.
namespace MainConversationTemplate {

// The persona reminder, and the first-reply note when the conversation has no earlier turn.
QStringList turnNotes(bool noEarlierTurn);

} // namespace MainConversationTemplate

// The note of every sixth exchange; `usedStories` lists the stories already told.
QString characterAnalogyNote(const QStringList& usedStories);

// How to lay out the reply in paragraphs.
QString tutorReplyParagraphRule(const QString& learnerName);

} // namespace kelmora
