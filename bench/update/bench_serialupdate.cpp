// Serial firmware update throughput over a pty pair against the serial
// bootloader simulator: bytes per second for a whole update of an image,
// and the program's own time per block, from an answer's arrival to the
// next block having been written.

#include "Percentile.h"
#include "SerialFirmwareUpdate.h"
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

// Given both to the simulator and to the update, so the two ends work with the same value.
const QString Answer = QStringLiteral("0123abcd-0000-1111-2222-333344445555");

void printLine(const QString &line)
{
    ToolOutput::printLine(stdout, line);
}

// The defaults describe a failed run: ok turns true only through the update's finished signal.
struct RunResult
{
    bool ok = false;
    qint64 elapsedMs = 0;
    QList<qint64> ownNs;
};

// Runs one update on a fresh pty pair and simulator. simArgs go after the common arguments and
// select the simulator's mode; setup failures are printed here and return a result with ok false.
RunResult runOnce(const QString &path, const QStringList &simArgs, int baud)
{
    RunResult r;
    SocatPair pair;
    if (!pair.start()) {
        printLine(QStringLiteral("socat: ") + pair.errorString());
        return r;
    }
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    if (!sim.start(QStringList{QStringLiteral("--serial"), pair.endB(), QStringLiteral("--answer"), Answer,
                               QStringLiteral("--quiet"), QStringLiteral("--baud"), QString::number(baud)} + simArgs,
                   QStringLiteral("ready on"), 5000)) {
        printLine(QStringLiteral("serialbootsim did not start"));
        return r;
    }
    SerialFirmwareUpdate update;
    QEventLoop loop;
    // If the timeout below ends the loop first, this has not run and the result counts as a
    // failure.
    QObject::connect(&update, &SerialFirmwareUpdate::finished, &loop, [&](bool success) {
        r.ok = success;
        loop.quit();
    });
    QObject::connect(&update, &SerialFirmwareUpdate::message, [](const UpdateText &text) {
        if (text.reason() != UpdateText::Success)
            printLine(QStringLiteral("  message: ") + text.english());
    });
    // The clock starts before update.start(), so the elapsed time covers the whole exchange and
    // not just the data blocks.
    QElapsedTimer clock;
    clock.start();
    update.start(pair.endA(), baud, path, Answer);
    // Upper bound of ten minutes, so a stalled update cannot hang the benchmark.
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    r.elapsedMs = clock.elapsed();
    // Copied out here because update is destroyed when the function returns.
    r.ownNs = update.answerToWriteNs();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The update's step log would dominate what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("podscope.update*.debug=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serial firmware update throughput over a pty pair."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Image size in KiB (default 1024)."),
                                        QStringLiteral("KiB"), QStringLiteral("1024"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per mode (default 3)."),
                                        QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({sizeOption, runsOption});
    parser.process(app);

    const int size = parser.value(sizeOption).toInt() * 1024;
    // Zero, negative or non-numeric input still gives one run.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    {
        // The enclosing braces close the file, and so flush it, before any update reads it by
        // path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        QByteArray data(size, '\0');
        // The unsigned product wraps at 32 bits and its top byte is kept, giving a repeatable but
        // scattered pattern: i = 1 gives 0x9E, i = 2 gives 0x3C, i = 3 gives 0xDA.
        for (int i = 0; i < size; ++i)
            data[i] = char((i * 2654435761u) >> 24);
        f.write(data);
    }

    printLine(QStringLiteral("serial update of %1 bytes (%2 blocks of 1024) over a pty pair, %3 runs per mode")
                  .arg(size).arg((size + 1023) / 1024).arg(runs));
    // These field widths must match those of the result rows below, or the columns no longer line
    // up; a negative width aligns left.
    printLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(QStringLiteral("mode"), -10).arg(QStringLiteral("seconds"), 9).arg(QStringLiteral("bytes/s"), 12)
                  .arg(QStringLiteral("own median us"), 14).arg(QStringLiteral("own p99 us"), 11).arg(QStringLiteral("own max us"), 11));
    // Each entry pairs the label printed in the table with the extra simulator arguments for that
    // mode.
    const QList<QPair<QString, QStringList>> modes{
        {QStringLiteral("pod"), {}},
        {QStringLiteral("joined"), {QStringLiteral("--joined")}},
    };
    int failures = 0;
    for (const auto &mode : modes) {
        for (int run = 0; run < runs; ++run) {
            const RunResult r = runOnce(path, mode.second, 115200);
            if (!r.ok) {
                // A failed run gets a line of its own instead of figures, and the remaining runs
                // go on; the count decides the exit code.
                ++failures;
                printLine(QStringLiteral("%1 failed").arg(mode.first));
                continue;
            }
            // percentile() picks by index and so needs ascending order. With 1024 samples, p99 is
            // index 1013, since 0.99 * 1024 = 1013.76 is cut down.
            QList<qint64> sorted = r.ownNs;
            std::sort(sorted.begin(), sorted.end());
            // The elapsed time is raised to at least 1 ms to avoid dividing by zero, and last() is
            // guarded because it must not be called on an empty list.
            printLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(mode.first, -10)
                          .arg(double(r.elapsedMs) / 1000.0, 9, 'f', 2)
                          .arg(double(size) * 1000.0 / double(std::max<qint64>(1, r.elapsedMs)), 12, 'f', 0)
                          .arg(percentile(sorted, 0.5) / 1000.0, 14, 'f', 1)
                          .arg(percentile(sorted, 0.99) / 1000.0, 11, 'f', 1)
                          .arg(sorted.isEmpty() ? 0.0 : double(sorted.last()) / 1000.0, 11, 'f', 1));
        }
    }
    // 1029 bytes * 10 bits / 115200 baud = 89.3 ms.
    printLine(QStringLiteral("one 1029-byte block takes about 89 ms on a real 115200-baud line (10 bits a byte)"));
    return failures == 0 ? 0 : 1;
}
