/*
 * Writes files of several sizes, reads each back with and without spare capacity, and checks that
 * an absent file gives no value.
 */
#include "base/file_read.h"
#include "tests/support/file_test_folder.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

// Room asked for after the content is there without the content changing, whatever its size.
TEST(FileReadTest, SpareRoomFollowsTheWholeContent)
{
    const FileTestFolder folder;
    // Size 0 stands for an empty file, which must still give a value, unlike an absent one.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(300'001)}) {
        SCOPED_TRACE(size);
        QByteArray content(size, '\0');
        // The changing letters reveal misplaced bytes that a uniform filling would hide.
        for (qsizetype i = 0; i < size; ++i)
            content[i] = char('a' + i % 26);
        folder.write(QStringLiteral("file"), content);
        for (const qsizetype spare : {qsizetype(0), qsizetype(64)}) {
            const std::optional<QByteArray> read = readWholeFileIfPresent(folder.path(QStringLiteral("file")), spare);
            ASSERT_TRUE(read);
            EXPECT_EQ(*read, content);
            EXPECT_GE(read->capacity() - read->size(), spare);
        }
    }
    EXPECT_FALSE(readWholeFileIfPresent(folder.path(QStringLiteral("absent")), 64));
}

} // namespace
} // namespace kelmora::test
