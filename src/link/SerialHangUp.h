#pragma once

class QSerialPort;

// Whether an open serial port whose read just failed has lost its device.
// Qt reports ReadError in a tight loop after a hang-up while the port stays
// open; a read error with nothing buffered and a descriptor that poll()
// flags hung up, in error or still readable means the other end is gone.
// Threading: call on the port's thread.
namespace SerialHangUp {

bool isHungUp(const QSerialPort &port);

} // namespace SerialHangUp
