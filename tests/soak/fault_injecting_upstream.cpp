// A chat-completions upstream for the stand-in (`kelmora-tutoring-stand-in --upstream=<url>`) that
// answers what the real program asks in a conversation and puts a fault into one answer in ten
// (tests/support/completion_fault_injector.h). Prints its URL on the first line of stdout, then,
// on stderr, the faults injected so far after each one.
//
//   kelmora-fault-injecting-upstream [--seed=<n>] [--fault-rate=<0..1>]

#include "base/json.h"
#include "tests/support/completion_fault_injector.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>

namespace kelmora::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The utterance of a transcript repair request, as the learner's message quotes it.
QString quotedUtterance(const LoopbackRequest& request)
{
    // Reads the last message of the request, and gives an empty string when there is no message
    // list or no tagged passage in it.
    const json::Json body = json::decode(request.body);
    const json::Json* messages = json::findMember(body, "messages");
    // The emptiness test has to come before back(), which is undefined on an empty array.
    if (messages == nullptr || !messages->is_array() || messages->empty())
        return {};
    const QString message = json::stringMember(messages->back(), "content").value_or(QString());
    const qsizetype start = message.indexOf(u"<utterance>\n"_s);
    const qsizetype end = message.indexOf(u"\n</utterance>"_s);
    if (start < 0 || end < start)
        return {};
    // The opening tag with its newline is 12 characters long. For "<utterance>\nhi\n</utterance>"
    // start is 0 and end is 14, so two characters from position 12 give "hi".
    return message.mid(start + 12, end - start - 12);
}

// Tells the kinds of request apart by phrases in the first system message; the first match wins. A
// request that matches none, or has no system message, gets the tutor's reply, so a reworded
// instruction ends up there too.
QString healthyContent(const LoopbackRequest& request)
{
    const QString instruction = request.firstSystemMessage().value_or(QString());
    if (instruction.contains(u"speech-to-text repair tool"_s)) {
        json::Json answer = json::Json::object();
        answer["displayTranscript"] = json::toUtf8(quotedUtterance(request));
        // The answer is JSON text carried inside the completion's message content, so it is
        // encoded here on its own.
        return json::toQString(json::encode(answer).toStdString());
    }
    if (instruction.contains(u"sentenceStarts"_s))
        return uR"({"sentenceStarts":[],"paragraphStarts":[]})"_s;
    // The quotation marks belong to the searched text, so the bare word pairs in an instruction
    // does not match.
    if (instruction.contains(uR"("pairs")"_s))
        return uR"({"pairs":[]})"_s;
    if (instruction.startsWith(u"Translate the supplied English tutor reply"_s))
        return uR"({"translation":"Brzmi ciekawie. Co było dalej?"})"_s;
    // In a raw literal \n stays a backslash and a letter; it becomes a paragraph break only when
    // the client decodes the JSON.
    return uR"({"reply":"That sounds interesting.\n\nWhat happened next?","correctionEnglishForm":null,)"
           uR"("correctionExplanation":null})"_s;
}

// The name includes the equals sign: "--seed=" on "--seed=7" gives "7". The first match counts,
// and "--seed=" alone gives an empty text, not the fallback.
QString argumentValue(const QStringList& arguments, const QString& name, const QString& fallback)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(name))
            return argument.mid(name.size());
    }
    return fallback;
}

} // namespace
} // namespace kelmora::test

int main(int argc, char* argv[])
{
    using namespace kelmora;
    using namespace kelmora::test;
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool seedRead = false;
    bool rateRead = false;
    const quint32 seed = argumentValue(arguments, u"--seed="_s, u"1"_s).toUInt(&seedRead);
    const double faultRate = argumentValue(arguments, u"--fault-rate="_s, u"0.1"_s).toDouble(&rateRead);
    // The defaults pass through the same parsing as given values. Both --seed=x and
    // --fault-rate=1.5 end here with status 2.
    if (!seedRead || !rateRead || faultRate < 0 || faultRate > 1) {
        std::fprintf(stderr, "usage: kelmora-fault-injecting-upstream [--seed=<n>] [--fault-rate=<0..1>]\n");
        return 2;
    }

    LoopbackTutoringService service;
    // The service's route calls back into this object, so it has to stay alive while requests are
    // served; both live until exec() returns.
    CompletionFaultInjector faults(service, {.seed = seed, .faultRate = faultRate, .healthyContent = healthyContent});
    int faultsReported = 0;
    QObject::connect(&service, &LoopbackTutoringService::requestReceived, &service, [&] {
        service.forgetRequests();
        int injected = 0;
        for (const auto& [fault, count] : faults.injected())
            injected += count;
        // Compares running totals, so healthy answers print nothing. When the total goes from 2 to
        // 3, one line with the counts so far follows.
        if (injected == faultsReported)
            return;
        faultsReported = injected;
        std::cerr << "answers " << faults.answered() << ", faults injected {";
        // Kinds come in enum order, and those not yet injected are absent, as in "answers 10,
        // faults injected { drip 1 }".
        for (const auto& [fault, count] : faults.injected())
            std::cerr << ' ' << memberName(fault).toStdString() << ' ' << count;
        std::cerr << " }" << std::endl;
    });
    // The flush matters: a reader on a pipe needs the URL before exec() blocks.
    std::cout << service.baseUrl().toString().toStdString() << LoopbackTutoringService::completionPath << std::endl;
    return application.exec();
}
