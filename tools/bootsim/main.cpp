// bootsim: plays the pod's USB bootloader of the online firmware update on
// a serial device (a pty in tests), speaking the hex-text frames.

#include "OnlineBootloader.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

using ToolOutput::fail;
using ToolOutput::printLine;

} // namespace

// Returns 2 through fail() for a missing device, a bad function code or a port that does not open;
// otherwise the event loop's exit code. The steps run in a fixed order: parse, fill Options,
// connect the log, open the port, announce it, then enter the loop.
int main(int argc, char *argv[])
{
    // The application object and its name come first because fail() prefixes its message with that
    // name, and the parser reads the arguments through the application.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bootsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Online USB bootloader simulator (hex-text frames on a serial device)."));
    parser.addHelpOption();
    const QCommandLineOption serialOption(QStringLiteral("serial"), QStringLiteral("Serial device (required)."), QStringLiteral("device"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("Baud rate (default 115200)."),
                                        QStringLiteral("rate"), QStringLiteral("115200"));
    const QCommandLineOption uidOption(QStringLiteral("uid"), QStringLiteral("Device UID in hex (default 16 bytes \"0123456789ABCDEF\")."),
                                       QStringLiteral("hex"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("File to write the assembled image to."), QStringLiteral("file"));
    const QCommandLineOption retransmitOption(QStringLiteral("retransmit-chunk"),
                                              QStringLiteral("Answer this chunk with Retransmit once."), QStringLiteral("n"));
    const QCommandLineOption failureChunkOption(QStringLiteral("failure-chunk"),
                                                QStringLiteral("Answer this chunk with Failure once, then ask for the firmware again."),
                                                QStringLiteral("n"));
    const QCommandLineOption failureFunctionOption(QStringLiteral("failure-function"),
                                                   QStringLiteral("Answer every command with this function code (hex) with Failure."),
                                                   QStringLiteral("hex"));
    const QCommandLineOption silentOption(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const QCommandLineOption garbageOption(QStringLiteral("garbage"), QStringLiteral("Answer every frame with nonsense."));
    const QCommandLineOption joinedOption(QStringLiteral("joined"), QStringLiteral("Write a response and the next request in one write."));
    parser.addOptions({serialOption, baudOption, uidOption, outOption, retransmitOption, failureChunkOption,
                       failureFunctionOption, silentOption, garbageOption, joinedOption});
    // process() ends the program itself on --help or an unknown option, so the code below sees
    // only options declared above.
    parser.process(app);

    if (!parser.isSet(serialOption))
        return fail(QStringLiteral("--serial is required"));
    OnlineBootloader::Options options;
    // Without --uid the default in Options stays. fromHex() skips characters that are not hex
    // digits, so "30 31" and "3031" both give two bytes.
    if (parser.isSet(uidOption))
        options.uid = QByteArray::fromHex(parser.value(uidOption).toLatin1());
    options.outPath = parser.value(outOption);
    // An absent or non-numeric value turns into 0, the same as the default in Options.
    options.retransmitChunk = parser.value(retransmitOption).toInt();
    options.failureChunk = parser.value(failureChunkOption).toInt();
    if (parser.isSet(failureFunctionOption)) {
        // The flag is needed because 0 is also what toInt() returns on failure. Base 16 takes "1A"
        // and "0x1A" alike, both 26; without the option the field stays at -1.
        bool ok = false;
        options.failureFunction = parser.value(failureFunctionOption).toInt(&ok, 16);
        if (!ok)
            return fail(QStringLiteral("--failure-function takes a hex code"));
    }
    options.silent = parser.isSet(silentOption);
    options.garbage = parser.isSet(garbageOption);
    options.joined = parser.isSet(joinedOption);

    OnlineBootloader bootloader(options);
    // Connected before open(), so a line logged while opening is printed too.
    QObject::connect(&bootloader, &OnlineBootloader::logLine, [](const QString &line) { printLine(stdout, line); });
    const QString device = parser.value(serialOption);
    if (!bootloader.open(device, parser.value(baudOption).toInt()))
        return fail(QStringLiteral("cannot open %1: %2").arg(device, bootloader.errorString()));
    // Printed only once the port is open, so whoever waits for this line can start sending right
    // after it.
    printLine(stdout, QStringLiteral("bootsim ready on %1").arg(device));
    return app.exec();
}
