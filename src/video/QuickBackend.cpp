#include "QuickBackend.h"

#include "VideoLog.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QProcess>
#include <QSGRendererInterface>

#include <cstdio>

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

bool isProbeRun(int argc, char **argv)
{
    return argc == 2 && qstrcmp(argv[1], kProbeArgument) == 0;
}

int runProbe(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QByteArray renderer = openGlRenderer();
    std::fwrite(renderer.constData(), 1, size_t(renderer.size()), stdout);
    std::fflush(stdout);
    return renderer.isEmpty() ? 1 : 0;
}

QByteArray probeInChild(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(program,
                arguments.isEmpty() ? QStringList{QString::fromLatin1(kProbeArgument)} : arguments);
    if (!probe.waitForFinished(timeoutMs)) {
        probe.kill();
        probe.waitForFinished(1000);
        return {};
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {};
    return probe.readAllStandardOutput().trimmed();
}

void askRepaintsWithoutIdleWait()
{
    // Read by Qt at a window's first update request.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", QByteArray::number(kUpdateIdleMs));
}

void chooseBeforeFirstWindow()
{
    askRepaintsWithoutIdleWait();
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    const QByteArray renderer = probeInChild(QCoreApplication::applicationFilePath());
    if (!isSoftwareRenderer(renderer))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    VIDEO_LOG() << "[VideoRenderer] 未检测到 GPU（OpenGL 渲染器:" << QString::fromLatin1(renderer)
                << "），Qt Quick 使用软件渲染";
}

} // namespace QuickBackend
