// A ground station cut down to what recording needs, for the test that
// kills it with SIGKILL mid-recording: plays the address it is given,
// records into the folder it is given, and prints "RECORDING <file>" once a
// file is begun. Runs until it is killed.
#include "StreamRecorder.h"
#include "VideoRenderer.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: record_child URL FOLDER\n";
        return 2;
    }
    VideoRenderer video;
    video.setSource(QString::fromLocal8Bit(argv[1]));
    StreamRecorder recorder;
    recorder.setFolder(QString::fromLocal8Bit(argv[2]));
    recorder.setVideo(&video);
    QObject::connect(&recorder, &StreamRecorder::fileNameChanged, [&recorder] {
        QTextStream(stdout) << "RECORDING " << recorder.fileName() << Qt::endl;
    });
    video.play();
    recorder.start();
    return app.exec();
}
