#include "CMain.h"
#include "DeviceConfig.h"
#include "InterfaceLanguage.h"
#include "PodsimProcess.h"
#include "ProcessUsage.h"
#include "QmlTypes.h"
#include "QuickItems.h"
#include "RefusingPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

// What an operator opens and closes again and again, in the real main window
// with the real controller and the demo pod (with a thermal picture, so every
// tool strip menu is offered) on loopback: each drawer page, the drawer's
// message box, the tool strip's menus and the drawer itself, 100 times after
// a warm-up. No thread, descriptor or memory may stay behind.
class tst_OpenClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leavesNothingBehind_data();
    void leavesNothingBehind();

private:
    enum Kind { Page, Dialog, Menu, Drawer };

    QQuickItem *item(const QString &name) const;
    QQuickItem *drawer() const { return item(QStringLiteral("podControlDrawer")); }
    bool click(const QString &name);
    bool cycle(Kind kind, const QString &name);
    bool cyclePage(int page);
    bool cycleDialog();
    bool cycleMenu(const QString &tool);
    bool cycleDrawer();
    ProcessUsage settledUsage();

    QTemporaryDir m_dir;
    PodsimProcess m_pod;
    std::unique_ptr<DeviceConfig> m_config;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

void tst_OpenClose::initTestCase()
{
    QVERIFY(m_pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model"), QStringLiteral("KV31")}));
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

    QVERIFY(click(QStringLiteral("podSettingsButton")));
    QTRY_VERIFY(drawer()->isVisible());
    QVERIFY(click(QStringLiteral("tcpConnectButton")));
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->isConnected(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("tool_hzh")) && item(QStringLiteral("tool_hzh"))->isVisible(), 5000);
}

QQuickItem *tst_OpenClose::item(const QString &name) const
{
    return QuickItems::find(m_window->contentItem(), name);
}

bool tst_OpenClose::click(const QString &name)
{
    return QuickItems::click(m_window, item(name));
}

// The page built, then left for another one (which is built in its place).
bool tst_OpenClose::cyclePage(int page)
{
    QQuickItem *loader = item(QStringLiteral("pageLoader"));
    const auto show = [&](int shown) {
        drawer()->setProperty("currentPage", shown);
        return QTest::qWaitFor([&] { return loader->property("item").value<QQuickItem *>() != nullptr; });
    };
    return show(page) && show(page == 0 ? 1 : 0);
}

// Without its fade in and out a pop-up opens and closes in one frame: the
// same objects are shown and hidden, 300 ms sooner.
static QObject *withoutTransitions(QObject *popup)
{
    if (popup) {
        QQmlProperty::write(popup, QStringLiteral("enter"), QVariant::fromValue<QObject *>(nullptr));
        QQmlProperty::write(popup, QStringLiteral("exit"), QVariant::fromValue<QObject *>(nullptr));
    }
    return popup;
}

bool tst_OpenClose::cycleDialog()
{
    QObject *dialog = withoutTransitions(drawer()->property("customDialog").value<QObject *>());
    if (!dialog || !QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, QStringLiteral("OK?"))))
        return false;
    return QTest::qWaitFor([&] { return dialog->property("opened").toBool(); })
        && click(QStringLiteral("customDialogButton"))
        && QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); });
}

// The tool's menu opened with its button and closed with Escape.
bool tst_OpenClose::cycleMenu(const QString &tool)
{
    QObject *menu = withoutTransitions(m_window->findChild<QObject *>(tool + QStringLiteral("Menu")));
    if (!menu || !click(QStringLiteral("tool_") + tool))
        return false;
    if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); }))
        return false;
    QTest::keyClick(m_window, Qt::Key_Escape);
    return QTest::qWaitFor([&] { return !menu->property("visible").toBool(); });
}

bool tst_OpenClose::cycleDrawer()
{
    return click(QStringLiteral("podSettingsButton")) && QTest::qWaitFor([&] { return drawer()->isVisible(); })
        && click(QStringLiteral("podSettingsButton")) && QTest::qWaitFor([&] { return !drawer()->isVisible(); });
}

// What is held once the objects closed are gone: their deferred deletions
// run, the script heap collected and freed pages handed back, so that only
// what nothing frees any more is counted.
ProcessUsage tst_OpenClose::settledUsage()
{
    QTest::qWait(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_engine->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
    malloc_trim(0);
    return ProcessUsage::now();
}

bool tst_OpenClose::cycle(Kind kind, const QString &name)
{
    switch (kind) {
    case Page:
        return cyclePage(name.toInt());
    case Dialog:
        return cycleDialog();
    case Menu:
        return cycleMenu(name);
    case Drawer:
        return cycleDrawer();
    }
    return false;
}

void tst_OpenClose::leavesNothingBehind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    for (int page = 0; page <= 6; ++page)
        QTest::addRow("page %d", page) << int(Page) << QString::number(page);
    QTest::newRow("message box") << int(Dialog) << QString();
    for (const char *tool : {"hzh", "wc", "zoom", "center", "mode"})
        QTest::addRow("%s menu", tool) << int(Menu) << QString::fromLatin1(tool);
    QTest::newRow("drawer") << int(Drawer) << QString();
}

// 100 cycles after a warm-up leave the same threads and no more
// descriptors. Resident memory may grow once, while the script heap reaches
// its working size on the first heavy page: growth over the bound must then
// not come back over a further 100 cycles, as a leak's would.
void tst_OpenClose::leavesNothingBehind()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    constexpr qint64 rssBoundKiB = 8 * 1024;
    // The drawer lies over the tool strip: the menus are reached with it shut.
    drawer()->setVisible(kind == Page || kind == Dialog);
    const auto run = [&](int cycles) {
        for (int i = 0; i < cycles; ++i) {
            if (!cycle(Kind(kind), name))
                return i;
        }
        return cycles;
    };
    QCOMPARE(run(10), 10);
    ProcessUsage before = settledUsage();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run(100), 100);
    ProcessUsage after = settledUsage();
    QByteArray figures = ProcessUsage::change(before, after);
    qInfo("100 cycles in %lld ms: %s", qint64(clock.elapsed()), figures.constData());
    QCOMPARE(after.threads, before.threads);
    QVERIFY2(after.fds <= before.fds, figures.constData());
    if (after.rssKiB - before.rssKiB >= rssBoundKiB) {
        before = after;
        QCOMPARE(run(100), 100);
        after = settledUsage();
        figures = ProcessUsage::change(before, after);
        qInfo("100 more cycles: %s", figures.constData());
    }
    QVERIFY2(ProcessUsage::flat(before, after, rssBoundKiB), figures.constData());
}

QTEST_MAIN(tst_OpenClose)
#include "tst_openclose.moc"
