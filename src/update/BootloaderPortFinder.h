#pragma once

#include <QList>
#include <QString>

// Finds the pod's online bootloader among the serial ports: the first port
// in the system's order with USB vendor 0x0483 and product 0x56CE, never
// one named "COM1". The choice is a pure function over port descriptions.
// Threading: free functions; available() reads the system on the calling thread.
namespace BootloaderPortFinder {

constexpr quint16 VendorId = 0x0483;
constexpr quint16 ProductId = 0x56CE;

struct PortDescription {
    QString name;
    bool hasVendor = false;
    quint16 vendor = 0;
    bool hasProduct = false;
    quint16 product = 0;
};

// The bootloader's port name, or empty (both logged).
QString choose(const QList<PortDescription> &ports);
// The system's serial ports, in its order: on Linux read from sysfs (each
// tty with a device, the USB ids of the nearest USB device above it), so
// the same reading serves a tree a test lays out.
QList<PortDescription> available();
// The serial ports of the sysfs tree at `root` ("/sys" for the system's),
// by name; every tty that has a device.
QList<PortDescription> fromSysfs(const QString &root);

} // namespace BootloaderPortFinder
