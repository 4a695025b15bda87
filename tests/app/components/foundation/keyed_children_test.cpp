/*
 * Checks that KeyedChildren keeps one widget per key across reconcile() calls: known keys keep
 * their widget in the new order, new keys go to the factory and dropped keys lose theirs.
 */
#include "app/components/foundation/keyed_children.h"
#include "tests/support/pending_events.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::test {
namespace {

TEST(KeyedChildren, KeepsWidgetsOfKeysThatStayInTheNewOrder)
{
    QWidget list;
    int made = 0;
    ui::KeyedChildren<QString, QWidget> rows([&](const QString& key) {
        ++made;
        auto* row = new QWidget(&list);
        row->setObjectName(key);
        return row;
    });
    const QList<QWidget*> first
        = rows.reconcile({QStringLiteral("turn-1"), QStringLiteral("turn-2"), QStringLiteral("turn-3")});
    // A QPointer turns null when its widget is deleted, so it can be checked after the pending
    // events have run.
    QPointer<QWidget> removed = first[1];
    const QList<QWidget*> second
        = rows.reconcile({QStringLiteral("turn-3"), QStringLiteral("turn-1"), QStringLiteral("turn-4")});
    // Three from the first call and one for turn-4; turn-1 and turn-3 are reused.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(second[0], first[2]);
    EXPECT_EQ(second[1], first[0]);
    EXPECT_EQ(second[2]->objectName(), QStringLiteral("turn-4"));
    EXPECT_EQ(rows.find(QStringLiteral("turn-2")), nullptr);
    runPendingEvents();
    EXPECT_TRUE(removed.isNull());
    EXPECT_EQ(rows.size(), 3);
}

TEST(KeyedChildren, ARepeatedKeyGetsOneWidget)
{
    ui::KeyedChildren<int, QWidget> rows([](int) { return new QWidget; });
    const QList<QWidget*> widgets = rows.reconcile({1, 1, 2});
    EXPECT_EQ(widgets.size(), 2);
    // The factory gave these widgets no parent, so the test deletes them itself.
    qDeleteAll(widgets);
}

} // namespace
} // namespace kelmora::test
