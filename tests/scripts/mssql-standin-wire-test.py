#!/usr/bin/python3
"""The SQL Server stand-in's answers on the wire, where a lenient client such as FreeTDS would hide
how they differ from SQL Server's: how a reply cut by an attention ends and how the attention is
acknowledged, the command each DONE token names with its row count, a varchar parameter's text, and
a request the client gave up while sending it. A TDS 7.4 client of its own, independent of the
stand-in's code, against the stand-in that ctest starts (fixture "mssql"), at 127.0.0.1 on
$CARVONTEL_MSSQL_PORT; the PostgreSQL test server under it on $CARVONTEL_PG_PORT."""

import datetime
import os
import socket
import struct
import sys
import time
import unittest

import psycopg2

MSSQL_PORT = int(os.environ.get('CARVONTEL_MSSQL_PORT', '21433'))
PG_PORT = int(os.environ.get('CARVONTEL_PG_PORT', '24329'))
PASSWORD = os.environ.get('CARVONTEL_MSSQL_PASSWORD', 'Carvontel#2026')

BATCH, RPC, REPLY, ATTENTION, LOGIN7, PRELOGIN = 1, 3, 4, 6, 16, 18
EOM, IGNORE = 0x01, 0x02
DONE, DONEPROC, DONEINPROC = 0xFD, 0xFE, 0xFF
DONE_MORE, DONE_ERROR, DONE_INXACT, DONE_COUNT, DONE_ATTN = 0x01, 0x02, 0x04, 0x10, 0x20
SELECT, INSERT, DELETE, UPDATE, MERGE, EXECUTE = 0xC1, 0xC3, 0xC4, 0xC5, 0x117, 0xE0
BEGIN_TRAN, END_TRAN, SET_ON, SET_OFF, CREATE_TABLE, DROP_TABLE = 0xD4, 0xD5, 0xB9, 0xBA, 0xC6, 0xC7

# What SQL Server sends to acknowledge an attention: a message holding this DONE alone (status
# DONE_ATTN, command 253, no count).
ATTENTION_ACK = bytes.fromhex('fd2000fd000000000000000000')
# A rows' column of collation SQL_Latin1_General_CP1_CI_AS.
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])


def date_time_text(kind, size, raw):
    """A date-time value of a row as SQL Server shows it: smalldatetime to the minute, datetime to
    the millisecond, datetime2 with the digits of its scale, date alone."""
    if kind == 0x6F and size == 4:
        days, minutes = struct.unpack('<HH', raw)
        value = datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days, minutes=minutes)
        return value.strftime('%Y-%m-%d %H:%M')
    if kind == 0x6F:
        days, ticks = struct.unpack('<iI', raw)
        value = datetime.datetime(1900, 1, 1) + datetime.timedelta(days=days, milliseconds=(ticks * 10 + 1) // 3)
        return value.isoformat(' ', 'milliseconds')
    day = datetime.date.fromordinal(int.from_bytes(raw[-3:], 'little') + 1)
    if kind == 0x28:
        return day.isoformat()
    units = int.from_bytes(raw[:-3], 'little')
    seconds, fraction = divmod(units, 10 ** size)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    return '%s %02d:%02d:%02d%s' % (day.isoformat(), hours, minutes, seconds,
                                    '.%0*d' % (size, fraction) if size else '')


def utf16(text):
    return text.encode('utf-16-le')


class Done:
    def __init__(self, token, status, curcmd, count):
        self.token, self.status, self.curcmd, self.count = token, status, curcmd, count

    def __repr__(self):
        return 'Done(%#x, status %#x, cmd %#x, count %d)' % (self.token, self.status, self.curcmd, self.count)


class Tokens:
    """The tokens of one reply message, as far as these tests need them: DONE tokens, rows (their
    values), error numbers."""

    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.dones = []
        self.rows = []
        self.errors = []
        self.texts = []
        self.columns = []
        self.order = []
        while self.pos < len(data):
            self.token()

    def take(self, n):
        if self.pos + n > len(self.data):
            raise AssertionError('the reply ends inside a token')
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('<H', self.take(2))[0]

    def token(self):
        kind = self.u8()
        self.order.append(kind)
        if kind in (DONE, DONEPROC, DONEINPROC):
            status, curcmd, count = struct.unpack('<HHQ', self.take(12))
            self.dones.append(Done(kind, status, curcmd, count))
        elif kind in (0xAA, 0xAB):  # ERROR, INFO
            body = self.take(self.u16())
            if kind == 0xAA:
                self.errors.append(struct.unpack('<i', body[:4])[0])
                length = struct.unpack('<H', body[6:8])[0]
                self.texts.append(body[8:8 + 2 * length].decode('utf-16-le'))
        elif kind in (0xE3, 0xAD):  # ENVCHANGE, LOGINACK
            self.take(self.u16())
        elif kind == 0x79:  # RETURNSTATUS
            self.take(4)
        elif kind == 0x81:  # COLMETADATA
            self.columns = [self.column() for _ in range(self.u16())]
        elif kind == 0xD1:  # ROW
            self.rows.append([self.value(c) for c in self.columns])
        else:
            raise AssertionError('unexpected token %#x at %d' % (kind, self.pos - 1))

    def column(self):
        self.take(6)  # user type, flags
        kind = self.u8()
        if kind in (0x26, 0x68, 0x6F, 0x2A):  # INTN, BITN, DATETIMN (its size), DATETIME2N (its scale)
            info = (kind, self.u8())
        elif kind == 0x28:  # DATEN
            info = (kind, 3)
        elif kind in (0xE7, 0xA7, 0xEF, 0xAF):  # NVARCHAR, BIGVARCHAR, NCHAR, BIGCHAR
            info = (kind, self.u16())
            self.take(5)
        else:
            raise AssertionError('unexpected column type %#x' % kind)
        self.take(self.u8() * 2)  # name
        return info

    def value(self, column):
        kind, size = column
        if kind in (0x26, 0x68):
            n = self.u8()
            return int.from_bytes(self.take(n), 'little', signed=True) if n else None
        if kind in (0x6F, 0x2A, 0x28):
            raw = self.take(self.u8())
            return date_time_text(kind, size, raw) if raw else None
        codec = 'utf-16-le' if kind in (0xE7, 0xEF) else 'cp1252'
        if size != 0xFFFF:
            n = self.u16()
            return None if n == 0xFFFF else self.take(n).decode(codec)
        total = struct.unpack('<Q', self.take(8))[0]
        if total == 0xFFFFFFFFFFFFFFFF:
            return None
        parts = []
        while True:
            n = struct.unpack('<I', self.take(4))[0]
            if n == 0:
                return b''.join(parts).decode(codec)
            parts.append(self.take(n))


class Client:
    """One TDS 7.4 connection, logged in."""

    def __init__(self, receive_buffer=None):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:
            # Set before connecting, so that the window offered stays that small: what the server
            # can have sent before it reads an attention is bounded.
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(120)
        self.sock.connect(('127.0.0.1', MSSQL_PORT))
        self.pending = b''
        prelogin = bytes([0, 0, 11, 0, 6, 1, 0, 17, 0, 1, 0xFF]) + bytes([15, 0, 0, 0, 0, 0]) + bytes([2])
        self.send(PRELOGIN, prelogin)
        self.message()
        self.send(LOGIN7, self.login7())
        reply = Tokens(self.message())
        if reply.errors:
            raise AssertionError('login refused: %s' % reply.errors)

    def close(self):
        self.sock.close()

    @staticmethod
    def login7():
        def scramble(text):
            return bytes((((b << 4) & 0xF0) | (b >> 4)) ^ 0xA5 for b in utf16(text))
        fields = [utf16('wire-test'), utf16('sa'), scramble(PASSWORD), utf16('mssql-standin-wire-test'),
                  utf16('127.0.0.1'), b'', utf16('python'), b'', utf16('dbo')]
        offset = 94
        table = b''
        data = b''
        for field in fields:
            table += struct.pack('<HH', offset + len(data), len(field) // 2)
            data += field
        table += b'\x00' * 6 + struct.pack('<HH', offset + len(data), 0) * 3 + struct.pack('<I', 0)
        head = struct.pack('<IIIIII', 94 + len(data), 0x74000004, 4096, 7, os.getpid(), 0)
        head += bytes([0xE0, 0x03, 0x00, 0x00]) + struct.pack('<iI', 0, 0x0409)
        return head + table + data

    def send(self, kind, payload, status=EOM):
        self.sock.sendall(struct.pack('>BBHHBB', kind, status, len(payload) + 8, 0, 1, 0) + payload)

    def packet(self):
        """(status, payload) of the next packet of the server's."""
        while len(self.pending) < 8 or len(self.pending) < struct.unpack('>H', self.pending[2:4])[0]:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise AssertionError('the server closed the connection')
            self.pending += chunk
        length = struct.unpack('>H', self.pending[2:4])[0]
        kind, status = self.pending[0], self.pending[1]
        payload = self.pending[8:length]
        self.pending = self.pending[length:]
        if kind != REPLY:
            raise AssertionError('a packet of type %d from the server' % kind)
        return status, payload

    def message(self, start=b''):
        """The rest of a reply message: its packets up to the one marked EOM."""
        parts = [start]
        while True:
            status, payload = self.packet()
            parts.append(payload)
            if status & EOM:
                return b''.join(parts)

    @staticmethod
    def all_headers():
        return struct.pack('<IIHQI', 22, 18, 2, 0, 1)

    def batch(self, text, status=EOM):
        self.send(BATCH, self.all_headers() + utf16(text), status)

    @staticmethod
    def nvarchar(name, value):
        """An RPC parameter of type nvarchar(4000)."""
        data = utf16(value)
        return (bytes([len(name)]) + utf16(name) + b'\x00' + b'\xe7' + struct.pack('<H', 8000) + COLLATION
                + struct.pack('<H', len(data)) + data)

    @staticmethod
    def datetime2(name, days, ticks):
        """An RPC parameter of type datetime2(7): `days` since 0001-01-01, `ticks` of 100 ns since
        midnight, sent as they are (3 and 5 bytes)."""
        return (bytes([len(name)]) + utf16(name) + b'\x00' + b'\x2a\x07' + b'\x08'
                + ticks.to_bytes(5, 'little') + days.to_bytes(3, 'little'))

    def executesql(self, statement, declaration, *values):
        """sp_executesql with nvarchar values (or parameters already encoded, as bytes): the
        declaration says their types."""
        params = self.nvarchar('', statement) + self.nvarchar('', declaration)
        for i, value in enumerate(values):
            params += value if isinstance(value, bytes) else self.nvarchar('@P%d' % (i + 1), value)
        self.send(RPC, self.all_headers() + struct.pack('<HHH', 0xFFFF, 10, 0) + params)

    def call(self, procedure, *values):
        """A procedure by its name, with nvarchar values."""
        params = b''.join(self.nvarchar('', value) for value in values)
        self.send(RPC, self.all_headers() + struct.pack('<H', len(procedure)) + utf16(procedure)
                  + struct.pack('<H', 0) + params)

    def run(self, text):
        self.batch(text)
        reply = Tokens(self.message())
        if reply.errors:
            raise AssertionError('%s: errors %s' % (text, reply.errors))
        return reply


def days_since_0001(year, month, day):
    return datetime.date(year, month, day).toordinal() - 1


def unique(prefix):
    return '%s_%d_%d' % (prefix, os.getpid(), int(time.monotonic() * 1000000))


class WireTest(unittest.TestCase):
    def setUp(self):
        self.client = Client()
        self.addCleanup(self.client.close)

    def assertEndsAsInterrupted(self, message, token, curcmd):
        """A reply cut by an attention ends with a DONE (DONEPROC for a procedure call) that says
        error, without DONE_MORE, and names the statement cut; no acknowledgment inside it."""
        reply = Tokens(message)
        self.assertEqual(reply.order[-1], token, reply.dones)
        last = reply.dones[-1]
        self.assertEqual((last.status, last.curcmd), (DONE_ERROR, curcmd), reply.dones)
        self.assertFalse([d for d in reply.dones if d.status & DONE_ATTN], reply.dones)
        self.assertFalse([d for d in reply.dones[:-1] if not d.status & DONE_MORE], reply.dones)
        return reply

    def assertWorks(self, client=None):
        self.assertEqual((client or self.client).run('SELECT 42 AS n').rows, [[42]])

    def test_an_attention_while_nothing_runs_is_acknowledged_alone(self):
        self.client.send(ATTENTION, b'')
        self.assertEqual(self.client.message(), ATTENTION_ACK)
        self.assertWorks()

    def test_an_attention_cuts_a_long_result_which_ends_before_the_acknowledgment(self):
        # 100000 rows of some 220 bytes: more than the server can have sent into the client's
        # small window and its own send buffer (at most a few MB) when the attention comes.
        client = Client(receive_buffer=4096)
        self.addCleanup(client.close)
        client.batch("SELECT n, repeat('x', 100) AS v FROM generate_series(1, 100000) AS g(n)")
        status, first = client.packet()
        self.assertFalse(status & EOM)
        client.send(ATTENTION, b'')
        reply = self.assertEndsAsInterrupted(client.message(first), DONE, SELECT)
        self.assertGreater(len(reply.rows), 0)
        self.assertLess(len(reply.rows), 100000)
        self.assertEqual(client.message(), ATTENTION_ACK)
        self.assertWorks(client)

    def cancel_while_running(self, send):
        """Sends a request that sleeps on PostgreSQL, waits until it runs there, sends an attention
        and returns the reply message."""
        marker = unique('wire_sleep')
        # Each statement a transaction of its own, so that each reads pg_stat_activity anew.
        pg = psycopg2.connect(host='127.0.0.1', port=PG_PORT, dbname='carvontel_test', user='postgres')
        self.addCleanup(pg.close)
        pg.autocommit = True
        cur = pg.cursor()

        def running():
            cur.execute("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE %s "
                        "AND pid <> pg_backend_pid()", ('%' + marker + '%',))
            return cur.fetchone()[0]
        send("SELECT pg_sleep(120) AS %s" % marker)
        while not running():
            time.sleep(0.02)
        self.client.send(ATTENTION, b'')
        message = self.client.message()
        self.assertEqual(self.client.message(), ATTENTION_ACK)
        self.assertEqual(running(), 0)
        return message

    def test_an_attention_stops_a_running_batch(self):
        message = self.cancel_while_running(self.client.batch)
        self.assertEndsAsInterrupted(message, DONE, SELECT)
        self.assertWorks()

    def test_an_attention_stops_a_running_procedure_call(self):
        message = self.cancel_while_running(lambda sql: self.client.executesql(sql, ''))
        self.assertEndsAsInterrupted(message, DONEPROC, EXECUTE)
        self.assertWorks()

    def test_done_tokens_name_their_statements_with_their_counts(self):
        t = unique('wire_done')
        reply = self.client.run(
            "CREATE TABLE {t} (id int NOT NULL PRIMARY KEY, v nvarchar(10) NULL); "
            "INSERT INTO {t} (id, v) VALUES (1, N'a'), (2, N'b'); "
            "UPDATE {t} SET v = N'c' WHERE id = 1; "
            "DELETE FROM {t} WHERE id = 2; "
            "MERGE INTO {t} AS d USING (SELECT 1 AS id) AS s ON d.id = s.id WHEN MATCHED THEN UPDATE SET v = N'd'; "
            "SELECT id FROM {t}; "
            "BEGIN TRAN; INSERT INTO {t} (id) VALUES (3); COMMIT TRAN; "
            "SET NOCOUNT ON; INSERT INTO {t} (id) VALUES (4); SELECT id FROM {t} WHERE id = 4; SET NOCOUNT OFF; "
            "DROP TABLE {t}".format(t=t))
        more, count = DONE_MORE, DONE_MORE | DONE_COUNT
        # DONE_INXACT is never set, inside a transaction neither: SQL Server does not use it.
        self.assertEqual([(d.token, d.status, d.curcmd, d.count) for d in reply.dones], [
            (DONE, more, CREATE_TABLE, 0),
            (DONE, count, INSERT, 2),
            (DONE, count, UPDATE, 1),
            (DONE, count, DELETE, 1),
            (DONE, count, MERGE, 1),
            (DONE, count, SELECT, 1),
            (DONE, more, BEGIN_TRAN, 0),
            (DONE, count, INSERT, 1),
            (DONE, more, END_TRAN, 0),
            (DONE, more, SET_ON, 0),
            (DONE, more, INSERT, 0),
            (DONE, more, SELECT, 0),
            (DONE, more, SET_OFF, 0),
            (DONE, 0, DROP_TABLE, 0),
        ])

    def test_a_procedure_calls_statements_are_named_inside_it(self):
        t = unique('wire_proc')
        self.client.run('CREATE TABLE %s (id int NOT NULL, v nvarchar(10) NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        self.client.executesql('INSERT INTO %s (id, v) VALUES (1, @P1), (2, @P1)' % t, '@P1 nvarchar(10)', 'a')
        reply = Tokens(self.client.message())
        self.assertEqual([(d.token, d.status, d.curcmd, d.count) for d in reply.dones], [
            (DONEINPROC, DONE_MORE | DONE_COUNT, INSERT, 2),
            (DONEPROC, 0, EXECUTE, 0),
        ])
        # A statement that fails names its command too.
        self.client.executesql('INSERT INTO %s (id, v) VALUES (NULL, @P1)' % t, '@P1 nvarchar(10)', 'a')
        reply = Tokens(self.client.message())
        self.assertEqual(reply.errors, [515])
        self.assertEqual([(d.token, d.status, d.curcmd) for d in reply.dones], [
            (DONEINPROC, DONE_MORE | DONE_ERROR, INSERT),
            (DONEPROC, DONE_ERROR, EXECUTE),
        ])

    def test_a_system_procedure_the_stand_in_has_not_is_refused(self):
        self.client.call('sp_describe_undeclared_parameters', 'SELECT 1')
        reply = Tokens(self.client.message())
        self.assertEqual(reply.errors, [40517])
        self.assertEqual([(d.token, d.status) for d in reply.dones], [(DONEPROC, DONE_ERROR)])
        self.assertWorks()

    def test_a_parameter_declared_varchar_holds_code_page_text(self):
        # Sent as nvarchar, converted to the declared varchar before it is used: into an nvarchar
        # column it brings "?" where code page 1252 has no character (two for a surrogate pair).
        t = unique('wire_varchar')
        self.client.run('CREATE TABLE %s (id int NOT NULL, v nvarchar(20) NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        for id_, declared in ((1, 'varchar(20)'), (2, 'nvarchar(20)')):
            self.client.executesql('INSERT INTO %s (id, v) VALUES (%d, @P1)' % (t, id_), '@P1 ' + declared,
                                   'pre\u00e7o \u4e2d\U0001F600')
            self.assertEqual(Tokens(self.client.message()).errors, [])
        self.assertEqual(self.client.run('SELECT v FROM %s ORDER BY id' % t).rows,
                         [['pre\u00e7o ???'], ['pre\u00e7o \u4e2d\U0001F600']])

    def test_a_request_the_client_gave_up_runs_not(self):
        t = unique('wire_ignored')
        self.client.run('CREATE TABLE %s (id int NOT NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        self.client.batch('INSERT INTO %s (id) VALUES (1)' % t, status=EOM | IGNORE)
        # One DONE that says error and names no command; no error message, nothing run.
        self.assertEqual(self.client.message(), bytes.fromhex('fd020000000000000000000000'))
        self.assertEqual(self.client.run('SELECT count(*) AS n FROM %s' % t).rows, [[0]])


    def test_the_old_date_time_types_refuse_values_outside_their_range(self):
        # As SQL Server does: the statement fails with the conversion's error, nothing is stored,
        # the batch and the session go on. A parameter is named by its type, a literal as varchar.
        t = unique('wire_range')
        self.client.run('CREATE TABLE %s (id int NOT NULL, d datetime NULL, s smalldatetime NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        day_0001 = 0
        day_1753 = 639905  # days from 0001-01-01 to 1753-01-01
        day_9999_12_31 = 3652058
        last_second = (23 * 3600 + 59 * 60 + 59) * 10 ** 7
        datetime_error = 'The conversion of a %s data type to a datetime data type resulted in an out-of-range value.'
        small_error = 'The conversion of a %s data type to a smalldatetime data type resulted in an out-of-range value.'
        cases = [
            ('d', "'1700-01-01'", None, 242, datetime_error % 'varchar'),
            ('d', "'9999-12-31 23:59:59.999'", None, 242, datetime_error % 'varchar'),
            ('d', None, (day_1753 - 1, 0), 242, datetime_error % 'datetime2'),
            ('d', None, (day_9999_12_31, last_second + 9990000), 242, datetime_error % 'datetime2'),
            ('d', None, (day_0001, 0), 242, datetime_error % 'datetime2'),
            ('s', "'1899-12-31 23:59'", None, 296, small_error % 'varchar'),
            ('s', "'2079-06-07'", None, 296, small_error % 'varchar'),
            ('s', None, (day_9999_12_31, 0), 296, small_error % 'datetime2'),
        ]
        for column, literal, parameter, number, text in cases:
            with self.subTest(column=column, literal=literal, parameter=parameter):
                if literal:
                    self.client.batch('INSERT INTO %s (id, %s) VALUES (1, %s); SELECT 7 AS n'
                                      % (t, column, literal))
                    reply = Tokens(self.client.message())
                    self.assertEqual(reply.rows, [[7]], 'the batch goes on')
                else:
                    self.client.executesql('INSERT INTO %s (id, %s) VALUES (1, @P1)' % (t, column),
                                           '@P1 datetime2', Client.datetime2('@P1', *parameter))
                    reply = Tokens(self.client.message())
                self.assertEqual(reply.errors, [number])
                self.assertEqual(reply.texts, [text])
                self.assertEqual(self.client.run('SELECT count(*) AS n FROM %s' % t).rows, [[0]])
        # The ends of the ranges are kept; .998 in the last second rounds down to .997.
        self.client.run("INSERT INTO %s (id, d, s) VALUES (2, '1753-01-01', '1900-01-01'), "
                        "(3, '9999-12-31 23:59:59.997', '2079-06-06 23:59')" % t)
        self.client.executesql('INSERT INTO %s (id, d) VALUES (4, @P1)' % t, '@P1 datetime2',
                               Client.datetime2('@P1', day_9999_12_31, last_second + 9980000))
        self.assertEqual(Tokens(self.client.message()).errors, [])
        self.assertEqual(self.client.run("SELECT count(*) AS n FROM %s WHERE d >= '9999-12-31 23:59:59.997'" % t).rows,
                         [[2]])

    def insert_each(self, table, column, cases):
        """Row 1, 2, ... of `table` with `column` written as each case's literal (its SQL text) or,
        where it has none, as a datetime2(7) parameter of (day, 100 ns ticks); no errors."""
        for id_, (literal, parameter) in enumerate(cases, 1):
            if literal:
                self.client.run('INSERT INTO %s (id, %s) VALUES (%d, %s)' % (table, column, id_, literal))
            else:
                self.client.executesql('INSERT INTO %s (id, %s) VALUES (%d, @P1)' % (table, column, id_),
                                       '@P1 datetime2', Client.datetime2('@P1', *parameter))
                self.assertEqual(Tokens(self.client.message()).errors, [], parameter)

    def test_a_datetime2_keeps_its_value_in_its_day(self):
        # SQL Server keeps 100 ns. The stand-in keeps the microsecond and cuts the rest off: never
        # into the next day, nor past the calendar's end (where the table would be unreadable).
        t = unique('wire_datetime2')
        self.client.run('CREATE TABLE %s (id int NOT NULL, d datetime2 NULL, v varchar(40) NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        last_tick = 24 * 3600 * 10 ** 7 - 1
        cases = [
            ("'2024-01-31 23:59:59.9999999'", None, '2024-01-31 23:59:59.999999'),
            ("N'9999-12-31T23:59:59.9999999'", None, '9999-12-31 23:59:59.999999'),
            (None, (days_since_0001(2024, 1, 31), last_tick), '2024-01-31 23:59:59.999999'),
            (None, (days_since_0001(9999, 12, 31), last_tick), '9999-12-31 23:59:59.999999'),
            ("'2024-01-31 10:11:12.1234569'", None, '2024-01-31 10:11:12.123456'),
        ]
        self.insert_each(t, 'd', [case[:2] for case in cases])
        self.assertEqual(self.client.run('SELECT d FROM %s ORDER BY id' % t).rows, [[case[2]] for case in cases])
        # January's last moment is in January, compared with a literal of 7 digits too.
        self.assertEqual(self.client.run("SELECT id FROM %s WHERE d >= '2024-01-01' AND d < '2024-02-01' "
                                         "AND d <= '2024-01-31 23:59:59.9999999' ORDER BY id" % t).rows,
                         [[1], [3], [5]])
        # Text of that form in a varchar column is text: kept as written.
        self.client.run("INSERT INTO %s (id, v) VALUES (6, '2024-01-31 23:59:59.9999999')" % t)
        self.assertEqual(self.client.run('SELECT v FROM %s WHERE id = 6' % t).rows, [['2024-01-31 23:59:59.9999999']])

    def test_a_smalldatetime_holds_the_minute_sql_server_rounds_to(self):
        # A DATETIME first (29.998 s is 29.997), then to the nearest minute: 29.998 s down, 29.999 s
        # up, into the next day at midnight. As a literal and as a parameter alike.
        t = unique('wire_smalldatetime')
        self.client.run('CREATE TABLE %s (id int NOT NULL, s smalldatetime NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        march_10 = days_since_0001(2024, 3, 10)
        ticks = lambda h, m, s, ms: ((h * 60 + m) * 60 + s) * 10 ** 7 + ms * 10 ** 4  # noqa: E731
        cases = [
            ("'2024-03-10 10:20:29.998'", None, '2024-03-10 10:20'),
            ("'2024-03-10 10:20:29.999'", None, '2024-03-10 10:21'),
            ("'2024-03-10 10:20:45'", None, '2024-03-10 10:21'),
            ("'2024-03-10 23:59:59'", None, '2024-03-11 00:00'),
            ("'2079-06-06 23:59:29.998'", None, '2079-06-06 23:59'),
            (None, (march_10, ticks(10, 20, 29, 998)), '2024-03-10 10:20'),
            (None, (march_10, ticks(10, 20, 29, 999)), '2024-03-10 10:21'),
            (None, (march_10, ticks(23, 59, 59, 0)), '2024-03-11 00:00'),
            (None, (days_since_0001(2079, 6, 6), ticks(23, 59, 29, 998)), '2079-06-06 23:59'),
        ]
        self.insert_each(t, 's', [case[:2] for case in cases])
        self.assertEqual(self.client.run('SELECT s FROM %s ORDER BY id' % t).rows, [[case[2]] for case in cases])
        # What is stored is the minute: a literal compared with it is converted to one too.
        self.assertEqual(self.client.run("SELECT id FROM %s WHERE s = '2024-03-10 10:20:29.998' ORDER BY id" % t).rows,
                         [[1], [6]])
        self.assertEqual(self.client.run("SELECT count(*) AS n FROM %s WHERE s = '2024-03-11'" % t).rows, [[2]])
        # 23:59:29.999 of the last day rounds past the end.
        small_error = 'The conversion of a %s data type to a smalldatetime data type resulted in an out-of-range value.'
        self.client.batch("INSERT INTO %s (id, s) VALUES (20, '2079-06-06 23:59:29.999')" % t)
        self.assertEqual(Tokens(self.client.message()).texts, [small_error % 'varchar'])
        self.client.executesql('INSERT INTO %s (id, s) VALUES (21, @P1)' % t, '@P1 datetime2',
                               Client.datetime2('@P1', days_since_0001(2079, 6, 6), ticks(23, 59, 29, 999)))
        self.assertEqual(Tokens(self.client.message()).texts, [small_error % 'datetime2'])
        self.assertEqual(self.client.run('SELECT count(*) AS n FROM %s' % t).rows, [[len(cases)]])

    def test_a_literal_its_date_time_type_cannot_hold_is_refused_wherever_it_stands(self):
        # SQL Server converts the literal to the type it meets, with that type's error; the
        # statement fails, nothing changes, and the session goes on.
        t = unique('wire_literal')
        self.client.run('CREATE TABLE %s (id int NOT NULL, d datetime NULL, s smalldatetime NULL, dt date NULL, '
                        'd2 datetime2 NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        self.client.run("INSERT INTO %s (id, d, s, dt, d2) VALUES (1, '2020-01-01', '2020-01-01', '2020-01-01', "
                        "'2020-01-01')" % t)
        out_of_range = 'The conversion of a %s data type to a %s data type resulted in an out-of-range value.'
        failed = 'Conversion failed when converting date and/or time from character string.'
        cases = [
            ("SELECT id FROM {t} WHERE d > '1752-01-01'", 242, out_of_range % ('varchar', 'datetime')),
            ("SELECT id FROM {t} WHERE '1752-12-31' < d", 242, out_of_range % ('varchar', 'datetime')),
            ("SELECT id FROM {t} WHERE d BETWEEN '2020-01-01' AND '9999-12-31 23:59:59.999'", 242,
             out_of_range % ('varchar', 'datetime')),
            ("SELECT id FROM {t} WHERE s <> N'1899-12-31'", 296, out_of_range % ('nvarchar', 'smalldatetime')),
            ("SELECT id FROM {t} WHERE s = '2079-06-07'", 296, out_of_range % ('varchar', 'smalldatetime')),
            ("INSERT INTO {t} (id, d) VALUES (2, '2020-02-30')", 242, out_of_range % ('varchar', 'datetime')),
            ("UPDATE {t} SET d = '2019-02-29' WHERE id = 1", 242, out_of_range % ('varchar', 'datetime')),
            ("INSERT INTO {t} (id, s) VALUES (2, '2020-02-30 10:00')", 296,
             out_of_range % ('varchar', 'smalldatetime')),
            ("INSERT INTO {t} (id, dt) VALUES (2, '2023-02-29')", 241, failed),
            ("SELECT id FROM {t} WHERE dt = '2023-02-29'", 241, failed),
            ("UPDATE {t} SET d2 = '2023-04-31 10:00' WHERE id = 1", 241, failed),
            ("SELECT CAST('2023-02-29' AS date) AS x", 241, failed),
            ("SELECT CAST('2020-01-01 24:00' AS datetime2) AS x", 241, failed),
            # datetime and smalldatetime read no more than milliseconds in text; datetime2 does.
            ("INSERT INTO {t} (id, d) VALUES (2, '2020-01-01 10:00:00.1234')", 241, failed),
            ("SELECT id FROM {t} WHERE d < '2020-01-01 10:00:00.0000'", 241, failed),
            ("INSERT INTO {t} (id, s) VALUES (2, '2020-01-01 10:00:00.1234')", 295,
             'Conversion failed when converting character string to smalldatetime data type.'),
        ]
        for sql, number, text in cases:
            with self.subTest(sql=sql):
                self.client.batch(sql.format(t=t))
                reply = Tokens(self.client.message())
                self.assertEqual((reply.errors, reply.texts, reply.rows), ([number], [text], []))
                self.assertEqual(reply.dones[-1].status & DONE_ERROR, DONE_ERROR)
                self.assertWorks()
                self.assertEqual(self.client.run('SELECT d, s, dt, d2 FROM %s' % t).rows,
                                 [['2020-01-01 00:00:00.000', '2020-01-01 00:00', '2020-01-01',
                                   '2020-01-01 00:00:00.000000']])

    def test_a_parameter_its_type_cannot_hold_is_refused_and_the_session_goes_on(self):
        # A datetime2 of a day past 9999-12-31: SQL Server refuses the call with 8023.
        t = unique('wire_invalid')
        self.client.run('CREATE TABLE %s (id int NOT NULL, d datetime2 NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        self.client.executesql('INSERT INTO %s (id, d) VALUES (1, @P1)' % t, '@P1 datetime2',
                               Client.datetime2('@P1', 0xFFFFFF, 0))
        reply = Tokens(self.client.message())
        self.assertEqual(reply.errors, [8023])
        self.assertIn('Parameter 3 ("@P1"): The supplied value is not a valid instance of data type datetime2.',
                      reply.texts[0])
        self.assertEqual([(d.token, d.status) for d in reply.dones], [(DONEPROC, DONE_ERROR)])
        self.assertWorks()
        self.assertEqual(self.client.run('SELECT count(*) AS n FROM %s' % t).rows, [[0]])


    def test_a_stored_value_sql_server_cannot_hold_fails_its_statement_and_the_session_goes_on(self):
        # Written straight on PostgreSQL, which holds years past 9999.
        t = unique('wire_year')
        self.client.run('CREATE TABLE %s (id int NOT NULL, d datetime2 NULL)' % t)
        self.addCleanup(lambda: self.client.run('DROP TABLE %s' % t))
        pg = psycopg2.connect(host='127.0.0.1', port=PG_PORT, dbname='carvontel_test', user='postgres')
        self.addCleanup(pg.close)
        with pg, pg.cursor() as cur:
            cur.execute("INSERT INTO public.%s (id, d) VALUES (1, '10000-01-01')" % t)
        self.client.batch('SELECT d FROM %s' % t)
        reply = Tokens(self.client.message())
        self.assertEqual(reply.errors, [50000])
        self.assertEqual(reply.dones[-1].status & DONE_ERROR, DONE_ERROR)
        self.assertWorks()


if __name__ == '__main__':
    sys.dont_write_bytecode = True
    unittest.main(verbosity=2)
