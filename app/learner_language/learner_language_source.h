#pragma once

#include "app/learner_language/learner_language_service.h"

#include <QObject>

namespace kelmora {

// Holds the current learner language; the interface re-renders when it changes.
class LearnerLanguageSource : public QObject {
    Q_OBJECT
public:
    explicit LearnerLanguageSource(LearnerLanguageService service, QObject* parent = nullptr);

    const LearnerLanguageService& service() const noexcept { return service_; }
    const Locale& locale() const noexcept { return service_.locale(); }

    // Replaces the language and notifies, only when the locale differs from the held one.
    void change(const LearnerLanguageService& service);

Q_SIGNALS:
    void changed();

private:
    LearnerLanguageService service_;
};

} // namespace kelmora
