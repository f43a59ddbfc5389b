#!/usr/bin/env python3
"""Prints a loopback port that can be bound now: the wanted one if it is
free, else one the system picks.

    scripts/free_port.py tcp 2000
    scripts/free_port.py udp 5600
"""
import socket
import sys


def bindable(kind, port):
    sock = socket.socket(socket.AF_INET, kind)
    try:
        if kind == socket.SOCK_STREAM:
            # A port in TIME_WAIT is free for a new listener.
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port))
        return sock.getsockname()[1]
    except OSError:
        return None
    finally:
        sock.close()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("tcp", "udp"):
        sys.exit("usage: free_port.py tcp|udp PORT")
    kind = socket.SOCK_STREAM if sys.argv[1] == "tcp" else socket.SOCK_DGRAM
    port = bindable(kind, int(sys.argv[2])) or bindable(kind, 0)
    if not port:
        sys.exit("no free %s port on 127.0.0.1" % sys.argv[1])
    print(port)


if __name__ == "__main__":
    main()
