// podsim: plays the pod for the ground station, on TCP and/or a serial line.

#include "PodReplyEncoder.h"
#include "PodServer.h"
#include "PodSimulator.h"
#include "ToolOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

namespace {

// Quiet drops the log lines and the rate and layout changes; problems and the ready lines print at
// each level. Verbose adds a hex line for each frame the server reports as sent.
enum class Verbosity { Quiet, Normal, Verbose };

using ToolOutput::fail;
using ToolOutput::printLine;

bool parseNumbers(const QString &text, std::array<int, 5> &numbers)
{
    // split() keeps empty parts, so "1..3.4.5" still counts five and is refused below, where
    // toInt() fails on the empty one.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        numbers[size_t(i)] = parts.at(i).toInt(&ok);
        if (!ok || numbers[size_t(i)] < -128 || numbers[size_t(i)] > 127)
            return false;
    }
    return true;
}

} // namespace

// Option values go into the simulator before any signal is connected, so applying the starting
// rate and layout prints nothing. The links are opened last, and the first failure ends the
// program with the result of fail().
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("podsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Pod simulator: answers the ground station's command frames and sends telemetry.\n"
        "Without --serial it listens on TCP port 2000; with --serial, TCP only if --tcp/--port is given."));
    parser.addHelpOption();
    const QCommandLineOption tcpOption({QStringLiteral("tcp"), QStringLiteral("port")},
                                       QStringLiteral("TCP port to listen on (default 2000; 0 picks a free one)."), QStringLiteral("port"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption serialOption(QStringLiteral("serial"), QStringLiteral("Serial device to play the pod on."),
                                          QStringLiteral("device"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("Serial baud rate (default 115200)."),
                                        QStringLiteral("rate"), QStringLiteral("115200"));
    const QCommandLineOption modelOption(QStringLiteral("model"), QStringLiteral("Pod model for the version reply (default KV32)."),
                                         QStringLiteral("name"), QStringLiteral("KV32"));
    const QCommandLineOption letterOption(QStringLiteral("letter"), QStringLiteral("Version letter: T, F or C (default T)."),
                                          QStringLiteral("letter"), QStringLiteral("T"));
    const QCommandLineOption firmwareOption(QStringLiteral("firmware"),
                                            QStringLiteral("The five version numbers, a.b.c.d.e (default 1.2.3.4.5)."),
                                            QStringLiteral("numbers"), QStringLiteral("1.2.3.4.5"));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Telemetry frames per second, 1..10 (default 5)."),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption protocolOption(QStringLiteral("protocol"),
                                            QStringLiteral("Telemetry layout: 0 = 29 bytes (EE 01), 1 = 37 bytes (EE 03), "
                                                           "2 = 49 bytes with the aircraft block (EE 0A); default 0."),
                                            QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption verboseOption({QStringLiteral("v"), QStringLiteral("verbose")},
                                           QStringLiteral("Also print every frame sent."));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                         QStringLiteral("Print only the ready lines and errors."));
    parser.addOptions({tcpOption, listenOption, serialOption, baudOption, modelOption, letterOption,
                       firmwareOption, rateOption, protocolOption, verboseOption, quietOption});
    // process() ends the program itself for --help and for unknown options, so the code below sees
    // a command line that parsed.
    parser.process(app);

    // The verbose test comes second and overwrites the first, so with both -q and -v the program
    // is verbose.
    Verbosity verbosity = Verbosity::Normal;
    if (parser.isSet(quietOption))
        verbosity = Verbosity::Quiet;
    if (parser.isSet(verboseOption))
        verbosity = Verbosity::Verbose;

    PodSimulator simulator;
    // Zero is modelCode()'s answer for a name it doesn't know, so no real model can use that code
    // here.
    const int model = PodReplyEncoder::modelCode(parser.value(modelOption));
    if (model == 0)
        return fail(QStringLiteral("unknown model %1").arg(parser.value(modelOption)));
    simulator.setModel(model);

    // Upper-casing first lets "t" pass as "T". The simulator gets a number, not the character: T
    // is 0, F is 1 and C is 2.
    const QString letter = parser.value(letterOption).toUpper();
    if (letter == QLatin1String("T"))
        simulator.setVersionLetter(0);
    else if (letter == QLatin1String("F"))
        simulator.setVersionLetter(1);
    else if (letter == QLatin1String("C"))
        simulator.setVersionLetter(2);
    else
        return fail(QStringLiteral("version letter must be T, F or C"));

    std::array<int, 5> numbers{};
    if (!parseNumbers(parser.value(firmwareOption), numbers))
        return fail(QStringLiteral("--firmware takes five numbers -128..127 separated by dots"));
    simulator.setVersionNumbers(numbers);

    // One flag serves the later conversions too; each toInt(&ok) overwrites it, so it must be read
    // before the next one.
    bool ok = false;
    const int rate = parser.value(rateOption).toInt(&ok);
    if (!ok || rate < 1 || rate > 10)
        return fail(QStringLiteral("--rate must be 1..10"));
    simulator.setTelemetryRate(rate);

    // The flag matters as much as the range here: toInt() turns "abc" into 0, which would pass as
    // a valid layout.
    const int protocol = parser.value(protocolOption).toInt(&ok);
    if (!ok || protocol < 0 || protocol > 2)
        return fail(QStringLiteral("--protocol must be 0, 1 or 2"));
    // The cast converts the number as it is, so the option's 0, 1 and 2 must stay equal to the
    // enumerators' values.
    simulator.setTelemetryLayout(PodReplyEncoder::TelemetryLayout(protocol));

    // The server works on the simulator through a pointer. Declared after it, the server is
    // destroyed first and never outlives what it points to.
    PodServer server(&simulator);
    if (verbosity != Verbosity::Quiet) {
        QObject::connect(&simulator, &PodSimulator::logLine, [](const QString &line) { printLine(stdout, line); });
        QObject::connect(&simulator, &PodSimulator::telemetryRateChanged,
                         [](int perSecond) { printLine(stdout, QStringLiteral("  telemetry at %1 per second").arg(perSecond)); });
        QObject::connect(&simulator, &PodSimulator::telemetryLayoutChanged, [](PodReplyEncoder::TelemetryLayout layout) {
            printLine(stdout, QStringLiteral("  telemetry layout %1 bytes").arg(PodReplyEncoder::telemetryLength(layout)));
        });
    }
    if (verbosity != Verbosity::Quiet)
        QObject::connect(&server, &PodServer::logLine, [](const QString &line) { printLine(stdout, line); });
    // Connected whatever the verbosity, and before the links are opened, so a problem signalled
    // during opening is printed as well.
    QObject::connect(&server, &PodServer::problem, [](const QString &line) { printLine(stdout, line); });
    if (verbosity == Verbosity::Verbose) {
        QObject::connect(&server, &PodServer::frameSent, [](const QString &where, const QByteArray &frame) {
            // Bytes EE 01 come out as "EE 01". Both texts go into a single arg() call, so a
            // percent sign in the first can't be taken for a placeholder.
            printLine(stdout, QStringLiteral("-> %1: %2").arg(where, QString::fromLatin1(frame.toHex(' ').toUpper())));
        });
    }

    const bool wantSerial = parser.isSet(serialOption);
    // TCP is the fallback: with neither option it listens, --serial alone leaves it off, and
    // --serial with --tcp runs both links on the one simulator.
    const bool wantTcp = parser.isSet(tcpOption) || !wantSerial;
    if (wantSerial) {
        const int baud = parser.value(baudOption).toInt(&ok);
        if (!ok || baud <= 0)
            return fail(QStringLiteral("--baud must be a positive number"));
        if (!server.openSerial(parser.value(serialOption), baud))
            return fail(QStringLiteral("cannot open %1: %2").arg(parser.value(serialOption), server.errorString()));
        printLine(stdout, QStringLiteral("podsim serial on %1 at %2 baud").arg(parser.value(serialOption)).arg(baud));
    }
    if (wantTcp) {
        // QHostAddress parses literal addresses and looks up no names, so "localhost" gives a null
        // address and is refused.
        const QHostAddress address(parser.value(listenOption));
        if (address.isNull())
            return fail(QStringLiteral("--listen takes an IP address"));
        // Without --tcp no conversion takes place and the flag still holds an older result, which
        // is why the check below reads it just when the option is set.
        const int port = parser.isSet(tcpOption) ? parser.value(tcpOption).toInt(&ok) : 2000;
        if ((parser.isSet(tcpOption) && !ok) || port < 0 || port > 65535)
            return fail(QStringLiteral("--tcp takes a port 0..65535"));
        // The range test has to come before this cast: 65536 would wrap to 0 and ask for a free
        // port.
        if (!server.listenTcp(address, quint16(port)))
            return fail(QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server.errorString()));
        // Prints the port the server really has, not the one asked for; with --tcp 0 this line is
        // how the caller learns the number.
        printLine(stdout, QStringLiteral("podsim listening on %1:%2").arg(address.toString()).arg(server.tcpPort()));
    }
    return app.exec();
}
