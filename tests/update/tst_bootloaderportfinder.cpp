/*
 * Checks that BootloaderPortFinder::choose returns the name of the first listed port that carries
 * both ids, 0x0483 and 0x56CE, and an empty string when none does. Each data row pairs a port list
 * with the expected name, and two small helpers build ports with and without USB ids. COM1 is
 * passed over even when its ids match.
 */
#include "BootloaderPortFinder.h"

#include <QTest>

using BootloaderPortFinder::PortDescription;

// Lets the port list travel through Qt's meta-type system as a test data column.
Q_DECLARE_METATYPE(QList<PortDescription>)

// Which serial port the online update takes, from the ports' descriptions.
class TestBootloaderPortFinder : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

namespace {

PortDescription usb(const QString &name, quint16 vendor, quint16 product)
{
    return PortDescription{name, true, vendor, true, product};
}

PortDescription plain(const QString &name)
{
    return PortDescription{name, false, 0, false, 0};
}

} // namespace

void TestBootloaderPortFinder::choose_data()
{
    QTest::addColumn<QList<PortDescription>>("ports");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("no ports") << QList<PortDescription>{} << QString();
    QTest::newRow("no match") << QList<PortDescription>{plain("ttyS0"), usb("ttyUSB0", 0x0403, 0x6001)} << QString();
    QTest::newRow("the bootloader") << QList<PortDescription>{plain("ttyS0"), usb("ttyACM0", 0x0483, 0x56CE)}
                                    << QStringLiteral("ttyACM0");
    // COM1 comes first with matching ids, so the search has to go on past it to reach COM5.
    QTest::newRow("COM1 ignored, COM5 taken")
        << QList<PortDescription>{usb("COM1", 0x0483, 0x56CE), usb("COM5", 0x0483, 0x56CE)} << QStringLiteral("COM5");
    QTest::newRow("com1 in lower case ignored") << QList<PortDescription>{usb("com1", 0x0483, 0x56CE)} << QString();
    // List order decides, not the port number.
    QTest::newRow("first of two") << QList<PortDescription>{usb("COM7", 0x0483, 0x56CE), usb("COM3", 0x0483, 0x56CE)}
                                  << QStringLiteral("COM7");
    // Both numbers match here and in the next row; the false flag beside one of them must be
    // enough to reject the port.
    QTest::newRow("vendor only") << QList<PortDescription>{PortDescription{"COM4", true, 0x0483, false, 0x56CE}} << QString();
    QTest::newRow("product only") << QList<PortDescription>{PortDescription{"COM4", false, 0x0483, true, 0x56CE}} << QString();
    QTest::newRow("other product") << QList<PortDescription>{usb("COM4", 0x0483, 0x5740)} << QString();
}

void TestBootloaderPortFinder::choose()
{
    QFETCH(QList<PortDescription>, ports);
    QTEST(BootloaderPortFinder::choose(ports), "chosen");
}

QTEST_GUILESS_MAIN(TestBootloaderPortFinder)
#include "tst_bootloaderportfinder.moc"
