#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kelmora::engine {

// Joins the host's and the library's sides of every named channel. Each side keeps at most one
// handler per channel name; a message sent by one side goes to the other side's handler. Every
// delivery and every answer happens on a later turn of this object's event loop, never inside
// the call that sent it. Messages carry bytes: the channels encode and decode every value, so
// the two sides share nothing. Single-threaded: use it, its handlers and replies on its thread.
class Messenger : public QObject {
    Q_OBJECT
public:
    enum class Side { host, library };
    // The answer to one message: the reply's bytes, or nothing when nobody handled it.
    using AnswerCallback = std::function<void(std::optional<QByteArray> reply)>;

    // Given to the receiving handler with each message; answers it at most once. Copies share
    // the answer. A second answer is ignored and logged; a reply whose last copy is dropped
    // unanswered answers nothing, as though no handler had been there.
    class Reply {
    public:
        // False (and nothing sent) when the message was answered already.
        bool send(QByteArray reply) const;
        bool sendNothing() const;
        bool isAnswered() const;
        const QString& channel() const;

    private:
        friend class Messenger;
        struct State;
        explicit Reply(std::shared_ptr<State> state);
        bool answer(std::optional<QByteArray> reply) const;

        std::shared_ptr<State> state_;
    };

    using Handler = std::function<void(const QByteArray& message, Reply reply)>;
    // Identifies one handler set on a channel, so that its owner removes only its own.
    using Registration = quint64;

    explicit Messenger(QObject* parent = nullptr);
    ~Messenger() override;

    // Sets the handler that `receiver` keeps for messages on `channel`, replacing any other.
    Registration setHandler(Side receiver, const QString& channel, Handler handler);
    // Removes the handler if it is still the one `registration` set.
    void removeHandler(Side receiver, const QString& channel, Registration registration);
    bool isCurrent(Side receiver, const QString& channel, Registration registration) const;
    // What a channel object does with its one handler: sets `handler` in place of any other,
    // or, when it is empty, removes the one `registration` set. `registration` then names the
    // handler set (0 for none).
    void replaceHandler(Side receiver, const QString& channel, Registration& registration, Handler handler);

    // Sends from `sender` to the other side's handler on `channel`. `onAnswer`, if given, gets
    // the reply; a channel without a handler answers nothing.
    void send(Side sender, const QString& channel, QByteArray message, AnswerCallback onAnswer = {});

private:
    struct Registered {
        Registration registration = 0;
        Handler handler;
    };

    void deliver(Side receiver, const QString& channel, const QByteArray& message, AnswerCallback onAnswer);
    // Runs `work` on a later turn; a failure is logged, never let into the event loop.
    void post(std::function<void()> work);
    QHash<QString, Registered>& handlers(Side side) { return handlers_[static_cast<int>(side)]; }
    const QHash<QString, Registered>& handlers(Side side) const { return handlers_[static_cast<int>(side)]; }

    std::array<QHash<QString, Registered>, 2> handlers_;
    Registration lastRegistration_ = 0;
};

} // namespace kelmora::engine
