#pragma once

#include "app/channels/contracts/speech_synthesis_contracts.h"
#include "app/core/model/domain_enumerations.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace kelmora {

// What to say, block by block, fixed at creation: texts, or a correction spoken as its title
// and then its form.
class SpeechPlan {
public:
    struct TextBlock {
        QString text; // as given, not trimmed
    };
    struct CorrectionBlock {
        QString form; // trimmed
        CorrectionKind kind = CorrectionKind::grammar;
    };
    using Block = std::variant<TextBlock, CorrectionBlock>;

    // One block per text that is not blank, in order.
    static SpeechPlan texts(const QStringList& texts);
    static SpeechPlan correction(QStringView form, CorrectionKind kind);

    const QList<Block>& blocks() const noexcept { return blocks_; }

    // The utterances in order (one per text, two per correction), all with the voice and no
    // post-utterance delay, stamped with the plan id and their index across the whole plan.
    QList<Utterance> commands(const QString& voiceId, const QString& planId) const;

private:
    QList<Block> blocks_;
};

// The spoken title of a correction: the kind's title followed by ".".
QString spokenCorrectionTitle(CorrectionKind kind);
// The spoken form of a correction, from the shared text with the trimmed form.
QString spokenCorrectionForm(QStringView form);

} // namespace kelmora
