/*
 * Makes five C++ classes known to the QML engine under three import names. Two of them can be
 * handed to a document but not created there, and one is a singleton.
 */
#include "QmlTypes.h"

#include "LinkSession.h"
#include "StreamAddress.h"
#include "StreamHealth.h"
#include "StreamRecorder.h"
#include "VideoRenderer.h"

#include <QtQml>

void registerQmlTypes()
{
    qmlRegisterType<VideoRenderer>("VideoRenderer", 1, 0, "VideoRenderer");
    // The link states cMain.linkState takes, as LinkSession.Answering etc.
    qmlRegisterUncreatableType<LinkSession>("PodLink", 1, 0, "LinkSession",
                                            QStringLiteral("the controller owns the link session"));
    // The engine owns the returned object, so it is made without a parent, one for each engine.
    qmlRegisterSingletonType<StreamAddress>("VideoRenderer", 1, 0, "StreamAddress",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                return new StreamAddress;
                                            });
    qmlRegisterUncreatableType<StreamHealth>("VideoRenderer", 1, 0, "StreamHealth",
                                             QStringLiteral("read from VideoRenderer.health"));
    qmlRegisterType<StreamRecorder>("LocalRecording", 1, 0, "StreamRecorder");
}
