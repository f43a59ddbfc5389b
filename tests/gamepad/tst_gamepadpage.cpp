// Drawer page 4 in a real window with the real gamepad and an SDL virtual
// game controller: the device's name, live bars and pressed marks, a choice
// kept in the settings file, and pictures in both languages.

#include "CMain.h"
#include "DeviceConfig.h"
#include "GamepadController.h"
#include "InterfaceLanguage.h"
#include "QuickItems.h"
#include "ScreenshotDir.h"
#include "VirtualPad.h"

#include <SDL.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Runs the pad, the controller and the page as one chain: SDL readings reach the controller, QML
// shows them, and the tests look up items by name and compare their properties. initTestCase()
// builds the chain once and leaves page 4 open, so the later tests need it to have passed. State
// carries over between tests: the stick, trigger and X button set by showsTheDeviceLive() are
// still held when pictures() runs. A reading takes time to reach the page, so the first check
// after a change retries.
class TestGamepadPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheDeviceLive();
    void pictures_data();
    void pictures();

private:
    QQuickItem *item(const QString &name, QQuickItem *in = nullptr) const;

    // Members are destroyed in reverse order: the view goes before the controller its context
    // points to, the controller before the config and CMain it was given, and the directory last.
    QTemporaryDir m_dir;
    std::unique_ptr<CMain> m_main;
    std::unique_ptr<DeviceConfig> m_config;
    std::unique_ptr<GamepadController> m_gamepad;
    std::unique_ptr<VirtualPad> m_pad;
    std::unique_ptr<QQuickView> m_view;
};

QQuickItem *TestGamepadPage::item(const QString &name, QQuickItem *in) const
{
    // Names such as "fill" and "raw" occur in more than one row, so a caller passes the row to
    // narrow the search.
    return QuickItems::find(in ? in : m_view->rootObject(), name);
}

void TestGamepadPage::initTestCase()
{
    QVERIFY(VirtualPad::initSdl());
    // Set before CMain is built, so that relative paths opened from here on land in the temporary
    // directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // The Controls style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_main = std::make_unique<CMain>();
    m_config = std::make_unique<DeviceConfig>(m_dir.filePath(QStringLiteral("device_config.ini")));
    m_gamepad = std::make_unique<GamepadController>(m_main.get(), m_config.get());
    m_gamepad->start();
    m_pad = std::make_unique<VirtualPad>(VirtualPad::GameController, "Virtual Gamepad 360");
    QVERIFY2(m_pad->attached(), qPrintable(m_pad->error()));
    QTRY_VERIFY(m_gamepad->present());

    m_view = std::make_unique<QQuickView>();
    new InterfaceLanguage(m_view->engine());
    // Set before the QML is loaded, so that testGamepad already resolves when bindings are first
    // evaluated.
    m_view->rootContext()->setContextProperty(QStringLiteral("testGamepad"), m_gamepad.get());
    QVERIFY(QuickItems::showInView(*m_view, m_main.get(), QStringLiteral(PODSCOPE_QML_TEST_DIR "/DrawerHost.qml")));
    QVERIFY(QuickItems::click(m_view.get(), item(QStringLiteral("pageButton4"))));
    QTRY_VERIFY(item(QStringLiteral("gamepadName")));
}

void TestGamepadPage::showsTheDeviceLive()
{
    QCOMPARE(item(QStringLiteral("gamepadName"))->property("text").toString(), QStringLiteral("Virtual Gamepad 360"));
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, -1.0);
    m_pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5);
    m_pad->setButton(SDL_CONTROLLER_BUTTON_X, true);
    QQuickItem *yawRow = item(QStringLiteral("axisRow0"));
    // A full deflection is a fill 30 wide, and to the left it begins at x 0.
    QTRY_COMPARE(item(QStringLiteral("fill"), item(QStringLiteral("raw"), yawRow))->width(), 30.0);
    QCOMPARE(item(QStringLiteral("fill"), item(QStringLiteral("raw"), yawRow))->x(), 0.0);
    // Shaping leaves full travel full, so both bars are equally wide even with the default
    // dead-zone and expo.
    QCOMPARE(item(QStringLiteral("fill"), item(QStringLiteral("shaped"), yawRow))->width(), 30.0);
    // Half the trigger, shaped by the default dead-zone and expo, is less than half.
    QQuickItem *triggers = item(QStringLiteral("axisRow4"));
    const double raw = item(QStringLiteral("fill"), item(QStringLiteral("raw"), triggers))->width();
    const double shaped = item(QStringLiteral("fill"), item(QStringLiteral("shaped"), triggers))->width();
    // Half of 30 is 15; the tolerance is there because SDL axes are whole numbers and cannot hold
    // exactly one half.
    QVERIFY2(qAbs(raw - 15.0) < 0.1 && shaped > 0 && shaped < raw, qPrintable(QStringLiteral("%1 %2").arg(raw).arg(shaped)));
    QTRY_VERIFY(item(QStringLiteral("pressed"), item(QStringLiteral("buttonRow2")))->property("down").toBool());
    QVERIFY(!item(QStringLiteral("pressed"), item(QStringLiteral("buttonRow0")))->property("down").toBool());

    // A choice on the page is the gamepad's, and kept.
    QMetaObject::invokeMethod(item(QStringLiteral("function"), item(QStringLiteral("axisRow2"))), "activated",
                              Q_ARG(int, 4));
    // Row 2 is axis Z, the third axis, hence the key axisZFunction below.
    QCOMPARE(m_gamepad->axisFunctions().at(2).toInt(), int(GamepadLayout::AxisFocus));
    QCOMPARE(QSettings(m_config->fileName(), QSettings::IniFormat).value(QStringLiteral("Joystick/axisZFunction")).toInt(), 4);
}

void TestGamepadPage::pictures_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("zh") << 0;
    QTest::newRow("en") << 1;
}

void TestGamepadPage::pictures()
{
    QFETCH(int, language);
    m_view->rootObject()->setProperty("oldLanguageIndex", language);
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.6);
    m_pad->setButton(SDL_CONTROLLER_BUTTON_A, true);
    QTRY_VERIFY(item(QStringLiteral("pressed"), item(QStringLiteral("buttonRow0")))->property("down").toBool());
    // On the second row A is still held from the first, so the wait above can pass at once; this
    // pause gives the new language time to be drawn.
    QTest::qWait(200);
    const QString path = screenshotDir() + QStringLiteral("/drawer-joystick-device-%1.png").arg(QTest::currentDataTag());
    // A failed grab gives a null image, whose save() returns false and fails the test.
    QVERIFY(m_view->grabWindow().save(path));
    qInfo("picture: %s", qPrintable(path));
}

QTEST_MAIN(TestGamepadPage)
#include "tst_gamepadpage.moc"
