#pragma once

#include "app/channels/contracts/microphone_reading.h"
#include "app/channels/contracts/speech_recognition.h"
#include "app/core/model/domain_enumerations.h"
#include "base/enum_names.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelmora {

class AudioAuthorization;
class BoundedSpeechRecognition;
class SpeechOutputService;

enum class ProfileSpeechInputStatus { idle, recording, processing, disposed };

template<>
struct EnumNames<ProfileSpeechInputStatus> {
    static constexpr std::string_view type = "ProfileSpeechInputStatus";
    static constexpr std::array<std::string_view, 4> members{"idle", "recording", "processing", "disposed"};
};

struct ProfileSpeechInputState {
    ProfileSpeechInputStatus status = ProfileSpeechInputStatus::idle;
    MicrophoneReading reading = MicrophoneReading::silent();
};

// What a profile dictation works with; all outlive the session.
struct ProfileSpeechInputDependencies {
    AudioAuthorization& permissions;
    BoundedSpeechRecognition& recognition;
    SpeechOutputService& speechOutput;
    // Silences the tutor before recording; may fail with the hand-off time-out.
    std::function<QCoro::Task<void>()> interruptTutorSpeech;
};

// Dictation of one profile answer with live levels, and the tutor's question spoken or
// replayed. A start, stop or cancel overtaken by a newer one is dropped without touching the
// newer one; a start still asking for permissions counts as under way, so a second tap does
// nothing. Made through make_shared: running work keeps the session alive. stateChanged() is
// not emitted after the disposed state. UI thread only.
class ProfileSpeechInputSession : public QObject, public std::enable_shared_from_this<ProfileSpeechInputSession> {
    Q_OBJECT

public:
    explicit ProfileSpeechInputSession(ProfileSpeechInputDependencies dependencies);
    ~ProfileSpeechInputSession() override;

    const ProfileSpeechInputState& state() const noexcept { return state_; }

    // Refused permissions end it quietly in idle.
    QCoro::Task<void> start(EnglishDialect dialect);
    QCoro::Task<SpeechRecognitionResult> stop();
    QCoro::Task<void> cancel();
    QCoro::Task<void> dispose();

    // Queued after what is being said; completes once spoken.
    QCoro::Task<void> speak(QString text, QString voiceId);
    // Replaces whatever is being said.
    QCoro::Task<void> replay(QString text, QString voiceId);
    QCoro::Task<void> replayCurrentQuestion(QString question, QString voiceId);

Q_SIGNALS:
    void stateChanged(const kelmora::ProfileSpeechInputState& state);

private:
    bool isCurrent(quint64 token) const noexcept { return !disposed_ && generation_ == token; }
    void subscribe(quint64 token);
    // Ends the snapshot subscription if the attempt still owns it.
    void unsubscribe(quint64 token);
    void emitState(ProfileSpeechInputStatus status, MicrophoneReading reading);

    ProfileSpeechInputDependencies dependencies_;
    ProfileSpeechInputState state_;
    QMetaObject::Connection subscription_;
    quint64 subscriptionToken_ = 0;
    std::optional<quint64> pendingStart_;
    quint64 latestStart_ = 0;
    quint64 generation_ = 0;
    bool disposeStarted_ = false;
    bool disposed_ = false;
    bool closed_ = false;
};

} // namespace kelmora
