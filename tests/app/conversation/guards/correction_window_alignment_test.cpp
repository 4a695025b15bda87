/*
 * Checks which stretch of the learner's words a correction is aligned with, words being plain
 * integer ids. A few small inputs have fixed answers. Beyond those, random learner texts and
 * corrections go through both the production alignment and a reference one, and start and end must
 * agree exactly, also where several windows cost the same.
 */
#include "app/conversation/guards/correction_window_alignment.h"
#include "tests/app/conversation/guards/reference_correction_guard.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace kelmora::test {
namespace {

std::vector<int> words(QRandomGenerator& random, qsizetype count, int vocabulary)
{
    std::vector<int> ids;
    for (qsizetype i = 0; i < count; ++i)
        ids.push_back(int(random.bounded(vocabulary + 1)) - 1); // -1: a word the learner never wrote
    return ids;
}

// A correction made from a stretch of the learner's words with some changed, dropped or added.
std::vector<int> reworked(QRandomGenerator& random, const std::vector<int>& learner, int vocabulary, int changePercent)
{
    // Both ends may equal the size, so the stretch, and with it the correction, can be empty.
    const qsizetype from = random.bounded(int(learner.size()) + 1);
    const qsizetype to = from + random.bounded(int(learner.size() - from) + 1);
    std::vector<int> correction;
    for (qsizetype i = from; i < to; ++i) {
        // One roll decides the word's fate through integer thresholds. With changePercent 50 they
        // are 16, 33 and 50: 0–15 drops the word, 16–32 puts two random words in its place, as the
        // next test is passed too, 33–49 puts one, and 50–99 keeps it.
        const int roll = int(random.bounded(100));
        if (roll < changePercent / 3)
            continue;
        if (roll < 2 * changePercent / 3)
            correction.push_back(int(random.bounded(vocabulary)));
        if (roll < changePercent)
            correction.push_back(int(random.bounded(vocabulary)));
        else
            correction.push_back(learner[i]);
    }
    return correction;
}

TEST(CorrectionWindowAlignmentTest, EmptySidesAlignAtTheStart)
{
    EXPECT_EQ(alignCorrectionWindow({}, {1, 2}).end, 0);
    EXPECT_EQ(alignCorrectionWindow({1, 2}, {}).end, 0);
    // The end is exclusive: ids 2 and 3 sit at indexes 1 and 2, so the window is 1 to 3.
    const CorrectionWindow inside = alignCorrectionWindow({2, 3}, {1, 2, 3, 4});
    EXPECT_EQ(inside.start, 1);
    EXPECT_EQ(inside.end, 3);
}

// Few distinct words make many ties; long texts span many words of the bit-parallel cost.
TEST(CorrectionWindowAlignmentTest, CutOffGivesTheWholeTablesWindowOnRandomTexts)
{
    // learnerWords is an upper limit, not a fixed length; each case draws its own from 1 up to it.
    struct Shape {
        qsizetype learnerWords;
        int vocabulary;
        int changePercent;
        int cases;
    };
    const Shape shapes[] = {{6, 2, 50, 400},  {20, 3, 30, 400},  {80, 5, 60, 200},
                            {300, 8, 20, 60}, {400, 40, 90, 30}, {1500, 300, 15, 4}};
    QRandomGenerator random(13);
    for (const Shape& shape : shapes) {
        for (int c = 0; c < shape.cases; ++c) {
            const std::vector<int> learner
                = words(random, 1 + random.bounded(int(shape.learnerWords)), shape.vocabulary);
            // Every fourth correction is unrelated to the learner's text, so windows with hardly
            // any good match are compared as well.
            const std::vector<int> correction = c % 4 == 0
                ? words(random, 1 + random.bounded(int(shape.learnerWords)), shape.vocabulary)
                : reworked(random, learner, shape.vocabulary, shape.changePercent);
            const CorrectionWindow expected = test::referenceAlignCorrectionWindow(correction, learner);
            const CorrectionWindow aligned = alignCorrectionWindow(correction, learner);
            ASSERT_EQ(aligned.start, expected.start) << "words " << shape.learnerWords << " case " << c;
            ASSERT_EQ(aligned.end, expected.end) << "words " << shape.learnerWords << " case " << c;
        }
    }
}

} // namespace
} // namespace kelmora::test
