#pragma once

#include "app/components/foundation/live_announcer.h"
#include "app/screens/conversation/composer_draft.h"
#include "app/screens/conversation/conversation_screen_controller.h"
#include "app/screens/conversation/conversation_screen_layout_props.h"

#include <QWidget>

#include <functional>

namespace kelmora {

class ConversationScreen;
class VoiceCatalogService;

// Everything the hosted screen needs beside what its controller takes; all outlive the host.
struct ConversationScreenHostRequest {
    ApplicationStateStore& store;
    ConversationService& conversationService;
    ui::FrameScheduler& frames;
    VoiceCatalogService& voices;
    std::function<bool(EnglishDialect)> isVariantReady{};
    ConversationScreenExits exits{};
    // A practice on the main conversation's turn with that id.
    std::function<void(const QString& sourceTurnId)> startTraining{};
    ConversationScreenRequest request{};
};

// Owns one conversation's controller and its view: hands the view fresh props on every change of
// the controller, the store or the installed voices, and turns the view's actions into the
// controller's. A new conversation is a new host; the old one disposes its controller first.
class ConversationScreenHost : public QWidget {
    Q_OBJECT

public:
    explicit ConversationScreenHost(ConversationScreenHostRequest request, QWidget* parent = nullptr);
    ~ConversationScreenHost() override;

    ConversationScreenController& controller() const noexcept { return *controller_; }
    ConversationScreen* view() const noexcept { return view_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ConversationScreenLayoutProps layoutProps() const;
    ConversationScreenLayoutActions layoutActions();
    void scheduleRefresh();
    // The controller's dependency pass, then the view's refresh.
    void dependenciesChanged();
    // Nothing of the screen keeps the keyboard focus.
    void releaseFocus();
    void focusComposer();
    // A failed reply's card takes the focus the sent message left, at its first action.
    void focusFailureAction();

    ApplicationStateStore& store_;
    ConversationService& conversationService_;
    VoiceCatalogService& voices_;
    std::function<bool(EnglishDialect)> isVariantReady_;
    std::function<void(const QString&)> startTraining_;
    ui::FrameScheduler& frames_;
    ConversationScreenController* controller_;
    ConversationScreen* view_ = nullptr;
    // Reads the controller's announcements out to accessibility.
    ui::LiveAnnouncer* announcer_ = nullptr;
    bool dependenciesSeen_ = false;
    bool shownFailure_ = false;
    // A failed reply's card is to take the focus once it is built.
    bool failureFocusPending_ = false;
};

} // namespace kelmora
