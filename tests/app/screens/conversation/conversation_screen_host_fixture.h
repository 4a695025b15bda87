/*
 * Shows the conversation screen in a real window, so that tests can check layout, focus and
 * scrolling and not the controller alone. openHost composes the service and creates the host,
 * which brings its own controller; hosted tests reach it through screen(), because the base
 * fixture's controller stays null. The host draws from the stage's frame scheduler but shares the
 * base's clock, and settleHost moves both together.
 */
#pragma once

#include "app/components/foundation/eased_scroll.h"
#include "app/components/foundation/visual_element.h"
#include "app/screens/conversation/composer/composer_text_field.h"
#include "app/screens/conversation/composer/conversation_composer.h"
#include "app/screens/conversation/conversation_screen.h"
#include "app/screens/conversation/conversation_screen_host.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "app/screens/conversation/history/history_scroll_bar_position.h"
#include "app/screens/conversation/surface/conversation_surface.h"
#include "app/speech/voices/voice_catalog_service.h"
#include "tests/app/screens/conversation/conversation_screen_fixture.h"
#include "tests/support/component_stage.h"
#include "tests/support/fake_system_voice_catalog.h"
#include "tests/support/pending_events.h"
#include "tests/support/shared_english_texts_loaded.h"

#include <QApplication>
#include <QScrollArea>
#include <QVariantAnimation>

namespace kelmora::test {

// The hosted screen in a window: its history's real position under the controller's scroller.
class HostedConversationScreenTest : public ConversationScreenTest {
protected:
    void SetUp() override
    {
        ConversationScreenTest::SetUp();
        loadAppSharedEnglishTexts();
    }

    void TearDown() override
    {
        // The host goes before the base tears down, since it was given the store and the service
        // by reference. Deleting a child also takes it out of its parent window, so the stage does
        // not delete it again, and a null host is harmless.
        delete host;
        // Carries out what the deletion left in the event queue before the objects behind it go
        // away.
        runPendingEvents();
        ConversationScreenTest::TearDown();
    }

    void openHost(ApplicationState state, ConversationScreenRequest request = {.tutor = testTutor()})
    {
        compose(std::move(state));
        host = new ConversationScreenHost({.store = *store,
                                           .conversationService = *service,
                                           .frames = stage.frames(),
                                           .voices = voices,
                                           .isVariantReady = [](EnglishDialect) { return true; },
                                           .request = std::move(request)},
                                          stage.window());
        // A fixed size set before showing keeps the wrapping, the scroll range and the page step
        // comparable between runs.
        host->setGeometry(QRect(QPoint(), QSize(1440, 1004)));
        stage.show();
    }

    ConversationHistory* history() const { return host->view()->surface()->history(); }

    // Frames and the clock; an eased scroll is played to its end at once instead of in real time.
    void settleHost()
    {
        const auto* position = qobject_cast<const HistoryScrollBarPosition*>(history()->scrollPosition());
        // Forty rounds of 50 ms move the clock by two seconds. The easing is looked at in every
        // round because a frame or a timer may start a scroll later on.
        for (int round = 0; round < 40; ++round) {
            if (position->easing().isRunning())
                position->easing().animation()->setCurrentTime(position->easing().animation()->duration());
            pumpFrames(stage.frames());
            clock.advance(std::chrono::milliseconds(50));
        }
    }

    bool replyShown(const QString& turnId) const
    {
        const QWidget* reply = ui::find(history(), QStringLiteral("tutor-turn-") + turnId + QStringLiteral("-reply"));
        // A reply that has no widget counts as not shown, so callers need no check of their own.
        if (!reply)
            return false;
        // The reply's rectangle is moved into the viewport's coordinates and must fit there whole.
        // In a viewport 700 high, a reply 60 high at 660 ends at 720 and does not count; one
        // taller than the viewport never does.
        const QRect inView(reply->mapTo(history()->list()->viewport(), QPoint()), reply->size());
        return history()->list()->viewport()->rect().contains(inView);
    }

    ConversationScreenController& screen() const { return host->controller(); }
    QWidget* field() const { return host->view()->surface()->composer()->field(); }
    void focusField()
    {
        // A widget reports the focus only in an active window, so the window is activated first
        // and the events are run before the check.
        stage.window()->activateWindow();
        field()->setFocus(Qt::OtherFocusReason);
        runPendingEvents();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(field()->hasFocus());
    }

    ComponentStage stage;
    FakeSystemVoiceCatalog systemVoices;
    // Uses the catalog declared above it, so the two must stay in this order.
    VoiceCatalogService voices{systemVoices};
    ConversationScreenHost* host = nullptr;
};

} // namespace kelmora::test
