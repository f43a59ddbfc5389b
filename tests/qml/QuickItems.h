#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtTest>

// Finding and clicking the interface's items by objectName in a real
// window, for the tests that drive the documents from C++.
namespace QuickItems {

// Searched by visual children too: the items a Repeater makes have no
// object parent.
inline QQuickItem *find(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return root->findChild<QQuickItem *>(name);
}

// A left click at the item's centre, through the window.
inline bool click(QQuickWindow *window, QQuickItem *target)
{
    if (!target || !target->isVisible())
        return false;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

} // namespace QuickItems
