/*
 * Writes each row's ini text to a file in a new temporary directory, loads it with
 * UpdateSettings::load() and compares the four settings. Every row starts from its own directory,
 * so no settings carry over.
 */
#include "UpdateSettings.h"

#include <QTemporaryDir>
#include <QTest>

// The "Update" group: defaults for what is missing or malformed.
class TestUpdateSettings : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
};

void TestUpdateSettings::load_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("bootPort");

    QTest::newRow("no file") << QByteArray() << QString() << 7003 << QString() << QString();
    QTest::newRow("all set")
        << QByteArray("[Update]\nserverAddress=127.0.0.1\nserverPort=7100\n"
                      "handshakeAnswer=0123abcd-0000-1111-2222-333344445555\nbootloaderPort=/dev/pts/7\n")
        << QStringLiteral("127.0.0.1") << 7100
        << QStringLiteral("0123abcd-0000-1111-2222-333344445555") << QStringLiteral("/dev/pts/7");
    QTest::newRow("port garbage") << QByteArray("[Update]\nserverPort=abc\n") << QString() << 7003
                                  << QString() << QString();
    // 70000 is above 65535, the largest TCP port. Cut to 16 bits it would become 4464, so the
    // range has to be checked before narrowing.
    QTest::newRow("port too big") << QByteArray("[Update]\nserverPort=70000\n") << QString() << 7003
                                  << QString() << QString();
    QTest::newRow("port zero") << QByteArray("[Update]\nserverPort=0\n") << QString() << 7003
                               << QString() << QString();
    QTest::newRow("other group only") << QByteArray("[TCP]\ndevicePort=2000\n") << QString() << 7003
                                      << QString() << QString();
}

void TestUpdateSettings::load()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device_config.ini"));
    // An empty text creates no file at all, so load() gets a path that does not exist. The inner
    // scope closes f, which flushes the text to disk before load() reads it.
    if (!ini.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    const UpdateSettings s = UpdateSettings::load(file);
    QTEST(s.serverAddress, "address");
    // QTEST compares equal types, so the port is converted to the column's int.
    QTEST(int(s.serverPort), "port");
    QTEST(s.handshakeAnswer, "answer");
    QTEST(s.bootloaderPort, "bootPort");
}

QTEST_GUILESS_MAIN(TestUpdateSettings)
#include "tst_updatesettings.moc"
