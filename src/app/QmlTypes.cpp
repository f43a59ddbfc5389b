#include "QmlTypes.h"

#include "StreamAddress.h"
#include "VideoRenderer.h"

#include <QtQml>

void registerQmlTypes()
{
    qmlRegisterType<VideoRenderer>("VideoRenderer", 1, 0, "VideoRenderer");
    qmlRegisterSingletonType<StreamAddress>("VideoRenderer", 1, 0, "StreamAddress",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                return new StreamAddress;
                                            });
}
