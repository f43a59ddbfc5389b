/*
 * Checks a settings object against files written into a temporary directory. Each data row gives
 * the file's text, a key and the value expected back, so a row is one file, one fresh config
 * object and one comparison. The write tests go the other way: they set a value, then reread the
 * file through a second object, so an answer kept in memory cannot pass for one on disk. The last
 * test parses the README's Markdown tables and compares them with the key table in both
 * directions.
 */
#include "DeviceConfig.h"
#include "LogCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The settings file's reads, fallbacks, refused paths and writes, and the
// README's settings tables held to the key table.
class TestDeviceConfig : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refusedPaths_data();
    void refusedPaths();
    void writes_data();
    void writes();
    void absentFileIsNotCreated();
    void recordFolderBesideTheFile();
    void readmeTables();

private:
    QString writeFile(const QByteArray &content);
    static QByteArray contents(const QString &path);

    // Shared by all the tests of a run and removed with the test object. The names used inside
    // must therefore not clash: numbered config files, one absent name for reading, one for
    // creation, and one per refused path.
    QTemporaryDir m_dir;
};

// Gives each call a new file name, so what one row writes cannot reach another. The file is closed
// when the function returns, which flushes it before a config opens the path.
QString TestDeviceConfig::writeFile(const QByteArray &content)
{
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("config-%1.ini").arg(++n));
    QFile f(path);
    // A short write counts as a failure too. The whole run is aborted, since a test reading a
    // half-written file would report the wrong cause.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// An unreadable or missing file comes back as an empty array, the same as an empty file. Callers
// that care about existence have to ask for it separately.
QByteArray TestDeviceConfig::contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestDeviceConfig::reads_data()
{
    // A null array here means that no file exists at all, while an empty but non-null one would
    // mean an empty file. reads() tells the two apart with isNull().
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // The default address, expected back whenever the file has no usable value.
    const QVariant stream = QStringLiteral("rtsp://192.168.1.10:554/live0");
    QTest::newRow("rtsp missing") << QByteArray() << "RTSP/rtspIp" << stream;
    QTest::newRow("rtsp set, blanks trimmed") << QByteArray("[RTSP]\nrtspIp= udp://127.0.0.1:5600 \n")
                                              << "RTSP/rtspIp" << QVariant(QStringLiteral("udp://127.0.0.1:5600"));
    // Quotes keep the two blanks as the value, but trimming leaves nothing, so the default applies
    // as if the key were missing.
    QTest::newRow("rtsp blank") << QByteArray("[RTSP]\nrtspIp=\"  \"\n") << "RTSP/rtspIp" << stream;
    // An unquoted comma makes the entry a list instead of one text, and a list is not accepted as
    // an address. The next row quotes the comma and gets the text back whole.
    QTest::newRow("rtsp a list") << QByteArray("[RTSP]\nrtspIp=a, b\n") << "RTSP/rtspIp" << stream;
    QTest::newRow("rtsp quoted comma") << QByteArray("[RTSP]\nrtspIp=\"rtsp://h/a,b\"\n") << "RTSP/rtspIp"
                                       << QVariant(QStringLiteral("rtsp://h/a,b"));

    QTest::newRow("ip missing") << QByteArray() << "TCP/deviceIp" << QVariant(QStringLiteral("192.168.1.10"));
    QTest::newRow("ip set") << QByteArray("[TCP]\ndeviceIp=127.0.0.1\n") << "TCP/deviceIp"
                            << QVariant(QStringLiteral("127.0.0.1"));
    QTest::newRow("ip blank") << QByteArray("[TCP]\ndeviceIp=\n") << "TCP/deviceIp"
                              << QVariant(QStringLiteral("192.168.1.10"));

    // The integer keys share one set of boundary rows built from their default and limits. A new
    // integer key with a range needs just one more entry here.
    const struct { const char *key; const char *group; int def; int min; int max; } ints[] = {
        {"devicePort", "TCP", 2000, 1, 65535},
        {"baudRate", "COM", 115200, 9600, 921600},
        {"serverPort", "Update", 7003, 1, 65535},
    };
    for (const auto &i : ints) {
        const QString key = QLatin1String(i.group) + QLatin1Char('/') + QLatin1String(i.key);
        // Builds the file for one value: "highest" for devicePort becomes [TCP], then
        // devicePort=65535. A null value gives a null file, hence no file; the "empty" row passes
        // "", which is not null, and so gets a file with nothing after the equals sign.
        const auto row = [&](const char *what, const QByteArray &value, int expected) {
            const QByteArray ini = value.isNull() ? QByteArray()
                : "[" + QByteArray(i.group) + "]\n" + i.key + "=" + value + "\n";
            QTest::addRow("%s %s", i.key, what) << ini << key << QVariant(expected);
        };
        row("missing", QByteArray(), i.def);
        row("lowest", QByteArray::number(i.min), i.min);
        row("highest", QByteArray::number(i.max), i.max);
        // For devicePort this writes " +2 " and expects 2: surrounding blanks and a plus sign are
        // accepted.
        row("blanks and sign", " +" + QByteArray::number(i.min + 1) + " ", i.min + 1);
        // One below the lowest, 0 for the ports and 9599 for the rate, falls back to the default
        // and is not clamped to the limit.
        row("below", QByteArray::number(i.min - 1), i.def);
        // Adding in 64 bits keeps the sum from overflowing should a key's highest value be the
        // largest int.
        row("above", QByteArray::number(qint64(i.max) + 1), i.def);
        row("not a number", "abc", i.def);
        // 1.5 for a port gives the default 2000, neither cut to 1 nor rounded to 2.
        row("fraction", QByteArray::number(i.min) + ".5", i.def);
        // 0x2580 is 9600, which lies inside all three ranges, so getting the default shows that
        // hexadecimal is not read as a number.
        row("hex", "0x2580", i.def);
        row("empty", "", i.def);
        // Too many digits even for 64 bits, so the conversion itself fails before a range can be
        // compared.
        row("huge", "99999999999999999999999", i.def);
    }

    const QString language = QStringLiteral("General/languageIndex");
    QTest::newRow("language missing") << QByteArray() << language << QVariant(0);
    // Qt's INI format writes a group that is literally called General as [%General] and keeps
    // plain [General] for keys without a group. A hand-written file may use either, so both must
    // reach the same key.
    QTest::newRow("language [%General]") << QByteArray("[%General]\nlanguageIndex=1\n") << language << QVariant(1);
    QTest::newRow("language [General]") << QByteArray("[General]\nlanguageIndex=1\n") << language << QVariant(1);
    QTest::newRow("language [%General] wins") << QByteArray("[General]\nlanguageIndex=1\n[%General]\nlanguageIndex=0\n")
                                              << language << QVariant(0);
    // The index has no range: 7 and -3 come back as they stand, and it is left to the caller to
    // cope with an index it has no language for.
    QTest::newRow("language other index") << QByteArray("[%General]\nlanguageIndex=7\n") << language << QVariant(7);
    QTest::newRow("language negative") << QByteArray("[%General]\nlanguageIndex=-3\n") << language << QVariant(-3);
    // One more than the largest int, so it cannot be held and the default 0 is used, not a wrapped
    // negative number.
    QTest::newRow("language beyond int") << QByteArray("[%General]\nlanguageIndex=2147483648\n") << language
                                         << QVariant(0);
    QTest::newRow("language garbage") << QByteArray("[%General]\nlanguageIndex=en\n") << language << QVariant(0);
    QTest::newRow("language in another group") << QByteArray("[TCP]\nlanguageIndex=1\n") << language << QVariant(0);

    // These text keys default to an empty string, and their values lose surrounding blanks just as
    // the addresses do.
    for (const char *key : {"serverAddress", "handshakeAnswer", "bootloaderPort"}) {
        const QString path = QStringLiteral("Update/") + QLatin1String(key);
        QTest::addRow("%s missing", key) << QByteArray() << path << QVariant(QString());
        QTest::addRow("%s set", key) << "[Update]\n" + QByteArray(key) + "= x-1 \n" << path
                                     << QVariant(QStringLiteral("x-1"));
    }
    QTest::newRow("record folder missing") << QByteArray() << "Record/folder" << QVariant(QString());
    QTest::newRow("record folder set") << QByteArray("[Record]\nfolder=/data/rec\n") << "Record/folder"
                                       << QVariant(QStringLiteral("/data/rec"));
    QTest::newRow("health overlay on") << QByteArray("[Record]\nhealthOverlay=1\n") << "Record/healthOverlay"
                                       << QVariant(1);
    // 2 is outside the range of this switch and gives the default 0; it is not taken as "on" for
    // being non-zero.
    QTest::newRow("health overlay out of range") << QByteArray("[Record]\nhealthOverlay=2\n")
                                                 << "Record/healthOverlay" << QVariant(0);
    // The explicit length is needed because the text starts with a zero byte, where a plain C
    // string would end. The ninth byte is the literal's own terminator.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff[[[=\n\x01", 9) << "TCP/devicePort" << QVariant(2000);
}

void TestDeviceConfig::reads()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    // No test creates absent.ini, so rows without a file see a path that really is missing.
    const QString path = ini.isNull() ? m_dir.filePath(QStringLiteral("absent.ini")) : writeFile(ini);
    DeviceConfig config(path);
    QCOMPARE(config.value(key), expected);
    // Neither a missing file nor a malformed value counts as a problem; the text is kept for paths
    // that are refused, as refusedPaths() checks.
    QCOMPARE(config.problem(), QString());
    // The file is read, never rewritten.
    if (!ini.isNull())
        QCOMPARE(contents(path), ini);
}

void TestDeviceConfig::refusedPaths_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("directory") << "directory";
    QTest::newRow("character device") << "device";
}

void TestDeviceConfig::refusedPaths()
{
    QFETCH(QString, kind);
    // The row's kind doubles as the name inside the temporary directory. The device row replaces
    // the path with one that exists on the system.
    QString path = m_dir.filePath(kind);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(path));
    else
        path = QStringLiteral("/dev/null");

    // Set up before the config, because the first message is logged while the config is being
    // constructed. Clearing drops whatever was captured earlier, so the counts below start from
    // zero.
    LogCapture log;
    LogCapture::clear();
    // Opening a FIFO would block here until the test's time-out.
    DeviceConfig config(path);
    QVERIFY(!config.problem().isEmpty());
    QVERIFY(log.count(QStringLiteral("not read, defaults in use")) == 1);
    QCOMPARE(config.devicePort(), 2000);
    QCOMPARE(config.rtspIp(), QStringLiteral("rtsp://192.168.1.10:554/live0"));

    // A change is kept for the run and not written there.
    QVERIFY(config.setValue(QStringLiteral("TCP/devicePort"), 2001));
    QCOMPARE(config.devicePort(), 2001);
    QVERIFY(log.count(QStringLiteral("not written")) == 1);
    // The path must still be the FIFO, directory or device it was. A save that replaced the path
    // with a new file would leave a regular file here.
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));
}

void TestDeviceConfig::writes_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // Three things must agree with this flag: what setValue() returns, whether valueChanged is
    // emitted, and whether the file's bytes change.
    QTest::addColumn<bool>("written");
    QTest::addColumn<QVariant>("inUse");

    // "fast" is not a number, so the rate in use with this file is the default 115200 while the
    // text on disk stays "fast".
    const QByteArray file("[TCP]\ndeviceIp=10.0.0.7\ndevicePort=2000\n[COM]\nbaudRate=fast\n");
    QTest::newRow("same port") << file << "TCP/devicePort" << QVariant(2000) << false << QVariant(2000);
    // The value is converted to the key's type before it is compared, so the text "2000" equals
    // the port 2000 and nothing is written.
    QTest::newRow("same port as text") << file << "TCP/devicePort" << QVariant("2000") << false << QVariant(2000);
    QTest::newRow("other port") << file << "TCP/devicePort" << QVariant(2001) << true << QVariant(2001);
    // 70000 is above 65535: the write is refused and the previous 2000 stays in use, not the
    // default by way of a fallback.
    QTest::newRow("port out of range") << file << "TCP/devicePort" << QVariant(70000) << false << QVariant(2000);
    QTest::newRow("port not a number") << file << "TCP/devicePort" << QVariant("x") << false << QVariant(2000);
    // The default stands in for a malformed value; setting it changes nothing.
    QTest::newRow("default over garbage") << file << "COM/baudRate" << QVariant(115200) << false << QVariant(115200);
    QTest::newRow("rate over garbage") << file << "COM/baudRate" << QVariant(9600) << true << QVariant(9600);
    QTest::newRow("same address, blanks") << file << "TCP/deviceIp" << QVariant(" 10.0.0.7 ") << false
                                          << QVariant("10.0.0.7");
    QTest::newRow("other address") << file << "TCP/deviceIp" << QVariant("127.0.0.1") << true << QVariant("127.0.0.1");
    QTest::newRow("blank address") << file << "TCP/deviceIp" << QVariant("") << false << QVariant("10.0.0.7");
    QTest::newRow("language") << file << "General/languageIndex" << QVariant(1) << true << QVariant(1);
    QTest::newRow("server address") << file << "Update/serverAddress" << QVariant("127.0.0.1") << true
                                    << QVariant("127.0.0.1");
    // A key outside the table is neither stored nor readable: value() answers with an invalid
    // QVariant.
    QTest::newRow("unknown key") << file << "TCP/colour" << QVariant(1) << false << QVariant();
}

void TestDeviceConfig::writes()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, written);
    QFETCH(QVariant, inUse);
    const QString path = writeFile(ini);
    DeviceConfig config(path);
    QSignalSpy changed(&config, &DeviceConfig::valueChanged);

    QCOMPARE(config.setValue(key, value), written);
    QCOMPARE(config.value(key), inUse);
    QCOMPARE(changed.count(), written ? 1 : 0);
    // A refused or unchanged value must leave the file identical byte for byte, including its
    // malformed line.
    if (!written) {
        QCOMPARE(contents(path), ini);
        return;
    }
    // The new value is in the file, every other line as it was.
    DeviceConfig again(path);
    QCOMPARE(again.value(key), inUse);
    const QByteArray after = contents(path);
    // Saving another key must not tidy up the malformed rate. The rate's own row is left out,
    // since there "fast" is what gets replaced.
    if (key != QLatin1String("COM/baudRate"))
        QVERIFY(after.contains("baudRate=fast"));
    if (key != QLatin1String("TCP/deviceIp"))
        QVERIFY(after.contains("deviceIp=10.0.0.7"));
    // Saved under the escaped group name, the form that the reading rows expect to win over
    // [General].
    if (key == QLatin1String("General/languageIndex"))
        QVERIFY(after.contains("[%General]\nlanguageIndex=1"));
}

void TestDeviceConfig::absentFileIsNotCreated()
{
    // The inner scope destroys the first config before the file is looked for, so a write from its
    // destructor would be caught as well.
    const QString path = m_dir.filePath(QStringLiteral("never.ini"));
    {
        DeviceConfig config(path);
        QCOMPARE(config.baudRate(), 115200);
        QVERIFY(!config.setValue(QStringLiteral("COM/baudRate"), 115200));
    }
    QVERIFY(!QFile::exists(path));
    DeviceConfig config(path);
    // 57600 differs from the default in use, so now the file is created, holding just this key and
    // none of the other defaults.
    QVERIFY(config.setValue(QStringLiteral("COM/baudRate"), 57600));
    QCOMPARE(contents(path), QByteArray("[COM]\nbaudRate=57600\n"));
}

// Every key of the table is in one of the README's settings tables with its
// group, default and (where the table has one) range, and the README names
// no key the table lacks.
void TestDeviceConfig::recordFolderBesideTheFile()
{
    // Nothing creates the sub folder: the recording folder is worked out from the settings path
    // alone.
    DeviceConfig config(m_dir.filePath(QStringLiteral("sub/device_config.ini")));
    QCOMPARE(config.recordFolder(), m_dir.filePath(QStringLiteral("sub/recordings")));
    // The user's settings keep their recordings in the user's data folder.
    config.setDataDirectory(m_dir.filePath(QStringLiteral("data")));
    QCOMPARE(config.recordFolder(), m_dir.filePath(QStringLiteral("data/recordings")));
    // A folder named in the file wins over the data directory, even when that directory is set
    // afterwards.
    const QString path = writeFile("[Record]\nfolder=/data/rec\n");
    DeviceConfig named(path);
    named.setDataDirectory(m_dir.filePath(QStringLiteral("data")));
    QCOMPARE(named.recordFolder(), QStringLiteral("/data/rec"));
}

// Reads the tables into a map from "group/key" to default and range, then checks the key table
// against the map and the map against the key table.
void TestDeviceConfig::readmeTables()
{
    QFile readme(QStringLiteral(PODSCOPE_README));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));

    // Both cells are kept as text. A range of "-" means there is nothing to compare, whether the
    // cell says so or the table has no such column.
    struct Row { QString def; QString range; };
    QMap<QString, Row> documented;
    // Picks TCP out of "group `[TCP]`". The last mention stays in force until the next one, so
    // prose above a table can name the group for its rows.
    static const QRegularExpression groupMention(QStringLiteral("group `\\[(\\w+)\\]`"));
    QString mentionedGroup;
    QStringList header;
    for (const QString &line : lines) {
        const auto mention = groupMention.match(line);
        if (mention.hasMatch())
            mentionedGroup = mention.captured(1);
        // Whatever does not start with a pipe ends the current table, and the next line with a
        // pipe is then taken as a new header.
        if (!line.startsWith(QLatin1Char('|'))) {
            header.clear();
            continue;
        }
        // Drops the first and last characters, taken to be the outer pipes. A row without its
        // closing pipe would lose the last character of its last cell.
        QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
        for (QString &c : cells)
            c = c.trimmed().remove(QLatin1Char('`'));
        if (header.isEmpty()) {
            header = cells;
            for (QString &h : header)
                h = h.toLower();
            continue;
        }
        // Tables without a key and a default column document something else and are skipped, as is
        // the dashed rule below a header.
        const int keyCol = header.indexOf(QStringLiteral("key"));
        const int defCol = header.indexOf(QStringLiteral("default"));
        if (keyCol < 0 || defCol < 0 || cells.value(keyCol).startsWith(QLatin1String("---")))
            continue;
        const int groupCol = header.indexOf(QStringLiteral("group"));
        // A group column in the table takes precedence over the group mentioned in the text.
        const QString group = groupCol >= 0 ? cells.value(groupCol) : mentionedGroup;
        QString def = cells.value(defCol);
        // Just the first word counts, so "115200 baud" would be read as 115200. A cell starting
        // with "(empty" stands for an empty default.
        def = def.startsWith(QLatin1String("(empty")) ? QString() : def.section(QLatin1Char(' '), 0, 0);
        const int rangeCol = header.indexOf(QStringLiteral("range"));
        documented.insert(group + QLatin1Char('/') + cells.value(keyCol),
                          {def, rangeCol >= 0 ? cells.value(rangeCol) : QStringLiteral("-")});
    }

    QStringList inTable;
    for (const DeviceConfig::Key &k : DeviceConfig::keys()) {
        const QString path = k.path();
        inTable.append(path);
        QVERIFY2(documented.contains(path), qPrintable(path + " is not in the README"));
        const Row row = documented.value(path);
        QCOMPARE(row.def, k.defaultValue().toString());
        if (row.range == QLatin1String("-"))
            continue;
        // Stays empty for keys that are not integers, so their range cell must be empty or "-".
        QString range;
        // An integer key spanning the whole int range is documented as "any int"; others as their
        // limits, for example 1..65535.
        if (k.type == DeviceConfig::Type::Int)
            range = k.min == std::numeric_limits<int>::min() && k.max == std::numeric_limits<int>::max()
                        ? QStringLiteral("any int") : QStringLiteral("%1..%2").arg(k.min).arg(k.max);
        QCOMPARE(row.range, range);
    }
    // The reverse check catches rows left in the README after a key was renamed or removed.
    for (auto it = documented.cbegin(); it != documented.cend(); ++it)
        QVERIFY2(inTable.contains(it.key()), qPrintable(it.key() + " is in the README only"));
}

QTEST_GUILESS_MAIN(TestDeviceConfig)
#include "tst_deviceconfig.moc"
