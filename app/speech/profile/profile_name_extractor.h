#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kelmora {

// The language model's reading of a learner's answer to the name question.
class ProfileNameExtractor {
public:
    virtual ~ProfileNameExtractor() = default;
    // The trimmed name, or none when the text holds no name or an ambiguous one. Writes its own
    // diagnostics and fails with a LanguageModelException.
    virtual QCoro::Task<std::optional<QString>> extractName(QString nameText) = 0;
};

} // namespace kelmora
