#pragma once

#include <QString>

class QSerialPort;

// Whether an open serial port whose read just failed has lost its device.
// Qt reports ReadError in a tight loop after a hang-up while the port stays
// open; a read error with nothing buffered and a descriptor that poll()
// flags hung up, in error or still readable means the other end is gone.
// Threading: call on the port's thread.
namespace SerialHangUp {

bool isHungUp(const QSerialPort &port);
// What the system says of the hang-up, for the operator's message: the
// error of a read on the port, or, where the read just ends (a Linux tty
// that has hung up), the system's name of a hang-up ("Hangup"). It reads
// once; call it only on a port that is about to be closed.
QString systemText(const QSerialPort &port);

} // namespace SerialHangUp
