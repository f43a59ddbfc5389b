/*
 * Checks which port is picked as the bootloader's, first on port descriptions written by hand,
 * then on descriptions that fromSysfs reads from a directory tree built for the test. Both ways
 * end in choose, which must give the name of a port with vendor 0x0483 and product 0x56CE, or an
 * empty string. QtTest runs each test once per row of the _data function that shares its name. The
 * hand-written rows cover the rule itself, so a failure in the tree test alone points at the
 * reading.
 */
#include "BootloaderPortFinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using BootloaderPortFinder::PortDescription;

// Lets a list of ports travel through the test table, which stores its cells by metatype.
Q_DECLARE_METATYPE(QList<PortDescription>)

// Which serial port the online update takes, from the ports' descriptions.
class TestBootloaderPortFinder : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void available_data();
    void available();
};

namespace {

// Both ids are flagged as present; plain() below is a port that reports neither.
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
    // COM1 carries the right ids and comes first, yet it must be passed over.
    QTest::newRow("COM1 ignored, COM5 taken")
        << QList<PortDescription>{usb("COM1", 0x0483, 0x56CE), usb("COM5", 0x0483, 0x56CE)} << QStringLiteral("COM5");
    QTest::newRow("com1 in lower case ignored") << QList<PortDescription>{usb("com1", 0x0483, 0x56CE)} << QString();
    // The order of the list decides, not the port number: COM7 stands before COM3.
    QTest::newRow("first of two") << QList<PortDescription>{usb("COM7", 0x0483, 0x56CE), usb("COM3", 0x0483, 0x56CE)}
                                  << QStringLiteral("COM7");
    // The product number is right but its flag is false, so it must not count; the next row does
    // the same for the vendor.
    QTest::newRow("vendor only") << QList<PortDescription>{PortDescription{"COM4", true, 0x0483, false, 0x56CE}} << QString();
    QTest::newRow("product only") << QList<PortDescription>{PortDescription{"COM4", false, 0x0483, true, 0x56CE}} << QString();
    QTest::newRow("other product") << QList<PortDescription>{usb("COM4", 0x0483, 0x5740)} << QString();
}

void TestBootloaderPortFinder::choose()
{
    QFETCH(QList<PortDescription>, ports);
    QTEST(BootloaderPortFinder::choose(ports), "chosen");
}

// A sysfs tree laid out here: ttyACM0 under a USB device with the ids of
// the row, ttyUSB0 under another USB device, ttyS0 on the platform bus and
// tty1 without a device. What the system's own reading makes of it.
void TestBootloaderPortFinder::available_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the bootloader") << QByteArray("0483\n") << QByteArray("56ce\n") << QStringLiteral("ttyACM0");
    // Besides the case, these files have no line end, so the reading must cope with and without
    // one.
    QTest::newRow("upper-case hex") << QByteArray("0483") << QByteArray("56CE") << QStringLiteral("ttyACM0");
    QTest::newRow("vendor and product swapped") << QByteArray("56ce\n") << QByteArray("0483\n") << QString();
    QTest::newRow("another product") << QByteArray("0483\n") << QByteArray("5740\n") << QString();
}

void TestBootloaderPortFinder::available()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, product);
    QTemporaryDir root;
    QDir dir(root.path());
    const auto write = [&](const QString &path, const QByteArray &text) {
        QFile file(dir.filePath(path));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    // Both ends are full paths, so a link resolves wherever in the tree it lies.
    const auto link = [&](const QString &target, const QString &path) {
        return QFile::link(dir.filePath(target), dir.filePath(path));
    };
    QVERIFY(dir.mkpath("devices/usb1/1-1/1-1:1.0/tty/ttyACM0") && dir.mkpath("devices/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0")
            && dir.mkpath("devices/platform/serial8250/tty/ttyS0") && dir.mkpath("devices/virtual/tty/tty1")
            && dir.mkpath("class/tty"));
    QVERIFY(write("devices/usb1/1-1/idVendor", vendor) && write("devices/usb1/1-1/idProduct", product));
    QVERIFY(write("devices/usb1/1-2/idVendor", "0403\n") && write("devices/usb1/1-2/idProduct", "6001\n"));
    // The id files lie one level above the target of ttyACM0's device link, but two levels above
    // that of ttyUSB0 below. A reading that looked at one fixed depth would miss one of them.
    QVERIFY(link("devices/usb1/1-1/1-1:1.0/tty/ttyACM0", "class/tty/ttyACM0")
            && link("devices/usb1/1-1/1-1:1.0", "devices/usb1/1-1/1-1:1.0/tty/ttyACM0/device"));
    QVERIFY(link("devices/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0", "class/tty/ttyUSB0")
            && link("devices/usb1/1-2/1-2:1.0/ttyUSB0", "devices/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0/device"));
    QVERIFY(link("devices/platform/serial8250/tty/ttyS0", "class/tty/ttyS0")
            && link("devices/platform/serial8250", "devices/platform/serial8250/tty/ttyS0/device"));
    // This one gets no device link, which is why the list below must not contain it.
    QVERIFY(link("devices/virtual/tty/tty1", "class/tty/tty1"));

    const QList<PortDescription> ports = BootloaderPortFinder::fromSysfs(root.path());
    QStringList names;
    for (const PortDescription &port : ports)
        names << port.name;
    // The names come sorted, and the fixed indexes below rely on it: 1 is ttyS0, 2 is ttyUSB0. A
    // mismatch here leaves the test before they are used.
    QCOMPARE(names, (QStringList{"ttyACM0", "ttyS0", "ttyUSB0"}));
    QVERIFY(!ports.at(1).hasVendor && !ports.at(1).hasProduct);
    QCOMPARE(ports.at(2).vendor, quint16(0x0403));
    QCOMPARE(ports.at(2).product, quint16(0x6001));
    QFETCH(QString, chosen);
    QCOMPARE(BootloaderPortFinder::choose(ports), chosen);
}

QTEST_GUILESS_MAIN(TestBootloaderPortFinder)
#include "tst_bootloaderportfinder.moc"
