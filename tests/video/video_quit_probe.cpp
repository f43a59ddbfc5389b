// A program that opens a video source, then quits: the quit test runs it
// where the source's host name never resolves. It writes "quitting" when it
// begins to quit and "opened" when the open finishes (given up, at the quit).
#include "FFmpegPlayer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    auto *player = new FFmpegPlayer;
    QObject::connect(player, &FFmpegPlayer::openFinished, [] { std::puts("opened"); });
    player->openAsync(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(500, &app, [] {
        std::puts("quitting");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    const int rc = app.exec();
    delete player;
    return rc;
}
