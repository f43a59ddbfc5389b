#!/usr/bin/env python3
"""A stand-in for the pod's serial bootloader in front of lrzsz's rb.

Plays the bootloader's text handshake on a serial device (any bytes: the
restart command; then "NEWBOOT"; the handshake answer; then "put"), runs
`rb` with the device as its terminal to receive the YMODEM batch into
--dir, and after a clean receive writes the bootloader's success line.
Prints "rbboot ready on DEVICE" when listening and "rb exit N" when rb ends.
"""
import argparse
import os
import select
import subprocess
import sys
import termios
import tty

SUCCESS = b"Korvel_thread->Update success!\r\n"


def read_until(fd, needle, limit=4096):
    seen = b""
    while needle not in seen:
        ready, _, _ = select.select([fd], [], [], 60)
        if not ready:
            sys.exit("rbboot: nothing from the program")
        chunk = os.read(fd, 256)
        if not chunk:
            sys.exit("rbboot: the device closed")
        seen = (seen + chunk)[-limit:]
    return seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--serial", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--answer", default="")
    parser.add_argument("--no-success", action="store_true", help="do not write the success line")
    args = parser.parse_args()

    fd = os.open(args.serial, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = termios.B115200
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    print("rbboot ready on " + args.serial, flush=True)

    os.read(fd, 64)  # the restart command
    os.write(fd, b"NEWBOOT\r\n")
    read_until(fd, args.answer.encode() if args.answer else b"")
    os.write(fd, b"ready\r\n")
    read_until(fd, b"put\n")
    print("rbboot: rb starts", flush=True)
    rb = subprocess.run(["rb", "-y"], stdin=fd, stdout=fd, cwd=args.dir)
    print("rb exit %d" % rb.returncode, flush=True)
    if rb.returncode == 0 and not args.no_success:
        os.write(fd, SUCCESS)
    termios.tcdrain(fd)
    os.close(fd)


if __name__ == "__main__":
    main()
