#include "app/learner_language/learner_language_start.h"

#include "app/channels/contracts/ui_language_platform.h"

namespace kelmora {

namespace {

QCoro::Task<QList<Locale>> readOrEmpty(QCoro::Task<QList<Locale>> read,
                                       const LearnerLanguageChoice::ErrorRecorder& recordError)
{
    try {
        co_return co_await read;
    } catch (...) {
        recordError(std::current_exception());
    }
    co_return QList<Locale>{};
}

} // namespace

QCoro::Task<LearnerLanguageStart> LearnerLanguageStart::read(UiLanguagePlatform& platform,
                                                             LearnerLanguageChoice::ErrorRecorder recordError)
{
    // Read one after the other, the system list first.
    QCoro::Task<QList<Locale>> systemRead = readOrEmpty(platform.systemLanguages(), recordError);
    const QList<Locale> systemLanguages = co_await systemRead;
    QCoro::Task<QList<Locale>> preferredRead = readOrEmpty(platform.preferredLanguages(), recordError);
    const QList<Locale> preferredLanguages = co_await preferredRead;
    co_return LearnerLanguageStart{LearnerLanguageService::select(preferredLanguages),
                                   LearnerLanguageChoice::systemLanguageOf(systemLanguages)};
}

} // namespace kelmora
