/*
 * Feeds argument lists to CommandLine::parse and link texts to CommandLine::parseLink and compares
 * what comes back, opening no window and no link. Each _data function fills a table, and Qt Test
 * calls the function of the same name once per row, which fetches the columns by name. Rows share
 * no state, so one can be added or removed without touching the others. Expected enum values are
 * kept as int, and the results are cast the same way for comparison.
 */
#include "CommandLine.h"

#include <QtTest>

// The program's command line as the parser reads it: what runs, what is
// refused with exit code 2, and the link text of --connect.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through the meta-object and pairs each test with its table by the
    // _data suffix, so the two names of a pair have to be changed together.
    void parse_data();
    void parse();
    void helpListsEveryOption_data();
    void helpListsEveryOption();
    void link_data();
    void link();
};

using Action = CommandLine::Action;
using Kind = CommandLine::Link::Kind;

// The rows leave out the program name, which parse() puts in front. The text column is matched as
// a part of the printed text, not as the whole.
void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text"); // a part of the printed text
    QTest::addColumn<QString>("configFile");
    QTest::addColumn<QString>("streamUrl");
    QTest::addColumn<int>("linkKind");

    const auto run = int(Action::Run), error = int(Action::UsageError);
    const auto none = int(Kind::None);
    QTest::newRow("nothing: run, no link") << QStringList{} << false << run << "" << "" << "" << none;
    // 1.2.3 is the version that parse() hands in, so this shows that the parser prints the version
    // it is given.
    QTest::newRow("version") << QStringList{"--version"} << false << int(Action::ShowVersion) << "podscope 1.2.3" << "" << "" << none;
    QTest::newRow("-v") << QStringList{"-v"} << false << int(Action::ShowVersion) << "podscope 1.2.3" << "" << "" << none;
    QTest::newRow("help") << QStringList{"--help"} << false << int(Action::ShowHelp) << "Usage: podscope" << "" << "" << none;
    QTest::newRow("-h in Chinese") << QStringList{"-h"} << true << int(Action::ShowHelp) << "用法：podscope" << "" << "" << none;
    QTest::newRow("config") << QStringList{"--config", "kiosk/pod.ini"} << false << run << "" << "kiosk/pod.ini" << "" << none;
    // A value may follow as the next argument or after an equals sign.
    QTest::newRow("config=") << QStringList{"--config=/etc/pod.ini"} << false << run << "" << "/etc/pod.ini" << "" << none;
    QTest::newRow("stream") << QStringList{"--stream", "udp://127.0.0.1:5600"} << false << run << "" << "" << "udp://127.0.0.1:5600" << none;
    // This table checks just the kind of the link; host, port and baud rate are covered by
    // link_data().
    QTest::newRow("connect tcp") << QStringList{"--connect", "tcp:127.0.0.1:2000"} << false << run << "" << "" << "" << int(Kind::Tcp);
    QTest::newRow("connect serial") << QStringList{"--connect", "serial:/dev/ttyUSB0:115200"} << false << run << "" << "" << "" << int(Kind::Serial);
    QTest::newRow("all together") << QStringList{"--config", "a.ini", "--stream", "rtsp://127.0.0.1/x", "--connect", "tcp:localhost:2000"}
                                  << false << run << "" << "a.ini" << "rtsp://127.0.0.1/x" << int(Kind::Tcp);
    QTest::newRow("unknown option") << QStringList{"--bogus"} << false << error << "unknown option '--bogus'" << "" << "" << none;
    QTest::newRow("unknown short option") << QStringList{"-x"} << false << error << "unknown option '-x'" << "" << "" << none;
    QTest::newRow("unknown option in Chinese") << QStringList{"--bogus"} << true << error << "未知选项 '--bogus'" << "" << "" << none;
    // An error wins over a request for help even when --help comes first, so a mistyped option is
    // not hidden by the help text.
    QTest::newRow("unknown option beats help") << QStringList{"--help", "--bogus"} << false << error << "--bogus" << "" << "" << none;
    // Options that Qt reads itself pass without an error, with one dash or two, and with the value
    // as the next argument or after an equals sign.
    QTest::newRow("Qt's own options are Qt's") << QStringList{"-platform", "offscreen", "--reverse", "-qmljsdebugger=port:1"}
                                               << false << run << "" << "" << "" << none;
    // Skipping xcb as the value of --platform must not swallow the --stream behind it.
    QTest::newRow("Qt's option between ours") << QStringList{"--config", "a.ini", "--platform", "xcb", "--stream", "u"}
                                              << false << run << "" << "a.ini" << "u" << none;
    // Here --bogus is the window title: what follows a Qt option that takes a value is not judged
    // as an option.
    QTest::newRow("Qt's option takes its value") << QStringList{"-title", "--bogus"} << false << run << "" << "" << "" << none;
    QTest::newRow("Qt's option without its value") << QStringList{"-platform"} << false << run << "" << "" << "" << none;
    // A switch takes no value, so x is judged by itself and refused as a stray argument.
    QTest::newRow("Qt's switch given a value") << QStringList{"-reverse", "x"} << false << error << "unexpected argument 'x'" << "" << "" << none;
    // Qt's options count by their full name. The message shows '--plat' although '-plat' was
    // given: a longer name is reported with two dashes, while a single letter keeps its one, as in
    // '-x'.
    QTest::newRow("only a prefix of Qt's option") << QStringList{"-plat", "xcb"} << false << error << "unknown option '--plat'" << "" << "" << none;
    QTest::newRow("stray argument") << QStringList{"pod.ini"} << false << error << "unexpected argument 'pod.ini'" << "" << "" << none;
    QTest::newRow("config without value") << QStringList{"--config"} << false << error << "--config needs a value" << "" << "" << none;
    QTest::newRow("stream without value, Chinese") << QStringList{"--stream"} << true << error << "--stream 需要一个值" << "" << "" << none;
    // A value of blanks alone counts as missing and gives the same message as no value.
    QTest::newRow("blank config") << QStringList{"--config", " "} << false << error << "--config needs a value" << "" << "" << none;
    // A repeated option is refused, so neither the first nor the last value wins silently.
    QTest::newRow("config twice") << QStringList{"--config", "a", "--config", "b"} << false << error << "--config is given more than once" << "" << "" << none;
    QTest::newRow("bad link") << QStringList{"--connect", "udp:1.2.3.4:5"} << false << error << "--connect expects tcp:HOST:PORT" << "" << "" << none;
    QTest::newRow("bad link in Chinese") << QStringList{"--connect", "tcp:host"} << true << error << "--connect 应为" << "" << "" << none;
    // Same input as the first unknown option row, checked here for the hint that follows the
    // error.
    QTest::newRow("error names help") << QStringList{"--bogus"} << false << error << "'podscope --help' lists the options." << "" << "" << none;
}

// A failed check ends the row, so a wrong action is reported before the fields that depend on it.
void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, chinese);
    QFETCH(int, action);
    QFETCH(QString, text);
    QFETCH(QString, configFile);
    QFETCH(QString, streamUrl);
    QFETCH(int, linkKind);

    // The parser expects the program name first, as QCoreApplication::arguments() gives it.
    arguments.prepend(QStringLiteral("podscope"));
    const CommandLine line = CommandLine::parse(arguments, QStringLiteral("1.2.3"), chinese);
    QCOMPARE(int(line.action), action);
    QVERIFY2(line.text.contains(text), qPrintable(line.text));
    QCOMPARE(line.configFile, configFile);
    QCOMPARE(line.streamUrl, streamUrl);
    QCOMPARE(int(line.link.kind), linkKind);
}

void TestCommandLine::helpListsEveryOption_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("English") << false;
    QTest::newRow("Chinese") << true;
}

void TestCommandLine::helpListsEveryOption()
{
    QFETCH(bool, chinese);
    const CommandLine line = CommandLine::parse({QStringLiteral("podscope"), QStringLiteral("--help")}, QString(), chinese);
    // Option names and placeholders such as FILE are the same in both languages, so one list
    // serves both rows. A new option needs an entry here, or its absence from a help text goes
    // unnoticed.
    for (const char *option : {"-h, --help", "-v, --version", "--config FILE", "--connect LINK", "--stream URL",
                               "tcp:", "serial:"})
        QVERIFY2(line.text.contains(QLatin1String(option)), option);
}

// Refused rows expect the values of a fresh Link, because link() hands in an unused one.
void TestCommandLine::link_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name"); // host or serial port
    QTest::addColumn<int>("number");   // TCP port or baud rate

    const auto tcp = int(Kind::Tcp), serial = int(Kind::Serial), none = int(Kind::None);
    QTest::newRow("tcp") << "tcp:127.0.0.1:2000" << true << tcp << "127.0.0.1" << 2000;
    // Port 1 and, below, 65535 are the two ends of the accepted range; 0 and 65536 are refused
    // further down.
    QTest::newRow("tcp host name") << "tcp:pod.local:1" << true << tcp << "pod.local" << 1;
    QTest::newRow("tcp v6 in brackets") << "tcp:[::1]:2000" << true << tcp << "::1" << 2000;
    // The last colon parts the host from the port: ::1:65535 gives ::1 and 65535.
    QTest::newRow("tcp v6 bare") << "tcp:::1:65535" << true << tcp << "::1" << 65535;
    QTest::newRow("serial") << "serial:/dev/ttyUSB0:115200" << true << serial << "/dev/ttyUSB0" << 115200;
    QTest::newRow("serial COM") << "serial:COM3:9600" << true << serial << "COM3" << 9600;
    QTest::newRow("serial fastest") << "serial:/dev/ttyS0:921600" << true << serial << "/dev/ttyS0" << 921600;
    QTest::newRow("tcp no port") << "tcp:127.0.0.1" << false << none << "" << 0;
    QTest::newRow("tcp empty port") << "tcp:127.0.0.1:" << false << none << "" << 0;
    QTest::newRow("tcp port 0") << "tcp:127.0.0.1:0" << false << none << "" << 0;
    QTest::newRow("tcp port too big") << "tcp:127.0.0.1:65536" << false << none << "" << 0;
    // QString's own number conversion would accept a sign and surrounding blanks, so this row and
    // the next need a stricter check than that.
    QTest::newRow("tcp port signed") << "tcp:127.0.0.1:+80" << false << none << "" << 0;
    QTest::newRow("tcp port with space") << "tcp:127.0.0.1: 80" << false << none << "" << 0;
    QTest::newRow("tcp no host") << "tcp::2000" << false << none << "" << 0;
    QTest::newRow("tcp empty brackets") << "tcp:[]:2000" << false << none << "" << 0;
    QTest::newRow("serial no baud") << "serial:/dev/ttyUSB0" << false << none << "" << 0;
    // 4800 is refused and 9600 accepted; at the upper end 921600 is accepted and 1000000 refused.
    QTest::newRow("serial baud too low") << "serial:/dev/ttyUSB0:4800" << false << none << "" << 0;
    QTest::newRow("serial baud too high") << "serial:/dev/ttyUSB0:1000000" << false << none << "" << 0;
    QTest::newRow("serial baud not a number") << "serial:/dev/ttyUSB0:fast" << false << none << "" << 0;
    QTest::newRow("serial no port") << "serial::115200" << false << none << "" << 0;
    // The kind must be in lower case; TCP is as unknown as udp in the next row.
    QTest::newRow("kind in capitals") << "TCP:127.0.0.1:2000" << false << none << "" << 0;
    QTest::newRow("unknown kind") << "udp:127.0.0.1:2000" << false << none << "" << 0;
    QTest::newRow("no kind") << "127.0.0.1:2000" << false << none << "" << 0;
    QTest::newRow("empty") << "" << false << none << "" << 0;
}

void TestCommandLine::link()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, number);

    CommandLine::Link link;
    QCOMPARE(CommandLine::parseLink(text, &link), valid);
    // A refused text leaves the link as it was.
    QCOMPARE(int(link.kind), kind);
    // What name and number stand for depends on the kind. For serial:COM3:9600 they are compared
    // with serialPort and baudRate, for TCP and for refused texts with host and port.
    QCOMPARE(kind == int(Kind::Serial) ? link.serialPort : link.host, name);
    QCOMPARE(kind == int(Kind::Serial) ? link.baudRate : link.port, number);
}

// This main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
