/*
 * Describes host answers as data, so that a table of adapter tests can name each one and play it
 * on a fake host. Each factory pairs a label with a script, and a test runs the script for its
 * channel and method before it calls the adapter.
 */
#pragma once

#include "engine/channel_value.h"
#include "tests/support/fake_host.h"

#include <QString>

#include <functional>
#include <ostream>

namespace kelmora::test {

// One way a host may answer a call, for tables of adapter tests.
struct HostAnswerCase {
    // Only the pointer is kept, so the text must outlive the case; string literals do.
    const char* label;
    std::function<void(FakeHost& host, const QString& channel, const QString& method)> script;

    static HostAnswerCase value(const char* label, engine::ChannelValue answer)
    {
        return {label, [answer](FakeHost& host, const QString& channel, const QString& method) {
                    host.answer(channel, method, answer);
                }};
    }
    static HostAnswerCase error(const char* label, const char* code)
    {
        return {label, [code](FakeHost& host, const QString& channel, const QString& method) {
                    host.answerError(channel, method, QString::fromUtf8(code));
                }};
    }
    static HostAnswerCase notImplemented()
    {
        return {"not implemented", [](FakeHost& host, const QString& channel, const QString& method) {
                    host.answerNotImplemented(channel, method);
                }};
    }
    // The channel has no handler at all.
    static HostAnswerCase unserved()
    {
        // The script leaves the host untouched, so this case holds only while the test sets up no
        // other answer on the channel.
        return {"no handler", [](FakeHost&, const QString&, const QString&) {}};
    }
};

inline void PrintTo(const HostAnswerCase& answer, std::ostream* out)
{
    *out << answer.label;
}

} // namespace kelmora::test
