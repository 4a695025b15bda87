#include "app/learner_language/learner_language_source.h"

namespace kelmora {

LearnerLanguageSource::LearnerLanguageSource(LearnerLanguageService service, QObject* parent)
    : QObject(parent)
    , service_(std::move(service))
{
}

void LearnerLanguageSource::change(const LearnerLanguageService& service)
{
    if (service.locale() == service_.locale())
        return;
    service_ = service;
    Q_EMIT changed();
}

} // namespace kelmora
