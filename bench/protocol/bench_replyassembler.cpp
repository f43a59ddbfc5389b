// Cost per byte of cutting the pod's byte stream into replies: bytes per
// second through ReplyAssembler for streams a broken or hostile line sends
// (repeated reply headers whose checksum never fits, random noise, a stream
// of stray header bytes) and for well-formed telemetry, each fed in reads of
// several sizes. A cost that grows with the read size or with the stream's
// length shows up as falling figures down a column.

#include "PodFrames.h"
#include "ReplyAssembler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

QByteArray repeated(const QByteArray &unit, qsizetype total)
{
    QByteArray out;
    out.reserve(total + unit.size());
    while (out.size() < total)
        out += unit;
    out.truncate(total);
    return out;
}

QByteArray noise(qsizetype total)
{
    QByteArray out(total, Qt::Uninitialized);
    QRandomGenerator rng(17);
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

QByteArray telemetry(qsizetype total)
{
    QByteArray payload(PodProtocol::replyLength(PodProtocol::Telemetry01Type) - 4, '\x10');
    return repeated(PodFrames::longFrame(PodProtocol::Telemetry01Type, payload), total);
}

struct Result
{
    double bytesPerSecond = 0;
    qsizetype pieces = 0;
};

Result run(const QByteArray &stream, int readSize)
{
    ReplyAssembler assembler;
    Result r;
    QElapsedTimer clock;
    clock.start();
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
        const qsizetype n = qMin<qsizetype>(readSize, stream.size() - at);
        r.pieces += assembler.feed(QByteArray::fromRawData(stream.constData() + at, n)).size();
    }
    r.pieces += assembler.dropStaleHeader().size();
    const qint64 ns = qMax<qint64>(1, clock.nsecsElapsed());
    r.bytesPerSecond = double(stream.size()) * 1e9 / double(ns);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Reply cutter throughput per stream kind and read size."));
    parser.addHelpOption();
    const QCommandLineOption mbOption(QStringLiteral("mb"), QStringLiteral("Stream length in MiB (default 16)."),
                                      QStringLiteral("n"), QStringLiteral("16"));
    parser.addOption(mbOption);
    parser.process(app);
    const qsizetype total = qsizetype(qMax(1, parser.value(mbOption).toInt())) << 20;

    const char header[] = {char(PodProtocol::LongHeader), char(PodProtocol::Telemetry01Type),
                           char(PodProtocol::replyLength(PodProtocol::Telemetry01Type))};
    const struct
    {
        const char *name;
        QByteArray stream;
    } streams[] = {
        {"header only (EE 01 1D ...)", repeated(QByteArray(header, 3), total)},
        {"stray header bytes (EE EE ...)", repeated(QByteArray(1, header[0]), total)},
        {"random noise", noise(total)},
        {"telemetry replies", telemetry(total)},
    };
    const int readSizes[] = {37, 4096, 65536, 1 << 20};

    std::printf("%-32s %10s %14s %12s\n", "stream", "read B", "MB/s", "pieces");
    for (const auto &s : streams) {
        for (int readSize : readSizes) {
            const Result r = run(s.stream, readSize);
            std::printf("%-32s %10d %14.1f %12lld\n", s.name, readSize, r.bytesPerSecond / 1e6,
                        static_cast<long long>(r.pieces));
        }
    }
    return 0;
}
