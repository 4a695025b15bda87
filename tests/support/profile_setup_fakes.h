#pragma once

#include "app/conversation/diagnostics/profile_extraction_failure_diagnostic_store.h"
#include "app/conversation/session/tutor_text_translation_service.h"
#include "app/speech/profile/profile_name_extractor.h"
#include "base/file_error.h"
#include "base/shared_completion.h"
#include "tests/support/pending_events.h"

#include <QStringList>

#include <deque>

namespace kelmora {

// Answers that the test gives one by one, oldest call first.
template<typename T>
class PendingAnswers {
public:
    QCoro::Task<T> next()
    {
        const SharedCompletion<T> answer;
        waiting_.push_back(answer);
        co_return co_await answer;
    }
    qsizetype waiting() const { return qsizetype(waiting_.size()); }
    void answer(T value)
    {
        take().complete(std::move(value));
        runPendingEvents();
    }
    void fail(std::exception_ptr failure)
    {
        take().fail(std::move(failure));
        runPendingEvents();
    }

private:
    SharedCompletion<T> take()
    {
        SharedCompletion<T> oldest = waiting_.front();
        waiting_.pop_front();
        return oldest;
    }
    std::deque<SharedCompletion<T>> waiting_;
};

class FakeNameExtractor final : public ProfileNameExtractor {
public:
    QCoro::Task<std::optional<QString>> extractName(QString nameText) override
    {
        inputs.append(nameText);
        return answers.next();
    }
    QStringList inputs;
    PendingAnswers<std::optional<QString>> answers;
};

class FakeTranslation final : public TutorTextTranslationService {
public:
    QString languageTag() const override { return tag; }
    QCoro::Task<QString> translate(QString text) override
    {
        texts.append(text);
        return answers.next();
    }
    QString tag = QStringLiteral("pl");
    QStringList texts;
    PendingAnswers<QString> answers;
};

// Remembers the saved records; what an accepted extraction recorded is scripted per input.
class FakeExtractionDiagnostics final : public ProfileExtractionFailureDiagnosticStore {
public:
    QCoro::Task<void> save(ProfileExtractionFailureDiagnostic diagnostic) override
    {
        saved.append(diagnostic);
        if (failSaves)
            throw FileError({.code = QStringLiteral("file_write_failed")});
        co_return;
    }
    QCoro::Task<void> saveAttempt(ProfileExtractionField, QString, LlmAttemptRecord) override { co_return; }
    void recordAccepted(ProfileExtractionAccepted value) override { accepted = value; }
    std::optional<QString> rawModelResponseFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->rawModelResponse : std::nullopt;
    }
    std::optional<QString> rawProviderResponseFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->rawProviderResponse : std::nullopt;
    }
    std::optional<int> gatewayResponseStatusFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->gatewayResponseStatus : std::nullopt;
    }
    std::optional<QString> llmStageFor(ProfileExtractionField, const QString& input) const override
    {
        return matches(input) ? accepted->llmStage : std::nullopt;
    }

    std::optional<ProfileExtractionAccepted> accepted;
    QList<ProfileExtractionFailureDiagnostic> saved;
    bool failSaves = false;

private:
    bool matches(const QString& input) const { return accepted && accepted->input == input; }
};

} // namespace kelmora
