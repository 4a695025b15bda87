/*
 * Checks which tutor ids recentTutorIds picks from a decoded application state: a fixture on disk
 * covers the filtering and the order, and an empty state covers the case with no conversations.
 */
#include "app/core/composition/recent_tutor_ids.h"
#include "app/core/state/application_data_reader.h"
#include "app/core/state/application_state.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

ApplicationState stateOfFixture(const char* name)
{
    QFile file(QStringLiteral(KELMORA_FIXTURES_DIR "/application_data/") + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return decodeApplicationData(file.readAll());
}

TEST(RecentTutorIds, OnlyCatalogueTutorsWithTurnsLeaveTheStateMostRecentFirst)
{
    loadAppSharedEnglishTexts();
    // The file also keeps "../x", "Yaoshen" and "edwin-teague " with turns, and "tamsara" without.
    const ApplicationState state = stateOfFixture("hand_edited_tutor_ids.json");
    // All six conversations survive decoding, so the four ids missing from the result are dropped
    // by recentTutorIds and not by the decoder.
    ASSERT_EQ(state.conversations().size(), 6);
    EXPECT_EQ(recentTutorIds(state), (QStringList{"harriet-pellow", "yaoshen"}));
}

TEST(RecentTutorIds, AnEmptyStateHasNone)
{
    loadAppSharedEnglishTexts();
    EXPECT_TRUE(recentTutorIds(ApplicationState::empty()).isEmpty());
}

} // namespace
} // namespace kelmora::test
