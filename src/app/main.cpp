#include "CMain.h"
#include "GamepadController.h"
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
    auto *controller = new CMain(app);
    // Published before the first load so the very first bindings see it.
    engine->rootContext()->setContextProperty(QStringLiteral("cMain"), controller);
    // The gamepad steers through the controller; it holds still whenever the
    // window is not the active one.
    auto *gamepad = new GamepadController(controller, QStringLiteral("device_config.ini"));
    QObject::connect(app, &QGuiApplication::applicationStateChanged, gamepad,
                     [gamepad](Qt::ApplicationState state) { gamepad->setWindowActive(state == Qt::ApplicationActive); });
    engine->rootContext()->setContextProperty(QStringLiteral("gamepad"), gamepad);
    gamepad->start();

    QObject::connect(
        engine, &QQmlApplicationEngine::objectCreationFailed, app,
        []() { QCoreApplication::exit(-1); }, Qt::QueuedConnection);

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    engine->loadFromModule("podscope", "Main");
#else
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/podscope/Main.qml")));
#endif

    const int exitCode = app->exec();

    // The interface goes first, then the gamepad (which steers through the
    // controller), then the application and with it the controller, whose
    // destructor closes the link.
    delete engine;
    delete gamepad;
    delete app;
    return exitCode;
}
