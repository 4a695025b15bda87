#include "app/core/state/persistent_data_mode.h"
#include "base/errors.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(PersistentDataModeParse, AcceptsExactlyTheThreeNames)
{
    EXPECT_EQ(parsePersistentDataMode(u"clean"), PersistentDataMode::clean);
    EXPECT_EQ(parsePersistentDataMode(u"default"), PersistentDataMode::defaultData);
    EXPECT_EQ(parsePersistentDataMode(u"personal"), PersistentDataMode::personal);
}

TEST(PersistentDataModeParse, RejectsAnythingElseNamingTheArgumentAndTheValue)
{
    for (const QString rejected : {"Clean", "", "default ", "defaultData", "PERSONAL", "personal\n"}) {
        SCOPED_TRACE(rejected.toStdString());
        try {
            parsePersistentDataMode(rejected);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.argumentName(), QStringLiteral("persistent data mode"));
            EXPECT_EQ(error.message(), QStringLiteral("must equal clean, default, or personal"));
            EXPECT_EQ(error.invalidValue(), rejected);
        }
    }
}

} // namespace
} // namespace kelmora::test
