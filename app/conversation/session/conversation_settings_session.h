#pragma once

#include "app/core/model/domain_enumerations.h"
#include "base/exclusive_operation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace kelmora {

class ApplicationStateStore;
class LanguageModelApi;
class ProfileExtractionFailureDiagnosticStore;

// What the settings of a conversation screen work with; all outlive the session.
struct ConversationSettingsDependencies {
    ApplicationStateStore& store;
    LanguageModelApi& model; // extracts the name
    ProfileExtractionFailureDiagnosticStore& profileExtractionFailures;
};

// Changes of the learner's level and name from the conversation screen, one at a time, saved as
// the profile. Every operation reads the stored profile and fails with the StateError "A
// complete profile is required." without one; refusals are failed tasks, before anything
// starts. Made through make_shared: running work keeps the session alive. UI thread only.
class ConversationSettingsSession : public std::enable_shared_from_this<ConversationSettingsSession> {
public:
    explicit ConversationSettingsSession(ConversationSettingsDependencies dependencies);

    // Saves the level unless it is the stored one.
    QCoro::Task<void> updateLevel(EnglishLevel level);
    // True when the profile now holds the name the model found in the text (saved, or already
    // equal); false when it found no usable name or the session was disposed or superseded.
    QCoro::Task<bool> updateName(QString text);
    // Later operations are refused; a running one ends without a result.
    void dispose();

private:
    ExclusiveOperation::Run beginOperation();
    bool isCurrent(quint64 token) const noexcept { return !disposed_ && operation_.isCurrent(token); }

    ConversationSettingsDependencies dependencies_;
    ExclusiveOperation operation_;
    bool disposed_ = false;
};

} // namespace kelmora
