#include "QmlTypes.h"

#include "StreamRecorder.h"
#include "VideoRenderer.h"

#include <QtQml>

void registerQmlTypes()
{
    qmlRegisterType<VideoRenderer>("VideoRenderer", 1, 0, "VideoRenderer");
    qmlRegisterType<StreamRecorder>("LocalRecording", 1, 0, "StreamRecorder");
}
