// Gamepad benchmark: from a change of an SDL virtual stick to its command
// frame arriving on the pod's end of a loopback TCP link, through the
// program's own gamepad thread, steering and controller; idle, and while a
// 1080p stream plays in a real window. Prints figures only.
#include "CMain.h"
#include "DeviceConfig.h"
#include "GamepadController.h"
#include "GamepadInput.h"
#include "Percentile.h"
#include "UdpTsSender.h"
#include "VideoRenderer.h"
#include "VirtualPad.h"
#include "WireListener.h"

#include <SDL.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickView>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>
#include <memory>
#include <random>

namespace {

using Clock = WireListener::Clock;

// Runs the event loop for `ms` as the program's would (QTest::qWait
// sleeps in steps, which would delay every hand-over it is meant to time).
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Row
{
    QString name;
    bool video;
};

// Changes the stick every ~100 ms (over the 50 ms rate bound, so every
// change gives one frame) between two deflections of distinct speeds, on a
// thread of its own so the GUI thread's load does not delay the change.
QList<Clock::time_point> operate(VirtualPad &pad, int changes)
{
    std::vector<Clock::time_point> at(changes);
    std::atomic<int> done{0};
    std::thread hand([&]() {
        std::mt19937 random(7);
        for (int i = 0; i < changes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(95 + random() % 10));
            at[i] = Clock::now();
            pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, i % 2 ? 0.5 : 0.75);
            ++done;
        }
    });
    while (done < changes)
        spin(20);
    hand.join();
    spin(300);
    return QList<Clock::time_point>(at.begin(), at.end());
}

void printRow(const QString &name, const QList<Clock::time_point> &changes, const QList<Clock::time_point> &arrived)
{
    QList<double> ms;
    for (int i = 0; i < changes.size() && i < arrived.size(); ++i)
        ms << std::chrono::duration<double, std::milli>(arrived.at(i) - changes.at(i)).count();
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %8lld %8lld %8.2f %8.2f %8.2f %8.2f\n", qPrintable(name), qint64(changes.size()),
                qint64(arrived.size()), percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99),
                percentile(ms, 1.0));
    std::fflush(stdout);
}

std::unique_ptr<QQuickView> playVideo(UdpTsSender &sender)
{
    auto view = std::make_unique<QQuickView>();
    view->resize(1280, 720);
    auto *renderer = new VideoRenderer(view->contentItem());
    renderer->setSize(QSizeF(1280, 720));
    renderer->setSource(UdpTsSender::receiverUrl(sender.port()));
    view->show();
    renderer->play();
    QElapsedTimer waited;
    waited.start();
    while (!renderer->isPlaying() && waited.elapsed() < 15000)
        spin(50);
    spin(2000);
    return view;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("changes"), QStringLiteral("Stick changes per row (default 200)."), QStringLiteral("n"), QStringLiteral("200")});
    parser.process(app);
    const int changes = qMax(10, parser.value(QStringLiteral("changes")).toInt());
    QLoggingCategory::setFilterRules(QStringLiteral("podscope.*.debug=false\npodscope.*.info=false"));

    if (!VirtualPad::initSdl())
        return std::fprintf(stderr, "SDL: %s\n", SDL_GetError()), 1;
    WireListener wire;
    const quint16 port = wire.start();
    CMain main;
    if (!port || !main.connectTCP(QStringLiteral("127.0.0.1"), port))
        return std::fprintf(stderr, "no loopback link\n"), 1;
    QTemporaryDir dir;
    DeviceConfig config(dir.filePath(QStringLiteral("device_config.ini")));
    GamepadController gamepad(&main, &config);
    gamepad.setDeadZone(0);
    gamepad.setExpo(0);
    gamepad.start();
    VirtualPad pad(VirtualPad::GameController);
    QElapsedTimer waited;
    waited.start();
    while (!gamepad.present() && waited.elapsed() < 5000)
        spin(10);
    if (!gamepad.present())
        return std::fprintf(stderr, "virtual pad not found: %s\n", qPrintable(pad.error())), 1;

    // When each new X reading reached the GUI thread, to split the figure.
    QList<Clock::time_point> handed;
    double lastX = 0;
    QObject::connect(&gamepad, &GamepadController::stateChanged, [&]() {
        const double x = gamepad.rawAxes().at(0).toDouble();
        if (x != lastX)
            handed.append(Clock::now());
        lastX = x;
    });

    std::printf("stick change to ... (ms); the device is read every %d ms\n", gamepad.input()->pollIntervalMs());
    std::printf("%-34s %8s %8s %8s %8s %8s %8s\n", "row", "changes", "got", "p50", "p90", "p99", "max");
    for (const Row &row : {Row{QStringLiteral("idle"), false}, Row{QStringLiteral("h264-1080p30 playing"), true}}) {
        UdpTsSender::Options options;
        options.width = 1920;
        options.height = 1080;
        options.fps = 30;
        UdpTsSender sender(UdpTsSender::freeUdpPort(), options);
        std::unique_ptr<QQuickView> view;
        if (row.video) {
            if (!sender.start())
                return std::fprintf(stderr, "ffmpeg: %s\n", qPrintable(sender.errorString())), 1;
            view = playVideo(sender);
        }
        const int before = int(wire.frames().size());
        handed.clear();
        const QList<Clock::time_point> at = operate(pad, changes);
        QList<Clock::time_point> onWire;
        for (const WireListener::Frame &frame : wire.frames().mid(before))
            onWire << frame.at;
        printRow(row.name + QStringLiteral(": frame on the wire"), at, onWire);
        printRow(row.name + QStringLiteral(": reading on GUI thread"), at, handed);
        if (view) {
            const auto *renderer = view->contentItem()->findChild<VideoRenderer *>();
            std::printf("  video playing throughout: %s\n", renderer && renderer->isPlaying() ? "yes" : "NO");
        }
    }
    return 0;
}
