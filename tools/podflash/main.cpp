// podflash: the pod's firmware update from the command line, without a
// display. Either update, with the same settings file ([Update] group) as
// the program; options override the ports and the server.
//   podflash --serial PORT --file FW [--baud N] [--config FILE]
//   podflash --online [--port PORT] [--server HOST:PORT] [--config FILE]
// --verbose logs every step on stderr.
// Exit codes: 0 done, 1 the update failed (reason on stderr), 2 a usage
// error, 128 + the signal when interrupted (the update is cancelled).

#include "ConfigLocation.h"
#include "Flasher.h"
#include "QuitOnSignal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

int usage(const QString &text)
{
    std::fprintf(stderr, "podflash: %s\n", qPrintable(text));
    return Flasher::Usage;
}

// HOST:PORT, HOST possibly [v6]; false if malformed.
bool parseServer(const QString &text, UpdateSettings &settings)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    settings.serverAddress = host;
    settings.serverPort = quint16(port);
    return !host.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("podscope")); // the settings place is the program's
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Updates the pod's firmware over a serial port (YMODEM) or online "
                                                    "(relay between the pod's USB bootloader and the upgrade server)."));
    parser.addHelpOption();
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial update over PORT."), QStringLiteral("PORT"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("The firmware file (serial update)."), QStringLiteral("FW"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate of the serial update (115200)."), QStringLiteral("N"), QStringLiteral("115200"));
    const QCommandLineOption online(QStringLiteral("online"), QStringLiteral("Online update through the upgrade server."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The bootloader's port (online; else found by its USB ids)."), QStringLiteral("PORT"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("The upgrade server (online; else [Update] serverAddress, serverPort)."), QStringLiteral("HOST:PORT"));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("The settings file."), QStringLiteral("FILE"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Log every step on stderr."));
    parser.addOptions({serial, file, baud, online, port, server, config, verbose});
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    // The steps' log lines are for a person looking into a failure, not for scripts.
    if (!parser.isSet(verbose))
        QLoggingCategory::setFilterRules(QStringLiteral("podscope.*=false"));
    if (parser.isSet(serial) == parser.isSet(online))
        return usage(QStringLiteral("give either --serial PORT --file FW or --online"));

    Flasher::Job job;
    job.online = parser.isSet(online);
    job.settings = UpdateSettings::load(ConfigLocation::current(parser.value(config)).configFile);
    if (parser.isSet(server) && !parseServer(parser.value(server), job.settings))
        return usage(QStringLiteral("--server wants HOST:PORT, not %1").arg(parser.value(server)));
    bool ok = false;
    job.baud = parser.value(baud).toInt(&ok);
    if (!ok || job.baud < 1)
        return usage(QStringLiteral("--baud wants a number, not %1").arg(parser.value(baud)));
    if (job.online) {
        job.port = parser.value(port);
    } else {
        job.port = parser.value(serial);
        job.file = parser.value(file);
        if (job.file.isEmpty())
            return usage(QStringLiteral("--serial wants --file FW"));
    }

    QuitOnSignal quitOnSignal;
    Flasher flasher(::isatty(STDOUT_FILENO) == 1);
    QTimer::singleShot(0, &flasher, [&flasher, job] { flasher.start(job); });
    const int code = app.exec();
    if (QuitOnSignal::received() != 0)
        flasher.interrupt(QuitOnSignal::received());
    // The cancel and the end of the last block reach the receiver before the port closes.
    QElapsedTimer drain;
    drain.start();
    while (flasher.isPortOpen() && drain.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return QuitOnSignal::received() != 0 ? flasher.exitCode() : code;
}
