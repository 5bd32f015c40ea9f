#!/usr/bin/python3
"""A SQL Server Browser for the stand-in: tells clients the TCP port of a named instance.

browser.py --host ADDRESS --instance NAME=PORT [--instance NAME=PORT ...] [--server-name NAME]
browser.py --host ADDRESS --ask NAME     asks a Browser on ADDRESS for instance NAME as a client
                                         does: prints its TCP port, exit 1 without an answer

A client that is given "host\\INSTANCE" (FreeTDS among them) sends one UDP datagram to port 1434 of
the host, CLNT_UCAST_INST (0x04, the instance name, a NUL), and connects to the TCP port that the
answer names. The answer is SVR_RESP: 0x05, the length of what follows (2 bytes, little endian), and
"ServerName;...;InstanceName;...;IsClustered;No;Version;...;tcp;PORT;;". As SQL Server Browser
does, an instance this host does not have gets no answer at all (the client gives up after its own
wait), instance names are compared without regard to case, and CLNT_BCAST_EX / CLNT_UCAST_EX (0x02,
0x03) are answered with every instance served. Anything else is ignored.

Port 1434 is fixed by the protocol: a test keeps apart from other runs by binding this responder
(and the stand-in it points to) on a loopback address of its own (all of 127.0.0.0/8 is local).
"""
import argparse
import logging
import signal
import socket
import sys

BROWSER_PORT = 1434
CLNT_BCAST_EX = 0x02
CLNT_UCAST_EX = 0x03
CLNT_UCAST_INST = 0x04
SVR_RESP = 0x05
# The answer to CLNT_UCAST_INST may not be longer (the protocol's limit).
MAX_INST_RESPONSE = 1024

log = logging.getLogger('mssql-browser')


def instance_record(server_name, instance, port):
    return 'ServerName;%s;InstanceName;%s;IsClustered;No;Version;16.0.1000.6;tcp;%d;;' % (server_name, instance, port)


def response(data):
    payload = data.encode('ascii')
    return bytes([SVR_RESP]) + len(payload).to_bytes(2, 'little') + payload


def answer(request, server_name, instances):
    """The datagram that answers REQUEST, or None when there is nothing to say."""
    if not request:
        return None
    kind = request[0]
    if kind in (CLNT_BCAST_EX, CLNT_UCAST_EX):
        return response(''.join(instance_record(server_name, name, port) for name, port in instances.items()))
    if kind != CLNT_UCAST_INST:
        return None
    asked = request[1:].split(b'\0', 1)[0].decode('ascii', 'replace')
    for name, port in instances.items():
        if name.lower() == asked.lower():
            data = response(instance_record(server_name, name, port))
            return data if len(data) - 3 <= MAX_INST_RESPONSE else None
    return None


def parse_instance(text):
    name, sep, port = text.partition('=')
    if not sep or not name or not port.isdigit() or not 0 < int(port) < 65536:
        raise argparse.ArgumentTypeError('expected NAME=PORT, got %r' % text)
    return name, int(port)


def ask(host, instance, timeout=1.0):
    """The TCP port that a Browser on HOST gives for INSTANCE, or None without an answer."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.settimeout(timeout)
        sock.sendto(bytes([CLNT_UCAST_INST]) + instance.encode('ascii') + b'\0', (host, BROWSER_PORT))
        try:
            data = sock.recv(65535)
        except OSError:
            return None
    fields = data[3:].decode('ascii', 'replace').split(';')
    if data[:1] != bytes([SVR_RESP]) or 'tcp' not in fields[:-1]:
        return None
    port = fields[fields.index('tcp') + 1]
    return int(port) if port.isdigit() else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--host', default='127.0.0.1', help='address to listen on (UDP port 1434)')
    parser.add_argument('--instance', type=parse_instance, action='append',
                        help='an instance served: NAME=TCP_PORT (repeatable)')
    parser.add_argument('--server-name', default=socket.gethostname().split('.')[0].upper())
    parser.add_argument('--ask', metavar='NAME', help='ask a Browser on --host for instance NAME, print its port')
    args = parser.parse_args()
    if args.ask:
        port = ask(args.host, args.ask)
        if port is None:
            return 1
        print(port)
        return 0
    if not args.instance:
        parser.error('at least one --instance NAME=PORT to serve')
    logging.basicConfig(level=logging.INFO, format='%(asctime)s browser %(levelname)s %(message)s')
    instances = dict(args.instance)

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.bind((args.host, BROWSER_PORT))
    except OSError as e:
        log.error('cannot listen on %s:%d/udp: %s', args.host, BROWSER_PORT, e)
        return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    log.info('listening on %s:%d/udp for %s', args.host, BROWSER_PORT,
             ', '.join('%s (tcp %d)' % item for item in instances.items()))
    while True:
        request, client = sock.recvfrom(65535)
        data = answer(request, args.server_name, instances)
        log.info('%s asked %r: %s', '%s:%d' % client, request[:40], 'answered' if data else 'no answer')
        if data:
            sock.sendto(data, client)


if __name__ == '__main__':
    sys.exit(main())
