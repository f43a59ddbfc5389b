#pragma once

#include "RefusingPort.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QString>
#include <QtTest>

// Loading the main window (or a document in a view) and finding and clicking its items by objectName,
// for the tests that drive the interface documents from C++.
namespace QuickItems {

// A settings file that points the window at loopback only: the pod at
// 127.0.0.1:podPort, the stream at a refused loopback port.
inline bool writeLoopbackSettings(const QString &path, int podPort)
{
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("[RTSP]\nrtspIp=rtsp://127.0.0.1:%1/live0\n\n[TCP]\ndeviceIp=127.0.0.1\ndevicePort=%2\n")
                     .arg(RefusingPort::reserved())
                     .arg(podPort)
                     .toUtf8());
    return true;
}

// Loads the main document at `path` with `controller` as its "cMain" and
// `config` as its "deviceConfig"; the window, or null when it could not be
// created.
inline QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine, QObject *controller, QObject *config,
                                    const QString &path)
{
    engine.setInitialProperties({{QStringLiteral("cMain"), QVariant::fromValue(controller)},
                                 {QStringLiteral("deviceConfig"), QVariant::fromValue(config)}});
    engine.load(QUrl::fromLocalFile(path));
    const QList<QObject *> roots = engine.rootObjects();
    return roots.size() == 1 ? qobject_cast<QQuickWindow *>(roots.first()) : nullptr;
}

// Shows the document at `path` in `view` with `controller` as "cMain" (and
// `config`, when given, as "deviceConfig"); false when it did not load or its
// window was not exposed.
inline bool showInView(QQuickView &view, QObject *controller, const QString &path, QObject *config = nullptr)
{
    view.rootContext()->setContextProperty(QStringLiteral("cMain"), controller);
    if (config)
        view.rootContext()->setContextProperty(QStringLiteral("deviceConfig"), config);
    view.setSource(QUrl::fromLocalFile(path));
    if (view.status() != QQuickView::Ready)
        return false;
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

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
