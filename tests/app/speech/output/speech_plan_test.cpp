/*
 * Checks how a SpeechPlan turns text into the utterances handed to the speech output. A plan is
 * built from loose texts or from one correction, and commands() then puts the voice id and the
 * operation id on each part and numbers the parts. The fixture loads the shared English texts
 * before each test because the correction titles are compared with their literal wording.
 */
#include "app/speech/output/speech_plan.h"
#include "tests/support/qt_printers.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

QStringList textsOf(const QList<Utterance>& utterances)
{
    QStringList texts;
    for (const Utterance& utterance : utterances)
        texts.append(utterance.text);
    return texts;
}

class SpeechPlanTest : public ::testing::Test {
protected:
    void SetUp() override { loadAppSharedEnglishTexts(); }
};

TEST_F(SpeechPlanTest, TextsDropBlanksAndKeepTheOthersAsGiven)
{
    const SpeechPlan plan
        = SpeechPlan::texts({QStringLiteral(" Hello "), QStringLiteral(" \n"), QString(), QStringLiteral("World")});
    const QList<Utterance> commands = plan.commands(QStringLiteral("voice"), QStringLiteral("speech-7"));
    EXPECT_EQ(textsOf(commands), (QStringList{" Hello ", "World"}));
    for (qsizetype index = 0; index < commands.size(); ++index) {
        EXPECT_EQ(commands[index].voiceId, QStringLiteral("voice"));
        EXPECT_EQ(commands[index].operationId, QStringLiteral("speech-7"));
        // Parts are numbered after the blanks are dropped: "World" is the fourth text given but
        // becomes part 1.
        EXPECT_EQ(commands[index].partIndex, index);
        EXPECT_FALSE(commands[index].postUtteranceDelay);
    }
}

TEST_F(SpeechPlanTest, ACorrectionIsItsTitleThenItsSpokenForm)
{
    const SpeechPlan plan = SpeechPlan::correction(QStringLiteral("  I went home. "), CorrectionKind::grammar);
    const QList<Utterance> commands = plan.commands(QStringLiteral("voice"), QStringLiteral("speech-1"));
    EXPECT_EQ(textsOf(commands), (QStringList{"Grammar tip.", "You could say: I went home."}));
    EXPECT_EQ(commands[1].partIndex, 1);
    EXPECT_EQ(spokenCorrectionTitle(CorrectionKind::natural), QStringLiteral("A more natural way to say it."));
}

} // namespace
} // namespace kelmora::test
