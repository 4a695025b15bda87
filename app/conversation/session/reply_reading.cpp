#include "app/conversation/session/reply_reading.h"

#include "app/core/model/tutor_reply_paragraphs.h"
#include "app/speech/output/speech_output_service.h"
#include "app/speech/output/speech_plan.h"
#include "base/clock.h"
#include "base/text.h"

namespace kelmora {

QCoro::Task<bool> readReplyAloud(ReplyReading reading)
{
    SpeechOutputService& output = reading.speechOutput;
    const qint64 stopGeneration = output.stopGeneration();
    const auto stoppedByOthers = [&] { return output.stopGeneration() != stopGeneration; };

    const QStringList paragraphs = tutorReplyParagraphs(text::trim(reading.reply.reply));
    for (qsizetype index = 0; index < paragraphs.size(); ++index) {
        const bool last = index + 1 == paragraphs.size();
        const std::optional<std::chrono::milliseconds> pause
            = last ? std::nullopt : std::optional(pauseBetweenReplyParagraphs);
        co_await output.enqueue(paragraphs.at(index), reading.voiceId, pause);
        if (!reading.stillCurrent())
            co_return false;
        if (stoppedByOthers())
            co_return true;
    }

    const std::optional<QString>& form = reading.reply.correctionEnglishForm;
    if (!form || text::trim(*form).isEmpty())
        co_return true;
    co_await reading.clock.delay(pauseBeforeCorrection);
    if (!reading.stillCurrent())
        co_return false;
    if (stoppedByOthers())
        co_return true;
    const CorrectionKind kind = reading.reply.correctionKind.value_or(CorrectionKind::grammar);
    co_await output.enqueue(spokenCorrectionTitle(kind), reading.voiceId, std::nullopt);
    if (!reading.stillCurrent())
        co_return false;
    if (stoppedByOthers())
        co_return true;
    co_await output.enqueue(spokenCorrectionForm(*form), reading.voiceId, std::nullopt);
    co_return true;
}

} // namespace kelmora
