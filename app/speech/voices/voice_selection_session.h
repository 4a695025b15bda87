#pragma once

#include "app/core/model/system_voice.h"
#include "base/clock_timer.h"
#include "base/errors.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>

#include <exception>
#include <memory>
#include <optional>

namespace kelmora {

class ApplicationStateStore;
class ProductErrorReporter;
class VoiceCatalogService;

// The voice catalogue gave no list in time after a voice choice started.
class VoiceCatalogTimeout : public Error {
public:
    VoiceCatalogTimeout();
};

struct VoiceSelectionState {
    bool loading = true;
    QList<SystemVoice> voices; // the role's voices, in voice order
    QList<SystemVoice> fallbackVoices; // always empty here
    std::optional<SystemVoice> selected;
    std::optional<QString> consentedVoiceId;
    std::exception_ptr error;

    // The selected voice is Basic and the learner agreed to it.
    bool basicConsentGiven() const;
    bool canConfirm() const;
};

// What a voice selection works with; all outlive the session.
struct VoiceSelectionContext {
    VoiceCatalogService& catalog;
    ApplicationStateStore& store;
    ProductErrorReporter& errorReporter;
    std::shared_ptr<Clock> clock;
};

// The choice of one tutor voice for a role (dialect, gender): offers the installed English
// voices of the gender, best first, keeps the choice across catalogue updates, selects a voice
// installed while the session is open, asks for consent before a Basic voice may be confirmed,
// and saves the confirmed voice. Owned through a shared pointer; stateChanged() is not
// emitted after dispose().
class VoiceSelectionSession : public QObject, public std::enable_shared_from_this<VoiceSelectionSession> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds firstSnapshotDeadline{5000};

    VoiceSelectionSession(VoiceSelectionContext context, EnglishDialect dialect, TutorVoiceGender gender);
    ~VoiceSelectionSession() override;

    // Begins observing the catalogue and asks it for a fresh list.
    void start();
    // A fresh read of the installed voices; failures arrive as catalogue errors.
    QCoro::Task<void> refresh();
    // ArgumentError on `voiceId` when the id is not among the offered voices.
    void select(const QString& voiceId);
    void setBasicConsent(bool given);
    // Saves the selected voice for the role; completes when the save is written.
    QCoro::Task<void> confirm();
    // Whether the place that installs voices opened; a failure is journalled as handled and not
    // passed on.
    QCoro::Task<bool> openDownloadSettings();
    void dispose();

    const VoiceSelectionState& state() const noexcept { return state_; }
    EnglishDialect dialect() const noexcept { return dialect_; }
    TutorVoiceGender gender() const noexcept { return gender_; }

Q_SIGNALS:
    void stateChanged(const kelmora::VoiceSelectionState& state);

private:
    void requireUsable() const;
    QCoro::Task<void> runInitialRefresh();
    void catalogChanged();
    void acceptSnapshot(const QList<SystemVoice>& snapshot);
    void acceptCatalogError(std::exception_ptr error);
    void deadlinePassed();
    std::optional<SystemVoice> offeredVoice(const QString& voiceId) const;
    void emitState(VoiceSelectionState state);

    VoiceSelectionContext context_;
    EnglishDialect dialect_;
    TutorVoiceGender gender_;
    VoiceSelectionState state_;
    ClockTimer deadline_;
    QMetaObject::Connection catalogConnection_;
    // Ids of the voices already on screen; none until the first list, and again after a failed
    // first refresh, so that a voice is auto-selected only when it appears later.
    std::optional<QSet<QString>> seenVoiceIds_;
    bool started_ = false;
    bool disposed_ = false;
    bool initialRefreshPending_ = false;
};

} // namespace kelmora
