/*
 * Pins how the questions that close a reply are moved into a paragraph of their own. Judging by
 * the cases, the guard looks at the last paragraph, goes back over its final question sentences
 * and puts a blank line before the first of them. Replies with no closing question, or with
 * nothing before the questions in that paragraph, come back unchanged down to their trailing white
 * space.
 */
#include "app/conversation/guards/question_paragraph_guard.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

struct GuardCase {
    const char* name;
    QString reply;
    QString expected;
};

TEST(QuestionParagraphGuardTest, MovesTheClosingQuestionsIntoTheirOwnParagraph)
{
    const std::vector<GuardCase> cases{
        {"one question", u"That sounds wonderful. Did you enjoy it?"_s,
         u"That sounds wonderful.\n\nDid you enjoy it?"_s},
        {"trailing questions move together", u"Great! I love painting too. What do you paint? Do you use oil?"_s,
         u"Great! I love painting too.\n\nWhat do you paint? Do you use oil?"_s},
        {"already its own paragraph", u"Nice.\n\nDid you go?  \n"_s, u"Nice.\n\nDid you go?  \n"_s},
        {"only questions", u"Why? How? When? \t"_s, u"Why? How? When? \t"_s},
        {"no closing question", u"Nice. Where did you go? I went to Rome."_s,
         u"Nice. Where did you go? I went to Rome."_s},
        {"title before a name", u"I met Mr. Brown. What did he say?"_s, u"I met Mr. Brown.\n\nWhat did he say?"_s},
        {"titles in capitals", u"I saw DR. Who. Did you?"_s, u"I saw DR. Who.\n\nDid you?"_s},
        {"no. before a number", u"Room no. 5 is mine. Is it yours?   "_s, u"Room no. 5 is mine.\n\nIs it yours?"_s},
        {"initial", u"I met J. Smith. Is he nice?"_s, u"I met J. Smith.\n\nIs he nice?"_s},
        {"inside an open quotation", u"She said “Stop here. Why?”"_s, u"She said “Stop here. Why?”"_s},
        {"inside straight quotes", u"He said \"Go. Now?\""_s, u"He said \"Go. Now?\""_s},
        {"only the last paragraph", u"First paragraph here.\n\nYou know what? I agree. Why do you think so?"_s,
         u"First paragraph here.\n\nYou know what? I agree.\n\nWhy do you think so?"_s},
        {"a quoted question ends the reply", u"I know. She asked “why?”"_s, u"I know.\n\nShe asked “why?”"_s},
        {"a quoted question stops the walk back", u"Then she asked “why?” Did you answer?"_s,
         u"Then she asked “why?”\n\nDid you answer?"_s},
        {"a line start", u"Intro line\nAre you ok?"_s, u"Intro line\n\nAre you ok?"_s},
        {"opening marks and capitals beyond ASCII", u"Très bien. ¿Y tú? École est loin?"_s,
         u"Très bien.\n\n¿Y tú? École est loin?"_s},
        {"a lower-case start is no sentence", u"I see. and you?"_s, u"I see. and you?"_s},
        {"an abbreviation inside the questions", u"Use a tool, e.g. A hammer? Or not?"_s,
         u"Use a tool, e.g. A hammer? Or not?"_s},
        {"questions in brackets", u"Fine. (Is it?) [Really?]"_s, u"Fine.\n\n(Is it?) [Really?]"_s},
        {"blank", u"  \n "_s, u"  \n "_s},
        {"empty", QString(), QString()},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuestionParagraphGuard::apply(c.reply), c.expected);
    }
}

TEST(QuestionParagraphGuardTest, ToleratesAnyText)
{
    const QString lone = u"Fine"_s + QChar(0xD800) + u". Are you?"_s;
    // The unpaired surrogate must survive unchanged and not hide the sentence end behind it.
    EXPECT_EQ(QuestionParagraphGuard::apply(lone), u"Fine"_s + QChar(0xD800) + u".\n\nAre you?"_s);
    const QString huge = u"Mr. Smith said “this. That.” No. 5 went home. "_s.repeated(20000) + u"Why?"_s;
    const QString guarded = QuestionParagraphGuard::apply(huge);
    EXPECT_TRUE(guarded.endsWith(u"home.\n\nWhy?"_s));
    // One unit longer, because the single space before "Why?" becomes two line feeds. Any break
    // added among the 20,000 repeated sentences would make the difference larger.
    EXPECT_EQ(guarded.size(), huge.size() + 1);
}

} // namespace
} // namespace kelmora::test
