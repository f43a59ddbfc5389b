#include "AppLog.h"
#include "CMain.h"
#include "CommandLine.h"
#include "ConfigLocation.h"
#include "DeviceConfig.h"
#include "GamepadController.h"
#include "InterfaceLanguage.h"
#include "QmlTypes.h"
#include "QuickBackend.h"
#include "QuitOnSignal.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>

namespace {

// --connect: opened from the event loop, once the window follows the link.
void connectAtStart(CMain *controller, const CommandLine::Link &link)
{
    if (link.kind == CommandLine::Link::Kind::None)
        return;
    qCInfo(lcApp).noquote() << "connecting at start:" << link.describe();
    QMetaObject::invokeMethod(
        controller,
        [controller, link]() {
            if (link.kind == CommandLine::Link::Kind::Tcp)
                controller->connectTCP(link.host, link.port);
            else
                controller->connectSerial(link.serialPort, link.baudRate);
        },
        Qt::QueuedConnection);
}

} // namespace

int main(int argc, char *argv[])
{
    if (QuickBackend::isProbeRun(argc, argv))
        return QuickBackend::runProbe(argc, argv);
    // The name places the user's settings (~/.config/podscope); nothing read
    // the earlier name or organisation, the settings file was found by name.
    QCoreApplication::setApplicationName(QStringLiteral("podscope"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PODSCOPE_VERSION));
    const CommandLine commandLine = CommandLine::parse(CommandLine::arguments(argc, argv),
                                                       QCoreApplication::applicationVersion(),
                                                       CommandLine::systemSpeaksChinese());
    if (commandLine.action != CommandLine::Action::Run)
        return commandLine.finish();

    auto *app = new QGuiApplication(argc, argv);
    // SIGTERM and SIGINT end the program as closing the window does: ports
    // close and release their locks, a running update is cancelled.
    new QuitOnSignal(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("podscope"));
    const ConfigLocation::Place place = ConfigLocation::current(commandLine.configFile);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/src/image/logo.png")));
    QuickBackend::chooseBeforeFirstWindow();
    // The interface is drawn in the Material style; a user's
    // QT_QUICK_CONTROLS_STYLE still wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Material"));

    registerQmlTypes();

    auto *engine = new QQmlApplicationEngine;
    auto *languages = new InterfaceLanguage(engine);
    // The settings file is read here, before any window exists; a path that
    // is not a regular file gives the defaults and a warning.
    auto *config = new DeviceConfig(place.configFile, app);
    config->setDataDirectory(place.dataDirectory);
    auto *controller = new CMain(app);
    controller->setDeviceConfig(config);
    // The gamepad steers through the controller; it holds still whenever the
    // window is not the active one.
    auto *gamepad = new GamepadController(controller, config);
    QObject::connect(app, &QGuiApplication::applicationStateChanged, gamepad,
                     [gamepad](Qt::ApplicationState state) { gamepad->setWindowActive(state == Qt::ApplicationActive); });
    gamepad->start();

    QObject::connect(
        engine, &QQmlApplicationEngine::objectCreationFailed, app,
        []() { QCoreApplication::exit(-1); }, Qt::QueuedConnection);

    // The controller and the settings file's owner (the window's required
    // properties, set before its first binding runs), the gamepad, and a
    // stream address for this run only.
    engine->setInitialProperties({{QStringLiteral("cMain"), QVariant::fromValue<QObject *>(controller)},
                                  {QStringLiteral("deviceConfig"), QVariant::fromValue<QObject *>(config)},
                                  {QStringLiteral("languages"), QVariant::fromValue<QObject *>(languages)},
                                  {QStringLiteral("gamepad"), QVariant::fromValue<QObject *>(gamepad)},
                                  {QStringLiteral("streamOverride"), commandLine.streamUrl}});
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    engine->loadFromModule("podscope", "Main");
#else
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/podscope/Main.qml")));
#endif
    connectAtStart(controller, commandLine.link);

    const int exitCode = app->exec();

    // The interface goes first, then the gamepad (which steers through the
    // controller), then the application and with it the controller, whose
    // destructor closes the link.
    delete engine;
    delete gamepad;
    delete app;
    return exitCode;
}
