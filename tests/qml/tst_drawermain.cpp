/*
 * Starts a simulated pod, loads the main window against it and walks one long scenario with
 * synthetic clicks and keys. initTestCase() fills the members that the later steps rely on; item()
 * looks things up in m_window, and click() and showPageAndLook() build on that lookup. The steps
 * of the scenario depend on each other: the connection made first fills the version label, the
 * language change alters the texts checked afterwards, and the button that connected also
 * disconnects at the end.
 */
#include "CMain.h"
#include "DeviceConfig.h"
#include "InterfaceLanguage.h"
#include "PodsimProcess.h"
#include "QuickItems.h"
#include "QmlTypes.h"
#include "RefusingPort.h"
#include "ScreenshotDir.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The settings drawer inside the real main window, with the real controller
// and the demo pod on loopback: the TCP row comes filled from
// device_config.ini, one press connects, and the drawer's language list
// turns the window's texts and the settings file to English.
class tst_DrawerMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawerDrivesTheWindow();

private:
    QQuickItem *item(const char *name) const;
    void click(QQuickItem *target);
    void showPageAndLook(int page, const QString &name);

    // Members are destroyed in reverse order, so the engine goes first, then the controller, its
    // configuration, the pod process and the directory. Keep this order: the QML documents use the
    // controller and configuration, and the controller holds a pointer to the configuration.
    QTemporaryDir m_dir;
    PodsimProcess m_pod;
    std::unique_ptr<DeviceConfig> m_config;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

void tst_DrawerMain::initTestCase()
{
    QVERIFY(m_pod.start({QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--model"), QStringLiteral("KVN")}));
    // The stream goes to a closed loopback port: no traffic leaves the host.
    QVERIFY(QuickItems::writeLoopbackSettings(m_dir.filePath(QStringLiteral("device_config.ini")), m_pod.port()));
    // Must come after the settings are written and before DeviceConfig is built, because its
    // default file is looked up in the working directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));

    registerQmlTypes();
    // The style has to be chosen before the engine loads a document that imports Qt Quick
    // Controls; later calls have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_config = std::make_unique<DeviceConfig>();
    m_cmain = std::make_unique<CMain>();
    m_cmain->setDeviceConfig(m_config.get());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    new InterfaceLanguage(m_engine.get());
    m_window = QuickItems::loadMainWindow(*m_engine, m_cmain.get(), m_config.get(), QStringLiteral(PODSCOPE_QML_DIR "/Main.qml"));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

QQuickItem *tst_DrawerMain::item(const char *name) const
{
    return QuickItems::find(m_window->contentItem(), QLatin1String(name));
}

void tst_DrawerMain::click(QQuickItem *target)
{
    // A failed check returns from this helper only; the caller carries on with its next statement.
    QVERIFY2(QuickItems::click(m_window, target), target ? qPrintable(target->objectName()) : "no item");
}

// Shows a drawer page, checks that it fits the drawer the window gives it
// and saves a picture for a person to look at.
void tst_DrawerMain::showPageAndLook(int page, const QString &name)
{
    click(item(QStringLiteral("pageButton%1").arg(page).toLatin1().constData()));
    QQuickItem *loader = item("pageLoader");
    QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
    // Gives layout and painting time to settle before the height is read and the window grabbed.
    QTest::qWait(100);
    // Read again after the wait, since a Loader's item changes when its page does.
    auto *content = loader->property("item").value<QQuickItem *>();
    // A page needing 610 in a loader 600 high fails here with "page 2 needs 610 of 600".
    QVERIFY2(content->implicitHeight() <= loader->height(),
             qPrintable(QStringLiteral("page %1 needs %2 of %3").arg(page)
                            .arg(content->implicitHeight()).arg(loader->height())));
    QVERIFY(m_window->grabWindow().save(screenshotDir() + QStringLiteral("/main-drawer-") + name
                                        + QStringLiteral(".png")));
}

void tst_DrawerMain::drawerDrivesTheWindow()
{
    QQuickItem *drawer = item("podControlDrawer");
    QVERIFY(drawer);
    QVERIFY(!drawer->isVisible());
    // QuickItems::click() refuses invisible items, so the drawer has to be shown before its
    // buttons are used.
    drawer->setVisible(true);

    QCOMPARE(item("tcpIpField")->property("text").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(item("tcpPortField")->property("text").toString(), QString::number(m_pod.port()));
    click(item("tcpConnectButton"));
    // Connecting is asynchronous, hence the polling. The status text below is compared without
    // waiting, so it must already be set once isConnected() turns true.
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->isConnected(), 5000);
    QCOMPARE(item("statusLine")->property("text").toString(), QStringLiteral("TCP 连接成功"));
    QTRY_VERIFY_WITH_TIMEOUT(item("versionLabel")->property("text").toString().startsWith(
                                     QStringLiteral("T-KVN-")),
                             5000);
    QVERIFY(item("kvnSection")->isVisible());
    showPageAndLook(0, QStringLiteral("zh-page0"));
    showPageAndLook(2, QStringLiteral("zh-page2"));

    click(item("pageButton1"));
    QTRY_VERIFY(item("languageBox"));
    QQuickItem *languageBox = item("languageBox");
    click(languageBox);
    // The keys below are meant for the open list, so they wait until the popup reports itself
    // opened.
    QTRY_VERIFY(languageBox->property("popup").value<QObject *>()->property("opened").toBool());
    // One step down moves the choice from index 0 to index 1, and Return accepts it.
    QTest::keyClick(m_window, Qt::Key_Down);
    QTest::keyClick(m_window, Qt::Key_Return);
    QTRY_COMPARE(m_window->property("oldLanguageIndex").toInt(), 1);
    QCOMPARE(item("rebootButton")->property("text").toString(), QStringLiteral("Reboot"));
    QSettings written(m_dir.filePath(QStringLiteral("device_config.ini")), QSettings::IniFormat);
    QTRY_COMPARE(written.value(QStringLiteral("General/languageIndex")).toInt(), 1);
    // Saving the language must leave the other settings in the file as they were.
    QCOMPARE(written.value(QStringLiteral("TCP/devicePort")).toInt(), int(m_pod.port()));

    showPageAndLook(1, QStringLiteral("en-page1"));
    showPageAndLook(2, QStringLiteral("en-page2"));
    showPageAndLook(6, QStringLiteral("en-page6"));
    // Page 0 comes last because it holds the TCP button that the closing steps read and press.
    showPageAndLook(0, QStringLiteral("en-page0"));
    QCOMPARE(item("tcpConnectButton")->property("text").toString(), QStringLiteral("DISC"));
    click(item("tcpConnectButton"));
    QTRY_VERIFY(!m_cmain->isConnected());
}

QTEST_MAIN(tst_DrawerMain)
#include "tst_drawermain.moc"
