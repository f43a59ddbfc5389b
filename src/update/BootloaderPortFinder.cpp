/*
 * Lists serial ports with their USB ids and picks the first one that carries the wanted pair. On
 * Linux the list comes from walking the sysfs tree, elsewhere from QSerialPortInfo; both produce
 * the same descriptions, so choose() does not depend on the platform. Ports without ids stay in
 * the list and are passed over by choose().
 */
#include "BootloaderPortFinder.h"

#include "UpdateLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

using UpdateLog::stamp;

namespace BootloaderPortFinder {

QString choose(const QList<PortDescription> &ports)
{
    for (const PortDescription &port : ports) {
        // The name rules a port out before its ids are looked at, in any letter case.
        if (port.name.toUpper() == QLatin1String("COM1"))
            continue;
        if (!port.hasVendor || !port.hasProduct || port.vendor != VendorId || port.product != ProductId)
            continue;
        qCDebug(lcUpdate).noquote() << stamp() << "找到目标设备:" << port.name;
        qCDebug(lcUpdate).noquote() << stamp()
                                          << "VID: 0x" + QString::number(port.vendor, 16).toUpper()
                                                 + ", PID: 0x" + QString::number(port.product, 16).toUpper();
        return port.name;
    }
    qCDebug(lcUpdate).noquote() << stamp() << "未找到目标设备";
    return {};
}

namespace {

// A four-digit hexadecimal id file of sysfs ("0483\n").
bool readId(const QDir &dir, const QString &name, quint16 &id)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    // Sixteen bytes are ample for four digits and a newline, which trimmed() removes. Text that is
    // not hexadecimal gives false, and the caller stores that as "no id".
    id = quint16(file.read(16).trimmed().toUInt(&ok, 16));
    return ok;
}

// The ids of the nearest USB device at or above `device`, not above `root`.
void readUsbIds(const QString &device, const QString &root, PortDescription &port)
{
    QDir dir(device);
    // A tty's device is often a USB interface such as "1-2:1.0", while the id files lie one level
    // up in "1-2", hence the climb. It ends at the first directory with both files, even if
    // reading them fails, so a hub further up cannot lend its ids.
    for (int depth = 0; depth < 16 && dir.absolutePath().startsWith(root); ++depth) {
        if (dir.exists(QStringLiteral("idVendor")) && dir.exists(QStringLiteral("idProduct"))) {
            port.hasVendor = readId(dir, QStringLiteral("idVendor"), port.vendor);
            port.hasProduct = readId(dir, QStringLiteral("idProduct"), port.product);
            return;
        }
        if (!dir.cdUp())
            return;
    }
}

} // namespace

QList<PortDescription> fromSysfs(const QString &root)
{
    QList<PortDescription> ports;
    // Device links are resolved to canonical paths below, so the root must be canonical too:
    // reached through a symbolic link, it would not match as their prefix.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QDir ttys(root + QStringLiteral("/class/tty"));
    // Sorting by name decides which of several matching ports choose() takes; it compares text, so
    // "ttyACM10" comes before "ttyACM2".
    const QStringList names = ttys.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QFileInfo device(ttys.filePath(name) + QStringLiteral("/device"));
        if (!device.exists())
            continue; // a virtual terminal or pty: no device behind it
        PortDescription port{name};
        readUsbIds(device.canonicalFilePath(), canonicalRoot, port);
        ports.append(port);
    }
    return ports;
}

QList<PortDescription> available()
{
#ifdef Q_OS_LINUX
    return fromSysfs(QStringLiteral("/sys"));
#else
    QList<PortDescription> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        ports.append(PortDescription{info.portName(), info.hasVendorIdentifier(), info.vendorIdentifier(),
                                     info.hasProductIdentifier(), info.productIdentifier()});
    }
    return ports;
#endif
}

} // namespace BootloaderPortFinder
