#include "QuickBackend.h"

#include "VideoLog.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace QuickBackend {

bool isSoftwareRenderer(const QByteArray &renderer)
{
    static const char *const names[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast",
                                        "swiftshader", "microsoft basic render"};
    const QByteArray lower = renderer.toLower();
    for (const char *name : names) {
        if (lower.contains(name))
            return true;
    }
    return false;
}

namespace {

QByteArray openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *text = context.functions()->glGetString(GL_RENDERER);
    const QByteArray renderer = text ? QByteArray(reinterpret_cast<const char *>(text)) : QByteArray();
    context.doneCurrent();
    return renderer;
}

} // namespace

void chooseBeforeFirstWindow()
{
    // Read by Qt at a window's first update request.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", QByteArray::number(kUpdateIdleMs));
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    const QByteArray renderer = openGlRenderer();
    if (!isSoftwareRenderer(renderer))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    VIDEO_LOG() << "[VideoRenderer] 未检测到 GPU（OpenGL 渲染器:" << QString::fromLatin1(renderer)
                << "），Qt Quick 使用软件渲染";
}

} // namespace QuickBackend
