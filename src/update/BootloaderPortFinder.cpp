/*
 * Lists the serial ports and picks the first whose USB identifiers match the bootloader's.
 * available() turns the system's records into plain descriptions and choose() works on those
 * alone, so a choice can be made from a list built by hand. An empty result means that no port
 * matched.
 */
#include "BootloaderPortFinder.h"

#include "UpdateLog.h"

#include <QSerialPortInfo>

using UpdateLog::stamp;

namespace BootloaderPortFinder {

QString choose(const QList<PortDescription> &ports)
{
    for (const PortDescription &port : ports) {
        if (port.name.toUpper() == QLatin1String("COM1"))
            continue;
        // The flags come first because a port without USB identifiers has no meaningful vendor or
        // product number to compare.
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

QList<PortDescription> available()
{
    QList<PortDescription> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        ports.append(PortDescription{info.portName(), info.hasVendorIdentifier(), info.vendorIdentifier(),
                                     info.hasProductIdentifier(), info.productIdentifier()});
    }
    return ports;
}

} // namespace BootloaderPortFinder
