/*
 * Checks which settings file and data directory are picked, first as a rule over made-up inputs,
 * then against real folders. choose() fills ConfigLocation::Inputs from its table, so its paths
 * need not exist on disk. current() points the working directory and the XDG variables at
 * temporary folders before it calls ConfigLocation::current. The application name must be set
 * before that, because the user directories end in it, and main() sees to this.
 */
#include "ConfigLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where the settings file and the recordings go: the rule as a table, then
// the same rule in a real working directory and user directories.
class TestConfigLocation : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void current_data();
    void current();
    void warnsOfAMissingFolder();
};

using Source = ConfigLocation::Source;

// The order of precedence shown by the rows: --config, then a file in the working directory, then
// the user directories.
void TestConfigLocation::choose_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<bool>("workDirHasFile");
    QTest::addColumn<QString>("configFile");
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<int>("source");

    // These paths build on the two user directories that choose() puts into the inputs; change
    // them together.
    const QString user = QStringLiteral("/home/op/.config/podscope/device_config.ini");
    const QString userData = QStringLiteral("/home/op/.local/share/podscope");
    const auto named = int(Source::Named), work = int(Source::WorkingDirectory), home = int(Source::UserDirectory);
    QTest::newRow("started from the menu, no file at home: user directory")
        << "" << "/home/op" << false << user << userData << home;
    QTest::newRow("started from the menu, a file at home: that file")
        << "" << "/home/op" << true << "/home/op/device_config.ini" << "/home/op" << work;
    QTest::newRow("a set-up folder with its file")
        << "" << "/srv/kiosk" << true << "/srv/kiosk/device_config.ini" << "/srv/kiosk" << work;
    QTest::newRow("a folder without a file: user directory")
        << "" << "/srv/kiosk" << false << user << userData << home;
    // The data directory is the folder of the chosen file, so it moves to /etc/pod along with it.
    // Only the user directories keep the two apart.
    QTest::newRow("--config wins over the working directory's file")
        << "/etc/pod/field.ini" << "/srv/kiosk" << true << "/etc/pod/field.ini" << "/etc/pod" << named;
    QTest::newRow("--config without a working directory file")
        << "/etc/pod/field.ini" << "/srv/kiosk" << false << "/etc/pod/field.ini" << "/etc/pod" << named;
    // A relative name is resolved against the working directory: /srv/kiosk and cfg/pod.ini give
    // /srv/kiosk/cfg/pod.ini.
    QTest::newRow("--config relative to the working directory")
        << "cfg/pod.ini" << "/srv/kiosk" << false << "/srv/kiosk/cfg/pod.ini" << "/srv/kiosk/cfg" << named;
    // From /srv/kiosk the two dots lead to /srv, and the single dot drops out, which leaves
    // /srv/other/pod.ini.
    QTest::newRow("--config with dots")
        << "../other/./pod.ini" << "/srv/kiosk" << true << "/srv/other/pod.ini" << "/srv/other" << named;
    // The path equals that of the working directory's own file, yet the source is Named, and a
    // file that is not there yet does not change the choice.
    QTest::newRow("--config naming the usual file")
        << "device_config.ini" << "/srv/kiosk" << false << "/srv/kiosk/device_config.ini" << "/srv/kiosk" << named;
    // The slash must not come back doubled in the file path or at the end of the data directory.
    QTest::newRow("working directory written with a slash")
        << "" << "/srv/kiosk/" << true << "/srv/kiosk/device_config.ini" << "/srv/kiosk" << work;
}

void TestConfigLocation::choose()
{
    QFETCH(QString, named);
    QFETCH(QString, workDir);
    QFETCH(bool, workDirHasFile);
    QFETCH(QString, configFile);
    QFETCH(QString, dataDir);
    QFETCH(int, source);

    ConfigLocation::Inputs inputs;
    inputs.namedFile = named;
    inputs.workingDirectory = workDir;
    inputs.workingDirectoryHasFile = workDirHasFile;
    inputs.userConfigDirectory = QStringLiteral("/home/op/.config/podscope");
    inputs.userDataDirectory = QStringLiteral("/home/op/.local/share/podscope");
    const ConfigLocation::Place place = ConfigLocation::choose(inputs);
    QCOMPARE(place.configFile, configFile);
    QCOMPARE(place.dataDirectory, dataDir);
    QCOMPARE(int(place.source), source);
}

void TestConfigLocation::current_data()
{
    QTest::addColumn<QString>("inWorkDir"); // what stands there as device_config.ini
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("source");

    QTest::newRow("nothing") << "" << false << int(Source::UserDirectory);
    QTest::newRow("a file") << "file" << false << int(Source::WorkingDirectory);
    // Not quietly passed over: the settings reader says why it cannot use it.
    QTest::newRow("a directory of that name") << "directory" << false << int(Source::WorkingDirectory);
    QTest::newRow("a file, and --config") << "file" << true << int(Source::Named);
}

void TestConfigLocation::current()
{
    QFETCH(QString, inWorkDir);
    QFETCH(bool, named);
    QFETCH(int, source);

    QTemporaryDir work, home;
    // The working directory belongs to the whole process. It is put back right after the call
    // under test, before the checks, since a failed check returns at once.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // On Linux these variables place the user directories, so the test stays away from the real
    // settings of whoever runs it.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    if (inWorkDir == QLatin1String("file")) {
        // Opening for writing creates the file; an empty one is enough to count as present.
        QFile file(work.filePath(ConfigLocation::FileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (inWorkDir == QLatin1String("directory")) {
        QVERIFY(QDir(work.path()).mkdir(ConfigLocation::FileName));
    }
    const QString namedFile = named ? home.filePath(QStringLiteral("kiosk.ini")) : QString();

    const ConfigLocation::Place place = ConfigLocation::current(namedFile);
    QDir::setCurrent(previous);
    QCOMPARE(int(place.source), source);
    const QString userDir = home.filePath(QStringLiteral("config/podscope"));
    switch (Source(source)) {
    case Source::UserDirectory:
        QCOMPARE(place.configFile, userDir + QStringLiteral("/device_config.ini"));
        QCOMPARE(place.dataDirectory, home.filePath(QStringLiteral("data/podscope")));
        // Made, so that the first setting written has a place to go.
        QVERIFY(QFileInfo(userDir).isDir());
        break;
    case Source::WorkingDirectory:
        // The current directory is reported with symbolic links resolved, while the temporary path
        // may lead through one, so the canonical path is compared.
        QCOMPARE(place.configFile, QDir(work.path()).canonicalPath() + QStringLiteral("/device_config.ini"));
        // The user directory is made only when it is the one chosen.
        QVERIFY(!QFileInfo::exists(userDir));
        break;
    case Source::Named:
        QCOMPARE(place.configFile, namedFile);
        QCOMPARE(place.dataDirectory, home.path());
        QVERIFY(!QFileInfo::exists(userDir));
        break;
    }
}

// A --config in a folder that is not there still starts, and says that what
// the operator chooses will not be kept.
void TestConfigLocation::warnsOfAMissingFolder()
{
    QTemporaryDir home;
    const QString named = home.filePath(QStringLiteral("missing/kiosk.ini"));
    // This has to stand before the call: Qt Test swallows the matching warning and fails the test
    // if none comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("folder does not exist.*missing")));
    QCOMPARE(ConfigLocation::current(named).configFile, named);
}

// Written out instead of using a QTEST macro, so that the name is set before a test runs. The
// result of qExec is nonzero when a test failed, and becomes the exit code.
int main(int argc, char *argv[])
{
    // The program's own name, which places its user directories.
    QCoreApplication::setApplicationName(QStringLiteral("podscope"));
    QCoreApplication app(argc, argv);
    TestConfigLocation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_configlocation.moc"
