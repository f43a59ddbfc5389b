/*
 * Turns the program's arguments into a value that says whether to run, print help or the version,
 * or report a usage error. parse() drops the options meant for Qt, has QCommandLineParser split
 * the rest, and lets lineProblem() word the first thing wrong; only a line without such a problem
 * gets as far as help, version or the link. The Options table feeds the parser's set-up, the help
 * text and the missing-value message, while problemOf() names the options that take a value
 * itself. finish() then prints the text parse() left behind.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QLocale>

#include <algorithm>

#include <cstdio>

namespace {

struct OptionText
{
    // Without dashes; the code that shows a name puts one before a single letter and two before a
    // longer name.
    QStringList names;
    const char *valueName; // nullptr: a switch
    const char *english;
    const char *chinese;
};

// Help lists the options in this order.
const OptionText Options[] = {
    {{QStringLiteral("h"), QStringLiteral("help")}, nullptr,
     "Show this help and exit.", "显示本帮助并退出。"},
    {{QStringLiteral("v"), QStringLiteral("version")}, nullptr,
     "Show the version and exit.", "显示版本并退出。"},
    {{QStringLiteral("config")}, "FILE",
     "Use FILE as the settings file (default: device_config.ini in the working directory if "
     "there is one, else ~/.config/podscope/device_config.ini).",
     "使用 FILE 作为配置文件（默认：工作目录中有 device_config.ini 时用它，否则用 "
     "~/.config/podscope/device_config.ini）。"},
    {{QStringLiteral("connect")}, "LINK",
     "Connect to the pod at start: tcp:HOST:PORT or serial:PORT:BAUD.",
     "启动时连接吊舱：tcp:主机:端口 或 serial:串口:波特率。"},
    {{QStringLiteral("stream")}, "URL",
     "Play URL for this run; the settings file keeps its stream address.",
     "本次运行播放 URL；配置文件中的视频地址保持不变。"},
};

// Both texts are UTF-8 literals, hence fromUtf8() and not the locale's encoding. Callers fill any
// %1 afterwards.
QString pick(bool chinese, const char *english, const char *zh)
{
    return QString::fromUtf8(chinese ? zh : english);
}

// The names h and help give "-h, --help"; config with its value name gives "--config FILE".
QString optionColumn(const OptionText &option)
{
    QStringList forms;
    for (const QString &name : option.names)
        forms << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString column = forms.join(QStringLiteral(", "));
    if (option.valueName)
        column += QLatin1Char(' ') + QLatin1String(option.valueName);
    return column;
}

QString helpText(bool chinese)
{
    QString text = pick(chinese, "Usage: podscope [options]\nGround station for a camera gimbal pod.\n\nOptions:\n",
                        "用法：podscope [选项]\n相机云台吊舱地面站。\n\n选项：\n");
    // arg() with two strings fills both places in one pass, so a percent sign inside a description
    // would be left alone.
    for (const OptionText &option : Options)
        text += QStringLiteral("  %1\n      %2\n").arg(optionColumn(option), pick(chinese, option.english, option.chinese));
    return text;
}

// The text has no newline at its end; finish() adds it.
QString usageError(bool chinese, const QString &what)
{
    return QStringLiteral("podscope: ") + what + QLatin1Char('\n')
           + pick(chinese, "'podscope --help' lists the options.", "'podscope --help' 列出全部选项。");
}

QString needsValue(bool chinese, const QString &name)
{
    return pick(chinese, "--%1 needs a value", "--%1 需要一个值").arg(name);
}

// The first problem of a parsed line, "" if none.
QString problemOf(const QCommandLineParser &parser, bool chinese)
{
    // Unknown options are reported before stray arguments: in "--foo bar" the parser takes bar for
    // a positional argument, and blaming that would hide the cause.
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        return pick(chinese, "unknown option '%1'", "未知选项 '%1'")
            .arg((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    }
    if (!parser.positionalArguments().isEmpty())
        return pick(chinese, "unexpected argument '%1'", "多余的参数 '%1'").arg(parser.positionalArguments().first());
    for (const QString &name : {QStringLiteral("config"), QStringLiteral("connect"), QStringLiteral("stream")}) {
        // values() returns each occurrence, where value() in parse() would quietly take the last
        // one.
        const QStringList values = parser.values(name);
        if (values.size() > 1)
            return pick(chinese, "--%1 is given more than once", "--%1 只能给一次").arg(name);
        // A blank value counts as missing, which lets parse() treat an empty value as "option not
        // given".
        if (values.size() == 1 && values.first().trimmed().isEmpty())
            return needsValue(chinese, name);
    }
    return QString();
}

// Qt misses a value only after the last argument: name that option.
QString missingValue(const QString &last, bool chinese)
{
    // For "podscope --config" the last word equals "--config" and the answer is "--config needs a
    // value". The one-dash form counts too, since addOptions() has the parser accept it.
    for (const OptionText &option : Options) {
        if (!option.valueName)
            continue;
        for (const QString &name : option.names)
            if (last == QStringLiteral("--") + name || last == QStringLiteral("-") + name)
                return needsValue(chinese, name);
    }
    return QString();
}

// A whole decimal number in [min, max], else -1.
int numberIn(const QString &text, int min, int max)
{
    // toInt() alone would let a sign or surrounding spaces through. Empty text passes this loop
    // but fails in toInt(), as does a number too large for an int. -1 can stand for failure
    // because the callers' minimums are positive.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= min && n <= max ? n : -1;
}

QString badLink(bool chinese, const QString &link)
{
    return pick(chinese, "--connect expects tcp:HOST:PORT or serial:PORT:BAUD (baud 9600 to 921600), not '%1'",
                "--connect 应为 tcp:主机:端口 或 serial:串口:波特率（波特率 9600 到 921600），而不是 '%1'")
        .arg(link);
}

void addOptions(QCommandLineParser &parser)
{
    // Otherwise "-config" would be read as a cluster of the short options -c, -o, -n and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionText &option : Options) {
        // The description stays empty because helpText() writes the help from the table.
        QCommandLineOption o(option.names, QString());
        // Having a value name is what makes the parser expect a value after the option.
        if (option.valueName)
            o.setValueName(QLatin1String(option.valueName));
        parser.addOption(o);
    }
}

// Why `arguments` cannot run, "" when they can.
QString lineProblem(QCommandLineParser &parser, const QStringList &arguments, bool chinese)
{
    // problemOf() reads the parser's results, so parsing comes first. It is asked even after a
    // successful parse, because stray arguments, repeated options and blank values do not make
    // parse() fail.
    const bool parsed = parser.parse(arguments);
    QString problem = problemOf(parser, chinese);
    if (!parsed && problem.isEmpty() && !arguments.isEmpty())
        problem = missingValue(arguments.last(), chinese);
    // Qt's own wording is the last resort, for a failure that neither check above could name.
    if (!parsed && problem.isEmpty())
        problem = parser.errorText();
    return problem;
}

// What QGuiApplication and its X11 platform take from the command line,
// with one or two dashes; the first group is followed by a value.
const char *const QtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                      "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session",
                                      "display", "name", "visual"};
// These take no value, so withoutQtOptions() drops just the word itself.
const char *const QtSwitches[] = {"reverse", "testability", "nograb", "dograb", "sync"};

} // namespace

// Without this step the parser would report Qt's options as unknown. From podscope -platform
// offscreen --config a.ini it keeps podscope --config a.ini: at index 1 the name "platform"
// matches, and the extra step passes over "offscreen".
QStringList CommandLine::withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // An argument without a dash gets an empty name, which matches nothing, and is kept.
        const QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(2)
                             : argument.startsWith(QLatin1Char('-')) ? argument.mid(1)
                                                                    : QString();
        auto is = [&name](const char *option) { return name == QLatin1String(option); };
        // Index 0 is the program's name and stays whatever it looks like. If a value option is the
        // last argument, the extra step merely ends the loop.
        if (i > 0 && std::any_of(std::begin(QtValueOptions), std::end(QtValueOptions), is))
            ++i; // and its value
        else if (i > 0 && (std::any_of(std::begin(QtSwitches), std::end(QtSwitches), is)
                           || name.startsWith(QLatin1String("qmljsdebugger="))))
            continue;
        else
            kept << argument;
    }
    return kept;
}

CommandLine CommandLine::parse(const QStringList &arguments, const QString &version, bool chinese)
{
    QCommandLineParser parser;
    addOptions(parser);
    CommandLine line;
    // Set ahead so that the early returns for a bad line or a bad link carry it; Run is set only
    // after both checks have passed.
    line.action = Action::UsageError;
    if (const QString problem = lineProblem(parser, withoutQtOptions(arguments), chinese); !problem.isEmpty()) {
        line.text = usageError(chinese, problem);
        return line;
    }
    // Help wins over version when both are given, and either one returns before the link is
    // checked, so "--help --connect x" still shows the help.
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = Action::ShowHelp;
        line.text = helpText(chinese);
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = Action::ShowVersion;
        line.text = QStringLiteral("podscope ") + version;
        return line;
    }
    const QString link = parser.value(QStringLiteral("connect"));
    if (!link.isEmpty() && !parseLink(link, &line.link)) {
        line.text = usageError(chinese, badLink(chinese, link));
        return line;
    }
    line.action = Action::Run;
    line.configFile = parser.value(QStringLiteral("config"));
    line.streamUrl = parser.value(QStringLiteral("stream")).trimmed();
    return line;
}

bool CommandLine::parseLink(const QString &text, Link *link)
{
    // Splitting at the first and last colon lets the middle part hold colons itself. In
    // tcp:[::1]:2000 they are at 3 and 9, leaving "[::1]", which loses its brackets below, and
    // "2000". With a single colon both searches meet and the text is refused.
    const int kindEnd = text.indexOf(QLatin1Char(':'));
    const int last = text.lastIndexOf(QLatin1Char(':'));
    if (kindEnd < 0 || last == kindEnd)
        return false;
    const QString kind = text.left(kindEnd);
    QString name = text.mid(kindEnd + 1, last - kindEnd - 1);
    const QString number = text.mid(last + 1);
    // Filled aside and copied out only on success, so a false return leaves *link as it was.
    Link parsed;
    if (kind == QLatin1String("tcp")) {
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        parsed.kind = Link::Kind::Tcp;
        parsed.host = name;
        parsed.port = numberIn(number, 1, 65535);
        if (parsed.host.isEmpty() || parsed.port < 0)
            return false;
    } else if (kind == QLatin1String("serial")) {
        parsed.kind = Link::Kind::Serial;
        parsed.serialPort = name;
        // Only the range is checked: 10000 passes although it is no usual rate.
        parsed.baudRate = numberIn(number, 9600, 921600);
        if (parsed.serialPort.isEmpty() || parsed.baudRate < 0)
            return false;
    } else {
        return false;
    }
    *link = parsed;
    return true;
}

QString CommandLine::Link::describe() const
{
    switch (kind) {
    case Kind::Tcp:
        return QStringLiteral("tcp %1 port %2").arg(host).arg(port);
    case Kind::Serial:
        return QStringLiteral("serial %1 at %2 baud").arg(serialPort).arg(baudRate);
    case Kind::None:
        break;
    }
    return QStringLiteral("none");
}

QStringList CommandLine::arguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

bool CommandLine::systemSpeaksChinese()
{
    // Compares the language alone, so any script or territory of Chinese counts.
    return QLocale::system().language() == QLocale::Chinese;
}

int CommandLine::finish() const
{
    const bool error = action == Action::UsageError;
    std::FILE *out = error ? stderr : stdout;
    // The terminal expects the locale's encoding, the reverse of the conversion in arguments().
    std::fputs(text.toLocal8Bit().constData(), out);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', out);
    std::fflush(out);
    return error ? UsageExitCode : 0;
}
