/*
 * Runs the startup queries against a scripted host and checks how each reads the reply. A test
 * sets the answer for one method on the diagnostics channel, runs the query's coroutine to its end
 * and compares the result. The window mode and accessibility queries turn an unusable or failed
 * reply into a default, while the persistent data mode query lets such failures out as exceptions.
 */
#include "app/core/composition/startup_mode_queries.h"
#include "base/errors.h"
#include "engine/channel_errors.h"
#include "engine/channel_names.h"
#include "engine/messenger.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_coroutine.h"

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

using engine::ChannelValue;

const QString channel = QString(channels::diagnostics::channel);

class StartupModeQueriesTest : public ::testing::Test {
protected:
    // How the host answers one method: a value, an error code, or not at all.
    void script(const QString& method, const std::optional<ChannelValue>& answer, const char* errorCode = nullptr)
    {
        // The error code is looked at first, so std::nullopt with a code scripts an error and
        // std::nullopt alone scripts a method the host does not implement.
        if (errorCode)
            host.answerError(channel, method, QString::fromLatin1(errorCode));
        else if (answer)
            host.answer(channel, method, *answer);
        else
            host.answerNotImplemented(channel, method);
    }

    engine::Messenger messenger;
    // Built from messenger, so it must stay declared after it.
    FakeHost host{messenger};
};

TEST_F(StartupModeQueriesTest, OnlyTheExactWordFixedGivesTheFixedWindow)
{
    struct Case {
        const char* name;
        std::optional<ChannelValue> answer;
        const char* errorCode;
        ui::ProductWindowMode expected;
    };
    // An empty text, a null value and a missing value are separate answers here: the first two are
    // successful replies, the last means the host gave no reply of its own.
    const std::vector<Case> cases{
        {"fixed", ChannelValue(QStringLiteral("fixed")), nullptr, ui::ProductWindowMode::fixed},
        {"fill", ChannelValue(QStringLiteral("fill")), nullptr, ui::ProductWindowMode::fill},
        {"capital", ChannelValue(QStringLiteral("Fixed")), nullptr, ui::ProductWindowMode::fill},
        {"empty", ChannelValue(QString()), nullptr, ui::ProductWindowMode::fill},
        {"null", ChannelValue(), nullptr, ui::ProductWindowMode::fill},
        {"a number", ChannelValue(1), nullptr, ui::ProductWindowMode::fill},
        {"an error", std::nullopt, "diagnostics_failed", ui::ProductWindowMode::fill},
        {"not implemented", std::nullopt, nullptr, ui::ProductWindowMode::fill},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The same host is scripted anew in each round, so the loop relies on the latest answer
        // replacing the one before.
        script(QStringLiteral("windowPresentationMode"), each.answer, each.errorCode);
        EXPECT_EQ(runCoroutine(resolveProductWindowMode(messenger)), each.expected);
    }
}

TEST_F(StartupModeQueriesTest, ThePersistentDataModeIsParsedAndItsFailuresPropagate)
{
    const QString method = QStringLiteral("persistentDataMode");
    struct Case {
        ChannelValue answer;
        PersistentDataMode expected;
    };
    // A null reply counts as the default mode, the same as the word "default".
    for (const Case& each : {Case{ChannelValue(), PersistentDataMode::defaultData},
                             Case{ChannelValue(QStringLiteral("default")), PersistentDataMode::defaultData},
                             Case{ChannelValue(QStringLiteral("personal")), PersistentDataMode::personal},
                             Case{ChannelValue(QStringLiteral("clean")), PersistentDataMode::clean}}) {
        script(method, each.answer);
        EXPECT_EQ(runCoroutine(resolvePersistentDataMode(messenger)), each.expected);
    }

    // "Clean" has the right type but is no known word, which gives ArgumentError; a bool has the
    // wrong type, which gives FormatError.
    script(method, ChannelValue(QStringLiteral("Clean")));
    EXPECT_THROW(runCoroutine(resolvePersistentDataMode(messenger)), ArgumentError);
    script(method, ChannelValue(true));
    EXPECT_THROW(runCoroutine(resolvePersistentDataMode(messenger)), FormatError);
    script(method, std::nullopt);
    EXPECT_THROW(runCoroutine(resolvePersistentDataMode(messenger)), engine::MissingChannelHandler);
    script(method, std::nullopt, "persistent-data-mode");
    // EXPECT_THROW cannot look inside the exception, so the code is checked in a catch block and
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        runCoroutine(resolvePersistentDataMode(messenger));
        ADD_FAILURE() << "a repeated switch was accepted";
    } catch (const engine::ChannelError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("persistent-data-mode"));
    }
}

TEST_F(StartupModeQueriesTest, TheAccessibilityModeIsOnOnlyWhenTheHostSaysTrue)
{
    const QString method = QStringLiteral("e2eAccessibilityMode");
    script(method, ChannelValue(true));
    EXPECT_TRUE(runCoroutine(resolveE2EAccessibilityMode(messenger)));
    // The text "true" is not converted to a bool, so it reads as off.
    for (const ChannelValue& answer : {ChannelValue(false), ChannelValue(), ChannelValue(QStringLiteral("true"))}) {
        script(method, answer);
        EXPECT_FALSE(runCoroutine(resolveE2EAccessibilityMode(messenger)));
    }
    // Unlike the data mode, a host error and an unimplemented method are both swallowed here and
    // read as off.
    script(method, std::nullopt, "diagnostics_failed");
    EXPECT_FALSE(runCoroutine(resolveE2EAccessibilityMode(messenger)));
    script(method, std::nullopt);
    EXPECT_FALSE(runCoroutine(resolveE2EAccessibilityMode(messenger)));
}

} // namespace
} // namespace kelmora::test
