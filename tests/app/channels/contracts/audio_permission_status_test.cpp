/*
 * Checks that permission statuses and their names convert both ways without loss, and that other
 * words are refused.
 */
#include "app/channels/contracts/audio_permission_status.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(AudioPermissionStatusTest, ReadsExactlyTheHostWords)
{
    for (auto status : enumMembers<AudioPermissionStatus>())
        EXPECT_EQ(memberNamed<AudioPermissionStatus>(memberName(status)), status);
    EXPECT_EQ(memberName(AudioPermissionStatus::notDetermined), QStringLiteral("notDetermined"));
    // Matching is case-sensitive, and an unknown or empty word gives no status instead of a
    // default.
    EXPECT_EQ(memberNamed<AudioPermissionStatus>(QStringLiteral("Denied")), std::nullopt);
    EXPECT_EQ(memberNamed<AudioPermissionStatus>(QString()), std::nullopt);
    EXPECT_EQ(textForm(AudioPermissionStatus::restricted), QStringLiteral("AudioPermissionStatus.restricted"));
}

} // namespace
} // namespace kelmora::test
