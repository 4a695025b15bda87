#pragma once

#include "app/core/model/conversation_turn.h"
#include "app/screens/conversation/history/conversation_history.h"
#include "tests/support/component_stage.h"

#include <gtest/gtest.h>

namespace kelmora::test {

ConversationTurn exchange(const QString& id, const QString& message, const QString& reply);
ConversationTurn withCorrection(ConversationTurn turn, std::optional<QString> form, std::optional<QString> explanation);
ConversationTurn withDifferences(ConversationTurn turn, int count);
ConversationTurn withTranslation(ConversationTurn turn, const QString& language, const QString& translation);

// A history whose list is 1000 wide inside its padding, in an English window.
class HistoryTest : public ::testing::Test {
protected:
    HistoryTest();

    // Applies the props and settles the layout.
    void show(const ConversationHistoryProps& props);
    void blockDailyUsage(bool blocked);
    QWidget* find(const QString& id) const;
    // The element's rect in the list's inner coordinates (0 = left edge inside the padding).
    QRect rectOf(const QString& id) const;
    QRect rectOf(const QWidget* widget) const;

    static constexpr int listWidth = 1000;

    ComponentStage stage;
    QWidget* host;
    ConversationHistory* history;
};

} // namespace kelmora::test
