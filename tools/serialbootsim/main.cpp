// serialbootsim: plays the pod's serial bootloader for the firmware update.

#include "BootloaderSimulator.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSerialPort>

namespace {

using ToolOutput::fail;
using ToolOutput::printLine;

} // namespace

// Turns the options into a simulator set-up, opens the port and joins the two by signals; from
// then on everything happens in the event loop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("serialbootsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serial bootloader simulator: answers the firmware update's bootloader command, handshake and YMODEM batch."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("serial"), QStringLiteral("Serial device to play the bootloader on."), QStringLiteral("device"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("Baud rate (default 115200)."), QStringLiteral("rate"), QStringLiteral("115200"));
    const QCommandLineOption answerOption(QStringLiteral("answer"), QStringLiteral("The handshake answer to accept (required)."), QStringLiteral("text"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("File to write what was received to."), QStringLiteral("path"));
    const QCommandLineOption desktopOption(QStringLiteral("desktop"),
        QStringLiteral("Behave like common desktop YMODEM receivers: ACK and C in one write, ACK for the first EOT after 1 s of silence, input dropped before the next C."));
    const QCommandLineOption joinedOption(QStringLiteral("joined"), QStringLiteral("Send each ACK together with what follows it (C, the success line) in one write."));
    const QCommandLineOption nakOption(QStringLiteral("nak"), QStringLiteral("Answer block N (0 = header) with NAK the first time."), QStringLiteral("N"));
    const QCommandLineOption garbageOption(QStringLiteral("garbage"), QStringLiteral("Answer block N (0 = header) with garbage."), QStringLiteral("N"));
    const QCommandLineOption silentOption(QStringLiteral("silent"),
        QStringLiteral("Say nothing at STAGE: boot, answer, put, header, data-start, block:N, eot, eot2, null-request, null, success."), QStringLiteral("stage"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Print nothing but errors."));
    parser.addOptions({portOption, baudOption, answerOption, outOption, desktopOption, joinedOption,
                       nakOption, garbageOption, silentOption, quietOption});
    parser.process(app);

    // The parser has no notion of a required option, so process() lets a command line without
    // these two pass and they are checked by hand.
    if (!parser.isSet(portOption))
        return fail(QStringLiteral("--serial is required"));
    if (!parser.isSet(answerOption))
        return fail(QStringLiteral("--answer is required"));
    BootloaderSimulator::Options options;
    // Matched byte for byte with no line ending added, so the text must be exactly what the
    // updater sends.
    options.answer = parser.value(answerOption).toUtf8();
    options.outputPath = parser.value(outOption);
    options.desktop = parser.isSet(desktopOption);
    options.joined = parser.isSet(joinedOption);
    // -1 matches no block, as the header is 0 and data counts from 1. The isSet() test is needed
    // because converting a missing value gives 0, which would pick the header.
    options.nakBlock = parser.isSet(nakOption) ? parser.value(nakOption).toInt() : -1;
    options.garbageBlock = parser.isSet(garbageOption) ? parser.value(garbageOption).toInt() : -1;
    options.silentAt = parser.value(silentOption);

    // Declared before the simulator and so destroyed after it; the lambdas below hold both by
    // reference.
    QSerialPort port;
    port.setPortName(parser.value(portOption));
    port.setBaudRate(parser.value(baudOption).toInt());
    // Blocks are binary: software flow control would take the bytes 0x11 and 0x13 out of them.
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("cannot open %1: %2").arg(port.portName(), port.errorString()));

    BootloaderSimulator sim(options);
    // readAll() may return part of a block or several messages at once; feed() keeps the
    // remainder, so no framing is needed here.
    QObject::connect(&port, &QSerialPort::readyRead, &sim, [&] { sim.feed(port.readAll()); });
    // write() queues the bytes and returns; the event loop sends them, so a reply doesn't hold up
    // the simulator's timers.
    QObject::connect(&sim, &BootloaderSimulator::send, &port, [&](const QByteArray &bytes) { port.write(bytes); });
    const bool quiet = parser.isSet(quietOption);
    QObject::connect(&sim, &BootloaderSimulator::event, &app, [quiet](const QString &line) {
        if (!quiet)
            printLine(stdout, line);
    });
    // Comes after the port is open and the signals are connected, so a script can take this line
    // as its cue to start the update.
    printLine(stdout, QStringLiteral("ready on %1").arg(port.portName()));
    return app.exec();
}
