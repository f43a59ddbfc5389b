#include "CMain.h"
#include "InterfaceLanguage.h"
#include "ProcessUsage.h"
#include "QuickItems.h"
#include "SimProcess.h"
#include "SocatPair.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The firmware page's serial update in a real window with the real
// controller, the serial bootloader simulator on the other end of a pty:
// the file goes from the page to the pod, the bar and the message line
// follow, and a failed update says why and keeps its button until Reset;
// the line speaks the interface's language and follows a switch at once.
class TestFirmwarePageSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updatesFromThePage();
    void failureShowsItsReason();
    void pseudoTranslationLeavesNoChinese();
    void chooserAndPageLeaveNothingBehind();

private:
    QQuickItem *item(const char *name) const;
    void click(const char *name);
    void startFromThePage();
    bool startSim(const QStringList &extra);
    void setLanguage(const char *language);
    QString serialLine() const;
    void savePicture(const QString &name);

    QTemporaryDir m_dir;
    SocatPair m_pair;
    // Declared after m_pair, so the simulator is destroyed before the pty it has open.
    std::unique_ptr<SimProcess> m_sim;
    QByteArray m_image;
    QString m_imagePath;
    std::unique_ptr<CMain> m_cmain;
    // Declared after m_cmain, so the view and its QML items go before the controller they are
    // shown with.
    std::unique_ptr<QQuickView> m_view;
};

namespace {

const QByteArray Answer = QByteArrayLiteral("0123abcd-0000-1111-2222-333344445555");

} // namespace

void TestFirmwarePageSerial::initTestCase()
{
    m_image = QByteArray(40000, '\0');
    for (int i = 0; i < m_image.size(); ++i)
        m_image[i] = char((i * 7) % 253);
    QFile image(m_dir.filePath(QStringLiteral("fw.bin")));
    QVERIFY(image.open(QIODevice::WriteOnly) && image.write(m_image) == m_image.size());
    image.close();
    m_imagePath = image.fileName();
    QVERIFY(m_pair.start());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QFile config(QStringLiteral("device_config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[Update]\nhandshakeAnswer=" + Answer + "\n");
    config.close();

    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_cmain = std::make_unique<CMain>();
    m_view = std::make_unique<QQuickView>();
    (new InterfaceLanguage(m_view->engine()))->addFolder(QStringLiteral(PODSCOPE_PSEUDO_QM_DIR));
    QVERIFY(QuickItems::showInView(*m_view, m_cmain.get(), QStringLiteral(PODSCOPE_QML_TEST_DIR "/DrawerHost.qml")));
    QCOMPARE(m_view->engine()->uiLanguage(), QStringLiteral("zh_CN"));
    click("pageButton6");
    QTRY_VERIFY(item("comupdateButton"));
}

QQuickItem *TestFirmwarePageSerial::item(const char *name) const
{
    return QuickItems::find(m_view->rootObject(), QLatin1String(name));
}

void TestFirmwarePageSerial::click(const char *name)
{
    QVERIFY2(QuickItems::click(m_view.get(), item(name)), name);
}

// As the language list does it.
void TestFirmwarePageSerial::setLanguage(const char *language)
{
    m_view->engine()->setUiLanguage(QLatin1String(language));
}

QString TestFirmwarePageSerial::serialLine() const
{
    return item("serialMessageLine")->property("text").toString();
}

void TestFirmwarePageSerial::savePicture(const QString &name)
{
    const QString shots = qEnvironmentVariable("PODSCOPE_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        m_view->grabWindow().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool TestFirmwarePageSerial::startSim(const QStringList &extra)
{
    // The assignment destroys the previous simulator before the new one is started in the next
    // statement, so two of them never share end B.
    m_sim = std::make_unique<SimProcess>(QStringLiteral(SERIALBOOTSIM_PATH));
    return m_sim->start(QStringList{QStringLiteral("--serial"), m_pair.endB(), QStringLiteral("--answer"),
                                    QString::fromLatin1(Answer), QStringLiteral("--out"),
                                    m_dir.filePath(QStringLiteral("received.bin"))} + extra,
                        QStringLiteral("ready on"));
}

// A pty is not among the system's serial ports: its path is typed into
// the list, as the operator does.
void TestFirmwarePageSerial::startFromThePage()
{
    QVERIFY(item("pathField")->setProperty("text", m_imagePath));
    QQuickItem *ports = item("updateportslist");
    QVERIFY(ports->setProperty("editText", m_pair.endA()));
    QCOMPARE(ports->property("portName").toString(), m_pair.endA());
    click("comupdateButton");
    QTRY_VERIFY(!item("comupdateButton")->isEnabled());
}

void TestFirmwarePageSerial::updatesFromThePage()
{
    QVERIFY(startSim({}));
    startFromThePage();
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->upgradeProgress() > 0 && m_cmain->upgradeProgress() < 100, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_cmain->upgradeProgress(), 100, 20000);
    QFile received(m_dir.filePath(QStringLiteral("received.bin")));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), m_image);
    QTRY_VERIFY(item("comupdateButton")->isEnabled());
    QQuickItem *bar = item("serialBar");
    QCOMPARE(bar->findChild<QQuickItem *>(QStringLiteral("fill"))->width(), bar->width());
    QCOMPARE(serialLine(), QStringLiteral("传输成功完成！"));
    QCOMPARE(item("onlineMessageLine")->property("text").toString(), QString());
    savePicture(QStringLiteral("firmware-serial-done-zh"));
    setLanguage("en");
    QCOMPARE(serialLine(), QStringLiteral("Transfer complete successfully!"));
    savePicture(QStringLiteral("firmware-serial-done-en"));
    setLanguage("zh_CN");
    QCOMPARE(serialLine(), QStringLiteral("传输成功完成！"));
}

// In English this time; the text on show turns Chinese at once, and a page
// built again shows it in the language of the moment.
void TestFirmwarePageSerial::failureShowsItsReason()
{
    setLanguage("en");
    QVERIFY(startSim({QStringLiteral("--garbage"), QStringLiteral("0")}));
    startFromThePage();
    QTRY_COMPARE_WITH_TIMEOUT(serialLine(), QStringLiteral("Transfer Abort: Unexpected response: 0x3f"), 10000);
    savePicture(QStringLiteral("firmware-serial-abort-en"));
    setLanguage("zh_CN");
    QCOMPARE(serialLine(), QStringLiteral("传输中止: 意外应答: 0x3f"));
    savePicture(QStringLiteral("firmware-serial-abort-zh"));
    QTest::qWait(200);
    QVERIFY(!item("comupdateButton")->isEnabled());
    click("pageButton1");
    QTRY_VERIFY(!item("comupdateButton"));
    setLanguage("en");
    click("pageButton6");
    QTRY_VERIFY(item("comupdateButton"));
    QCOMPARE(serialLine(), QStringLiteral("Transfer Abort: Unexpected response: 0x3f"));
    setLanguage("zh_CN");
    click("comResetButton");
    QTRY_VERIFY(item("comupdateButton")->isEnabled());
}

namespace {

// Visible texts of `item` and below with Chinese outside the
// pseudo-translation's marks.
QStringList untranslated(QQuickItem *item)
{
    QStringList found;
    if (!item->isVisible())
        return found;
    const QVariant text = item->property("text");
    if (item->metaObject()->indexOfProperty("elide") >= 0 && text.typeId() == QMetaType::QString) {
        QString rest = text.toString();
        rest.remove(QRegularExpression(QStringLiteral("⟦[^⟧]*⟧")));
        if (rest.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
            found.append(text.toString());
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        found += untranslated(child);
    return found;
}

} // namespace

// A third language, as a .qm file alone: the reason on show and every
// other text of the page come in it, none left in Chinese.
void TestFirmwarePageSerial::pseudoTranslationLeavesNoChinese()
{
    QCOMPARE(serialLine(), QStringLiteral("传输中止: 意外应答: 0x3f"));
    setLanguage("xx");
    QCOMPARE(serialLine(), QStringLiteral("⟦Transfer Abort: ⟦Unexpected response: 0x3f⟧⟧"));
    QCOMPARE(untranslated(item("podControlDrawer")), QStringList());
    savePicture(QStringLiteral("firmware-serial-abort-xx"));
    setLanguage("zh_CN");
    QCOMPARE(serialLine(), QStringLiteral("传输中止: 意外应答: 0x3f"));
    QVERIFY(!untranslated(item("podControlDrawer")).isEmpty());
}

// The file chooser opened and closed and the page left and rebuilt, 100
// times: no thread, descriptor or memory stays behind.
void TestFirmwarePageSerial::chooserAndPageLeaveNothingBehind()
{
    const auto cycle = [this] {
        click("pageButton1");
        QTRY_VERIFY(!item("openButton"));
        click("pageButton6");
        QTRY_VERIFY(item("openButton"));
        click("openButton");
        QQuickItem *list = QuickItems::find(m_view->contentItem(), QStringLiteral("chooserList"));
        QTRY_VERIFY(list && list->property("item").value<QObject *>());
        QTest::qWait(20); // the folder is read
        QQuickItem *cancel = QuickItems::find(m_view->contentItem(), QStringLiteral("chooserCancel"));
        QVERIFY(cancel);
        QVERIFY(QuickItems::click(m_view.get(), cancel));
        QTRY_VERIFY(!list->property("item").value<QObject *>());
    };
    for (int i = 0; i < 10; ++i)
        cycle();
    const ProcessUsage before = ProcessUsage::now();
    for (int i = 0; i < 100; ++i)
        cycle();
    QTest::qWait(200);
    const ProcessUsage after = ProcessUsage::now();
    const QByteArray figures = ProcessUsage::change(before, after);
    qInfo("100 cycles: %s", figures.constData());
    QVERIFY2(ProcessUsage::flat(before, after, 8 * 1024), figures.constData());
}

QTEST_MAIN(TestFirmwarePageSerial)
#include "tst_firmwarepageserial.moc"
