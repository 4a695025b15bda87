#pragma once

#include "app/components/foundation/text_span.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace kelmora {

// A detail line with its leading label (the first of `labels` it starts with) in bold and the
// rest in the normal weight; a line with no label is all normal.
ui::TextSpan mismatchDetailLineSpan(const QString& line, const QStringList& labels, const ui::TextStyle& style);

struct SpeechMismatchResultPanelProps {
    QString expectedSentence{};
    // Begins with the recognised label, or is a message without one.
    QString recognizedLine{};
    std::function<void()> retry{};
};

// The result page of a spoken test sentence that did not match: the "!" badge, the heading, the
// expected and recognised lines on a card, and Try again.
class SpeechMismatchResultPanel : public QWidget {
    Q_OBJECT
public:
    explicit SpeechMismatchResultPanel(const SpeechMismatchResultPanelProps& props, QWidget* parent = nullptr);
};

} // namespace kelmora
