#pragma once

#include "app/components/foundation/visual_element.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kelmora::test {

// The widget named `id` under root (object name, element id, accessibility identifier or key),
// cast to T; a test failure and nullptr when there is none.
template<class T = QWidget>
T* findElement(const QWidget* root, const QString& id)
{
    QWidget* found = ui::find(root, id);
    EXPECT_NE(found, nullptr) << "no element " << id.toStdString();
    T* typed = qobject_cast<T*>(found);
    EXPECT_TRUE(!found || typed) << id.toStdString() << " is a " << found->metaObject()->className();
    return typed;
}

} // namespace kelmora::test
