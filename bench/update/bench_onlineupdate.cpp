// Online firmware update throughput over a pty pair: the relay between the
// online bootloader simulator and the upgrade server simulator on loopback.
// Prints bytes per second for a whole image and the program's own time per
// chunk, from a response's arrival to the next chunk having been written.

#include "Percentile.h"
#include "OnlineRelay.h"
#include "SerialPortCommunicator.h"
#include "SimProcess.h"
#include "SocatPair.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void printLine(const QString &line)
{
    ToolOutput::printLine(stdout, line);
}

// ownNs holds one sample in nanoseconds for each counted response; ok stays false on every early
// return from runOnce().
struct RunResult {
    bool ok = false;
    qint64 elapsedMs = 0;
    QList<qint64> ownNs;
};

// Runs one complete update with its own pty pair and simulator processes, and blocks in a local
// event loop until the relay completes, aborts or times out.
RunResult runOnce(const QString &imagePath)
{
    RunResult r;
    SocatPair pair;
    SimProcess server(QStringLiteral(UPGRADESIM_PATH));
    SimProcess bootloader(QStringLiteral(BOOTSIM_PATH));
    // The order matters: the pair must be up before endB() is handed to the bootloader, and the
    // server picks its own port (--port 0), which is known only once it has started.
    if (!pair.start()
        || !server.start({"--port", "0", "--image", imagePath}, QStringLiteral("upgradesim listening on "), 5000)
        || server.port() == 0
        || !bootloader.start({"--serial", pair.endB()}, QStringLiteral("bootsim ready on "), 5000))
        return r;

    SerialPortCommunicator serial(pair.endA());
    OnlineRelay relay(&serial);
    relay.setServer(QStringLiteral("127.0.0.1"), server.port());
    QEventLoop loop;
    QElapsedTimer clock, own;
    bool chunkAnswered = false;
    // A response counts as a chunk's answer only if the relay is still in ChunkSent when it
    // arrives. The timer restarts on every response, so it measures from the latest one.
    QObject::connect(&relay, &OnlineRelay::responseFrameReceived, [&] {
        chunkAnswered = relay.relayState() == OnlineRelayMachine::ChunkSent;
        own.start();
    });
    QObject::connect(&serial, &SerialPortCommunicator::dataWritten, [&] {
        // The state is checked again because the write must be another chunk, not some other
        // message. Clearing the flag afterwards keeps a second dataWritten from adding another
        // sample for the same response.
        if (chunkAnswered && relay.relayState() == OnlineRelayMachine::ChunkSent)
            r.ownNs << own.nsecsElapsed();
        chunkAnswered = false;
    });
    QObject::connect(&relay, &OnlineRelay::relayCompleted, &loop, &QEventLoop::quit);
    QObject::connect(&relay, &OnlineRelay::relayAborted, &loop, &QEventLoop::quit);
    clock.start();
    if (!relay.startRelay())
        return r;
    // Ends the wait after ten minutes if neither relay signal comes.
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    r.elapsedMs = clock.elapsed();
    // Success is judged by the state the relay ended in, not by which signal or timeout ended the
    // loop, so it is read before stopRelay().
    r.ok = relay.relayState() == OnlineRelayMachine::ChunkAcked;
    relay.stopRelay();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("podscope.update*.debug=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Online firmware update throughput over a pty pair."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Image size in KiB (default 256)."),
                                        QStringLiteral("KiB"), QStringLiteral("256"));
    parser.addOption(sizeOption);
    parser.process(app);

    QTemporaryDir dir;
    QFile image(dir.filePath(QStringLiteral("image.bin")));
    // Text that is not a number converts to 0 and leaves through the exit code 2 below.
    const int size = parser.value(sizeOption).toInt() * 1024;
    if (size <= 0 || !image.open(QIODevice::WriteOnly))
        return 2;
    QByteArray bytes(size, '\0');
    // 253 and 116 share no factor, so neighbouring 116-byte chunks differ: they start with 0, 116,
    // 232, 95 and so on.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 253);
    image.write(bytes);
    // Closing flushes the buffered bytes before the server process opens the file.
    image.close();

    const RunResult r = runOnce(image.fileName());
    if (!r.ok) {
        printLine(QStringLiteral("update failed"));
        return 1;
    }
    QList<qint64> own = r.ownNs;
    std::sort(own.begin(), own.end());
    const auto at = [&own](double p) { return percentile(own, p) / 1000.0; };
    // The chunk count rounds up: 256 KiB is 262144 bytes, which makes 2259 full chunks and one of
    // 100 bytes, so 2260.
    printLine(QStringLiteral("image %1 KiB, %2 chunks, %3 ms, %4 bytes/s")
                  .arg(size / 1024).arg((size + 115) / 116).arg(r.elapsedMs)
                  .arg(qint64(double(size) * 1000.0 / double(qMax<qint64>(1, r.elapsedMs)))));
    printLine(QStringLiteral("own time per chunk (response in -> chunk written): median %1 us, p95 %2 us, max %3 us (%4 samples)")
                  .arg(at(0.5), 0, 'f', 0).arg(at(0.95), 0, 'f', 0).arg(at(1.0), 0, 'f', 0).arg(own.size()));
    printLine(QStringLiteral("a 116-byte chunk is 250 characters: about 21.7 ms on a 115200 baud line"));
    return 0;
}
