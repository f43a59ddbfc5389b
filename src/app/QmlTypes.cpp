#include "QmlTypes.h"

#include "StreamHealth.h"
#include "StreamRecorder.h"
#include "VideoRenderer.h"

#include <QtQml>

void registerQmlTypes()
{
    qmlRegisterType<VideoRenderer>("VideoRenderer", 1, 0, "VideoRenderer");
    qmlRegisterUncreatableType<StreamHealth>("VideoRenderer", 1, 0, "StreamHealth",
                                             QStringLiteral("read from VideoRenderer.health"));
    qmlRegisterType<StreamRecorder>("LocalRecording", 1, 0, "StreamRecorder");
}
