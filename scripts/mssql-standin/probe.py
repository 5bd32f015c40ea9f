#!/usr/bin/python3
"""Exit 0 when a TDS server on HOST:PORT answers a pre-login: probe.py PORT [TIMEOUT [HOST]]

HOST is 127.0.0.1 unless given."""
import socket
import struct
import sys


def main():
    port = int(sys.argv[1])
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    host = sys.argv[3] if len(sys.argv) > 3 else '127.0.0.1'
    # VERSION and ENCRYPTION (off), as a client sends them.
    payload = struct.pack('>BHHBHHB', 0, 11, 6, 1, 17, 1, 0xFF) + bytes(6) + b'\x00'
    try:
        with socket.create_connection((host, port), timeout=timeout) as s:
            s.sendall(struct.pack('>BBHHBB', 18, 1, len(payload) + 8, 0, 1, 0) + payload)
            header = s.recv(8)
    except OSError:
        return 1
    return 0 if len(header) == 8 and header[0] == 4 else 1


if __name__ == '__main__':
    sys.exit(main())
