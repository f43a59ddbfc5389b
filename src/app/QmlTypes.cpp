/*
 * Lets QML documents that import VideoRenderer 1.0 create VideoRenderer items.
 */
#include "QmlTypes.h"

#include "VideoRenderer.h"

#include <QtQml>

void registerQmlTypes()
{
    qmlRegisterType<VideoRenderer>("VideoRenderer", 1, 0, "VideoRenderer");
}
