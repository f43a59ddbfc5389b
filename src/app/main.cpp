#include "CMain.h"
#include "DeviceConfig.h"
#include "QmlTypes.h"
#include "QuickBackend.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    auto *app = new QGuiApplication(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TAVIKControl"));
    QGuiApplication::setOrganizationName(QStringLiteral("NR"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/src/image/logo.png")));
    QuickBackend::chooseBeforeFirstWindow();
    // The interface is drawn in the Material style; a user's
    // QT_QUICK_CONTROLS_STYLE still wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Material"));

    registerQmlTypes();

    auto *engine = new QQmlApplicationEngine;
    // The settings file is read here, before any window exists; a path that
    // is not a regular file gives the defaults and a warning.
    auto *config = new DeviceConfig(DeviceConfig::defaultFileName(), app);
    auto *controller = new CMain(app);
    controller->setDeviceConfig(config);
    // Published before the first load so the very first bindings see them.
    engine->rootContext()->setContextProperty(QStringLiteral("cMain"), controller);
    engine->rootContext()->setContextProperty(QStringLiteral("deviceConfig"), config);

    QObject::connect(
        engine, &QQmlApplicationEngine::objectCreationFailed, app,
        []() { QCoreApplication::exit(-1); }, Qt::QueuedConnection);

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    engine->loadFromModule("podscope", "Main");
#else
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/podscope/Main.qml")));
#endif

    const int exitCode = app->exec();

    // The interface goes first, then the application and with it the
    // controller, whose destructor closes the link.
    delete engine;
    delete app;
    return exitCode;
}
