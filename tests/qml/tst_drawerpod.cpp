#include "CMain.h"
#include "DeviceConfig.h"
#include "PodsimProcess.h"
#include "QmlTypes.h"
#include "QuickItems.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The settings drawer in a real window with the real controller and the
// demo pod (podsim) on loopback TCP: connecting from page 0, the model the
// pod reports gating the pages, and drawer controls reaching the pod as the
// right commands. The window is the drawer tests' stand-in main window.
class tst_DrawerPod : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectsAndCommandsThePod();

private:
    QQuickItem *item(const char *name) const;
    void click(const char *name);
    void setText(const char *name, const QString &text);

    QTemporaryDir m_dir;
    PodsimProcess m_pod;
    std::unique_ptr<DeviceConfig> m_config;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQuickView> m_view;
};

void tst_DrawerPod::initTestCase()
{
    QVERIFY(m_pod.start({QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--model"), QStringLiteral("KVN")}));
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The pages use the program's own types (the stream address rule).
    registerQmlTypes();

    m_config = std::make_unique<DeviceConfig>();
    m_cmain = std::make_unique<CMain>();
    m_cmain->setDeviceConfig(m_config.get());
    m_view = std::make_unique<QQuickView>();
    QVERIFY(QuickItems::showInView(*m_view, m_cmain.get(), QStringLiteral(PODSCOPE_QML_TEST_DIR "/DrawerHost.qml"),
                                      m_config.get()));
}

QQuickItem *tst_DrawerPod::item(const char *name) const
{
    return QuickItems::find(m_view->rootObject(), QLatin1String(name));
}

void tst_DrawerPod::click(const char *name)
{
    QVERIFY2(QuickItems::click(m_view.get(), item(name)), name);
}

void tst_DrawerPod::setText(const char *name, const QString &text)
{
    QQuickItem *field = item(name);
    QVERIFY2(field, name);
    field->setProperty("text", text);
}

void tst_DrawerPod::connectsAndCommandsThePod()
{
    QObject *drawer = item("podControlDrawer");
    QVERIFY(drawer);

    // Page 0: connect with the TCP button; the time and the version query
    // follow, and the pod's model fills the version label.
    setText("tcpIpField", QStringLiteral("127.0.0.1"));
    setText("tcpPortField", QString::number(m_pod.port()));
    click("tcpConnectButton");
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->isConnected(), 5000);
    QCOMPARE(item("tcpConnectButton")->property("text").toString(), QStringLiteral("断开"));
    QVERIFY(m_pod.waitForOutput(QStringLiteral("setTime ")));
    QVERIFY(m_pod.waitForOutput(QStringLiteral("queryVersion")));
    QTRY_VERIFY_WITH_TIMEOUT(item("versionLabel")->property("text").toString().startsWith(
                                     QStringLiteral("T-KVN-")),
                             5000);
    QSettings written(m_dir.filePath(QStringLiteral("device_config.ini")), QSettings::IniFormat);
    QTRY_COMPARE(written.value(QStringLiteral("TCP/deviceIp")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(written.value(QStringLiteral("TCP/devicePort")).toInt(), int(m_pod.port()));

    // The encoder's network section is offered to a KVN pod and shows what
    // the pod reports.
    QTRY_VERIFY(item("kvnSection")->isVisible());
    click("kvnQueryButton");
    QVERIFY(m_pod.waitForOutput(QStringLiteral("queryKVN")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_cmain->property("kvnIPAddress").toString().isEmpty(), 5000);
    QCOMPARE(item("kvnIpField")->property("text").toString(), m_cmain->property("kvnIPAddress").toString());
    // The controller writes the parts with leading zeros; they are sent
    // back as plain numbers.
    // Asked first; sent on the confirm button.
    click("kvnSetButton");
    QTRY_VERIFY(item("customDialogButton")->isVisible());
    click("customDialogButton");
    QVERIFY(m_pod.waitForOutput(QStringLiteral("setKVN ip=192.168.1.10 bitrate=1 resolution=1 encode=1 gateway=192.168.1.1")));
    QTRY_VERIFY(!item("customDialogButton")->isVisible());

    // Page 1: the yaw limit of a KVN pod, as the pod receives it.
    click("pageButton1");
    QTRY_VERIFY(item("goToButton"));
    QVERIFY(item("uprightModeButton")->isVisible());
    setText("pitchField", QStringLiteral("200"));
    setText("yawField", QStringLiteral("-190"));
    click("goToButton");
    QVERIFY(m_pod.waitForOutput(QStringLiteral("gimbalSetToPitchYaw pitch=-120.0 yaw=144.0")));

    // Page 2: a KVN pod has no manual focus; the OSD switch reaches it.
    click("pageButton2");
    QTRY_VERIFY(item("osdSwitch"));
    QVERIFY(!item("manualFocusSwitch")->isVisible());
    click("osdSwitch");
    QVERIFY(m_pod.waitForOutput(QStringLiteral("osdClose")));
    QCOMPARE(drawer->property("isOSDShow").toBool(), false);

    // Back on page 0 the same button disconnects.
    click("pageButton0");
    QTRY_VERIFY(item("tcpConnectButton"));
    click("tcpConnectButton");
    QTRY_VERIFY(!m_cmain->isConnected());
    QCOMPARE(item("tcpConnectButton")->property("text").toString(), QStringLiteral("连接"));
    QCOMPARE(item("versionLabel")->property("text").toString(), QString());
}

QTEST_MAIN(tst_DrawerPod)
#include "tst_drawerpod.moc"
