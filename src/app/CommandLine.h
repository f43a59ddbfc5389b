#pragma once

#include <QString>
#include <QStringList>

// The program's own command line: --help, --version, --config FILE,
// --connect tcp:HOST:PORT | serial:PORT:BAUD, --stream URL. It is read
// before the window system is reached, so --help and --version work without
// a display; Qt's own options (-platform, -reverse, ...) are left for the
// application object, as they always were. Texts come in Chinese or English.
// Threading: plain values and pure functions.
class CommandLine
{
public:
    enum class Action { Run, ShowHelp, ShowVersion, UsageError };
    // A link to open at start; none unless --connect asks for one.
    struct Link
    {
        enum class Kind { None, Tcp, Serial };
        Kind kind = Kind::None;
        QString host;       // TCP
        int port = 0;       // TCP
        QString serialPort; // serial
        int baudRate = 0;   // serial

        QString describe() const; // for the log: "tcp 127.0.0.1 port 2000"
    };

    Action action = Action::Run;
    QString text; // the help, the version line or the usage error
    QString configFile;
    Link link;
    QString streamUrl; // "" keeps the settings file's address

    // `arguments` starts with the program's name, as argv does.
    static CommandLine parse(const QStringList &arguments, const QString &version, bool chinese);
    // `arguments` less the options the Qt application object takes itself,
    // with their values.
    static QStringList withoutQtOptions(const QStringList &arguments);
    // tcp:HOST:PORT (HOST may be [v6]) or serial:PORT:BAUD; false if malformed.
    static bool parseLink(const QString &text, Link *link);
    static QStringList arguments(int argc, char **argv);
    static bool systemSpeaksChinese();
    static constexpr int UsageExitCode = 2;

    // What main does with a non-Run action: prints the text (errors to
    // stderr) and gives the exit code.
    int finish() const;
};
