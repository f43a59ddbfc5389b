#include "CMain.h"
#include "DeviceConfig.h"
#include "InterfaceLanguage.h"
#include "PodsimProcess.h"
#include "QuickItems.h"
#include "QmlTypes.h"
#include "RefusingPort.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

// Pictures of the whole window in a state that holds still, for comparing
// the interface before and after a change (scripts/compare-shots.sh): the
// demo pod connected, the video stopped, the telemetry box shown, then each
// drawer page and each strip menu, in both languages. The pictures go to
// PODSCOPE_SHOTS (else a folder under the temporary directory).
class tst_WindowShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPageInBothLanguages_data();
    void everyPageInBothLanguages();

private:
    QQuickItem *item(const char *name) const;
    void setLanguage(int index);
    void save(const QString &name);

    QTemporaryDir m_dir;
    QString m_shots;
    PodsimProcess m_pod;
    std::unique_ptr<DeviceConfig> m_config;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

void tst_WindowShots::initTestCase()
{
    const QByteArray env = qgetenv("PODSCOPE_SHOTS");
    m_shots = env.isEmpty() ? QDir::tempPath() + QStringLiteral("/podscope-window-shots") : QString::fromLocal8Bit(env);
    QVERIFY(QDir().mkpath(m_shots));
    QVERIFY(m_pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model"), QStringLiteral("KV41")}));
    // The stream goes to a closed loopback port: no traffic leaves the host.
    QVERIFY(QuickItems::writeLoopbackSettings(m_dir.filePath(QStringLiteral("device_config.ini")), m_pod.port()));
    QVERIFY(QDir::setCurrent(m_dir.path()));

    registerQmlTypes();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_config = std::make_unique<DeviceConfig>();
    m_cmain = std::make_unique<CMain>();
    m_cmain->setDeviceConfig(m_config.get());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    new InterfaceLanguage(m_engine.get());
    m_window = QuickItems::loadMainWindow(*m_engine, m_cmain.get(), m_config.get(), QStringLiteral(PODSCOPE_QML_DIR "/Main.qml"));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    // The video stopped: no retry counter moves in the pictures.
    QObject *video = item("videoRenderer");
    QVERIFY(video);
    QTest::qWait(500);
    QVERIFY(QMetaObject::invokeMethod(video, "stop"));
    QTRY_COMPARE(video->property("playing").toBool(), false);

    QVERIFY(m_cmain->connectTCP(QStringLiteral("127.0.0.1"), m_pod.port()));
    // The connect ends later; the query goes once the link is up.
    QTRY_VERIFY(m_cmain->isConnected());
    QMetaObject::invokeMethod(m_cmain.get(), "queryVersion");
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->property("versionno").toString().contains(QStringLiteral("-KV41-")), 5000);
    m_window->setProperty("isPodInfoValuesShow", true);
    // Whatever the status line said about the link has reverted by now.
    QTest::qWait(2500);
}

void tst_WindowShots::cleanupTestCase()
{
    m_engine.reset();
    m_cmain.reset();
    m_config.reset();
}

QQuickItem *tst_WindowShots::item(const char *name) const
{
    return QuickItems::find(m_window->contentItem(), QLatin1String(name));
}

void tst_WindowShots::setLanguage(int index)
{
    m_window->setProperty("oldLanguageIndex", index);
    QTRY_COMPARE(item("connectionLabel")->property("text").toString(),
                 index == 0 ? QStringLiteral("已连接") : QStringLiteral("Connected"));
}

void tst_WindowShots::save(const QString &name)
{
    QTest::qWait(300);
    const QString path = m_shots + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY2(m_window->grabWindow().save(path), qPrintable(path));
}

void tst_WindowShots::everyPageInBothLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("zh") << 0;
    QTest::newRow("en") << 1;
}

void tst_WindowShots::everyPageInBothLanguages()
{
    QFETCH(int, language);
    const QString tag = language == 0 ? QStringLiteral("zh") : QStringLiteral("en");
    setLanguage(language);
    QQuickItem *drawer = item("podControlDrawer");
    QVERIFY(drawer);
    drawer->setVisible(false);
    save(QStringLiteral("main-") + tag);

    for (const char *menu : {"tool_hzh", "tool_wc", "tool_zoom", "tool_center", "tool_mode"}) {
        QVERIFY(QuickItems::click(m_window, item(menu)));
        save(QStringLiteral("main-%1-%2").arg(QLatin1String(menu), tag));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTest::qWait(300);
    }

    drawer->setVisible(true);
    for (int page = 0; page <= 6; ++page) {
        drawer->setProperty("currentPage", page);
        QTRY_VERIFY(item("pageLoader")->property("item").value<QQuickItem *>());
        // The ports differ from run to run; the pictures show fixed ones.
        if (page == 0) {
            QVERIFY(item("rtspField")->setProperty("text", QStringLiteral("rtsp://127.0.0.1:554/live0")));
            QVERIFY(item("tcpPortField")->setProperty("text", QStringLiteral("2000")));
        }
        save(QStringLiteral("drawer-%1-page%2").arg(tag).arg(page));
    }
    drawer->setProperty("currentPage", 0);
    drawer->setVisible(false);
}

QTEST_MAIN(tst_WindowShots)
#include "tst_windowshots.moc"
