/*
 * These tests check which receipt ids are accepted and how the request receipt is trimmed. The
 * second one begins more requests than are kept, ends one that has already been dropped and then
 * reads the ids back from the written file.
 */
#include "base/json.h"
#include "host/system_voice_catalog/voice_catalog_request_diagnostics.h"
#include "tests/support/pending_events.h"
#include "tests/support/temporary_app_support.h"
#include "tests/support/wait_until.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kelmora::host {
namespace {

using namespace kelmora::test;

TEST(VoiceCatalogReceiptIdTest, LettersMarksDigitsAndDashesOnly)
{
    // Letters, digits and combining marks of other scripts count too, such as the separate accent
    // U+0301 and an Arabic digit.
    for (const QString& accepted : {QStringLiteral("run-1"), QStringLiteral("Zażółć-2024"),
                                    QStringLiteral("e\u0301t\u00E9"), QStringLiteral("日本-٣")})
        EXPECT_TRUE(VoiceCatalogRequestDiagnostics::isAcceptedReceiptId(accepted)) << accepted.toStdString();
    // The id becomes a file name, so dots and slashes are refused along with spaces and
    // underscores. The last value is half of a surrogate pair, which isn't a character by itself.
    for (const QString& refused : {QString(), QStringLiteral("a b"), QStringLiteral("a.b"), QStringLiteral("a_b"),
                                   QStringLiteral("../x"), QStringLiteral("a/b"), QString(QChar(0xD800))})
        EXPECT_FALSE(VoiceCatalogRequestDiagnostics::isAcceptedReceiptId(refused)) << refused.toStdString();
}

TEST(VoiceCatalogRequestDiagnosticsTest, KeepsTheNewestSixteenRequestsAndIgnoresTheEndOfOneTrimmedAway)
{
    TemporaryAppSupport appSupport;
    const QString receipt = appSupport.kelmoraFile(QStringLiteral("catalog-diagnostics/trim.json"));
    VoiceCatalogRequestDiagnostics diagnostics(receipt);
    const VoiceCatalogRequestDiagnostics::Request first = diagnostics.begin(VoiceCatalogRequestTrigger::initial, true);
    // Together with the first this makes 17 requests, one over the limit of 16, so request 1 is
    // gone before it is finished.
    for (int index = 2; index <= 17; ++index)
        diagnostics.begin(VoiceCatalogRequestTrigger::manualRefresh, false);
    diagnostics.finish(first, VoiceCatalogRequestDiagnostics::Terminal::snapshot, 4);

    std::string requests;
    ASSERT_TRUE(waitUntil([&] {
        QFile file(receipt);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const json::Json content = json::decode(file.readAll());
        requests.clear();
        for (const json::Json& request : content.at("requests"))
            requests += request.at("request_id").get<std::string>() + " ";
        return content.at("requests").back().at("request_id") == "17";
    }));
    // Joining the ids checks their number and their order at once, and shows that the late end
    // didn't bring request 1 back.
    EXPECT_EQ(requests, "2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 ");
}

} // namespace
} // namespace kelmora::host
