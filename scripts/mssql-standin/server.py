#!/usr/bin/python3
"""A SQL Server stand-in for the test suite: speaks TDS 7.4 to SQL Server clients (the FreeTDS
ODBC driver) and runs what they send on the PostgreSQL test server.

    server.py --port 21433 --pg-port 24329 [--password P]

Each client connection is served by a thread of its own with a PostgreSQL connection of its own.
scripts/mssql-test-server runs it as a daemon; README (SQL Server stand-in) tells what it does and
where it only guesses at SQL Server."""

import argparse
import datetime
import itertools
import logging
import os
import queue
import re
import signal
import socket
import struct
import sys
import threading

import psycopg2
import psycopg2.extensions
import psycopg2.extras

# No bytecode files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import errors  # noqa: E402
import pgtypes  # noqa: E402
import tds  # noqa: E402
import tsql  # noqa: E402
from errors import SqlServerError  # noqa: E402

psycopg2.extras.register_uuid()

log = logging.getLogger('mssql-standin')

VERSION_TEXT = ('Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tCarvontel test stand-in on PostgreSQL '
                '\n\tDeveloper Edition (64-bit) on Linux')

PROC_NAMES = {1: 'sp_cursor', 2: 'sp_cursoropen', 3: 'sp_cursorprepare', 4: 'sp_cursorexecute',
              5: 'sp_cursorprepexec', 6: 'sp_cursorunprepare', 7: 'sp_cursorfetch', 8: 'sp_cursoroption',
              9: 'sp_cursorclose', 10: 'sp_executesql', 11: 'sp_prepare', 12: 'sp_execute', 13: 'sp_prepexec',
              14: 'sp_prepexecrpc', 15: 'sp_unprepare'}

# Casts of parameter values by the declared T-SQL type, so that PostgreSQL compares and assigns
# them as SQL Server would. Character types and bit go as untyped literals: PostgreSQL then takes
# the type of what they meet (a varchar column, an int, a boolean), as SQL Server converts them.
PARAM_CASTS = {
    'int': '::integer', 'integer': '::integer', 'bigint': '::bigint', 'smallint': '::smallint',
    'tinyint': '::smallint', 'decimal': '::numeric', 'numeric': '::numeric', 'money': '::numeric',
    'smallmoney': '::numeric', 'float': '::double precision', 'real': '::real', 'datetime': '::timestamp',
    'datetime2': '::timestamp', 'smalldatetime': '::timestamp', 'date': '::date', 'time': '::time',
    'datetimeoffset': '::timestamptz', 'uniqueidentifier': '::uuid', 'varbinary': '::bytea',
    'binary': '::bytea', 'image': '::bytea',
}

# The values the old date-time types hold, as a parameter's value is compared before PostgreSQL keeps
# it at the type's precision (the domains' checks, pgtypes.RANGE_CONSTRAINTS): what the check
# refuses is outside.
DATE_RANGES = {
    'datetime': (datetime.datetime(1753, 1, 1), datetime.datetime(9999, 12, 31, 23, 59, 59, 998499)),
    'smalldatetime': (datetime.datetime(1899, 12, 31, 23, 59, 29, 998334),
                      datetime.datetime(2079, 6, 6, 23, 59, 29, 998333)),
}

# The types PostgreSQL takes the marked literals of a statement for (tsql.marked_literals), each
# written as a parameter of a statement prepared and never run: their SQL Server types.
LITERAL_TYPES_SQL = ("SELECT t.typname, t.typnamespace = 'mssql'::regnamespace, "
                     "format_type(CASE WHEN t.typbasetype <> 0 THEN t.typbasetype ELSE t.oid END, NULL) "
                     "FROM pg_prepared_statements s CROSS JOIN unnest(s.parameter_types::oid[]) WITH ORDINALITY "
                     "AS p(type, n) JOIN pg_type t ON t.oid = p.type WHERE s.name = 'mssql_literals' ORDER BY p.n")

DECLARATION_RE = re.compile(r'\s*(@[\w@#$]+)\s+([A-Za-z_][\w ]*?)\s*(\(\s*[\w\s,]*\))?\s*(OUTPUT|OUT)?\s*$',
                            re.I)


def parse_declaration(text):
    """'@P1 nvarchar(4000),@P2 int OUTPUT' -> [(name, type, args, output)]."""
    result = []
    if not text:
        return result
    depth = 0
    part = []
    pieces = []
    for ch in text:
        if ch == '(':
            depth += 1
        elif ch == ')':
            depth -= 1
        if ch == ',' and depth == 0:
            pieces.append(''.join(part))
            part = []
        else:
            part.append(ch)
    pieces.append(''.join(part))
    for p in pieces:
        if not p.strip():
            continue
        m = DECLARATION_RE.match(p)
        if not m:
            raise SqlServerError(102, "Incorrect syntax near '%s'." % p.strip(), 15, 1)
        args = [a.strip() for a in m.group(3)[1:-1].split(',')] if m.group(3) else []
        result.append((m.group(1), m.group(2).strip().lower(), args, bool(m.group(4))))
    return result


class Param:
    __slots__ = ('name', 'status', 'info', 'value')

    def __init__(self, name, status, info, value):
        self.name = name
        self.status = status
        self.info = info
        self.value = value


def parse_rpc_batch(payload):
    r = tds.Reader(payload)
    tds.skip_all_headers(r)
    requests = []
    while not r.at_end():
        n = r.u16()
        if n == 0xFFFF:
            proc_id = r.u16()
            name = PROC_NAMES.get(proc_id, 'proc#%d' % proc_id)
        else:
            name = r.take(n * 2).decode('utf-16-le')
        r.u16()  # option flags
        params = []
        while not r.at_end():
            b = r.data[r.pos]
            if b in (0x80, 0xFE, 0xFF):
                r.pos += 1
                break
            pname = r.b_varchar()
            status = r.u8()
            info = tds.read_type_info(r)
            value = tds.read_value(r, info)
            params.append(Param(pname, status, info, value))
        requests.append((name, params))
    return requests


def _wire_type_name(info):
    """The SQL Server name of a parameter's type on the wire, as its errors name it."""
    t = info['type']
    names = {tds.T_DATETIME2N: 'datetime2', tds.T_DATEN: 'date', tds.T_TIMEN: 'time',
             tds.T_DATETIMEOFFSETN: 'datetimeoffset', tds.T_GUID: 'uniqueidentifier',
             tds.T_DECIMALN: 'decimal', tds.T_NUMERICN: 'numeric', tds.T_NVARCHAR: 'nvarchar',
             tds.T_NCHAR: 'nchar', tds.T_BIGVARCHAR: 'varchar', tds.T_BIGCHAR: 'char'}
    if t == tds.T_DATETIMN:
        return 'datetime' if info.get('len') == 8 else 'smalldatetime'
    return names.get(t) or tds.type_name(info).lower()


def refuse_invalid_values(params):
    """SQL Server refuses a request holding a value that its type cannot hold, and the session
    goes on."""
    for number, p in enumerate(params, 1):
        if isinstance(p.value, tds.InvalidValue):
            log.info('parameter %d (%s): %s', number, p.name, p.value.reason)
            raise SqlServerError(8023, 'The incoming tabular data stream (TDS) remote procedure call (RPC) protocol '
                                       'stream is incorrect. Parameter %d ("%s"): The supplied value is not a valid '
                                       'instance of data type %s. Check the source data for invalid values. An '
                                       'example of an invalid value is data of numeric type with scale greater than '
                                       'precision.' % (number, p.name, _wire_type_name(p.info)), 16, 1)


class ClientGone(Exception):
    pass


class Reply:
    """The tokens of one reply. A statement's DONE waits until it is known whether more follows,
    so that the last one goes without DONE_MORE."""

    def __init__(self, writer):
        self.w = writer
        self.pending = None

    def _flush_pending(self, more):
        if self.pending is not None:
            token, status, count, curcmd = self.pending
            self.pending = None
            self.w.write(tds.token_done(status | (tds.DONE_MORE if more else 0), count, token, curcmd))

    def token(self, data):
        self._flush_pending(True)
        self.w.write(data)

    def done(self, token=tds.TOK_DONE, status=0, count=None, curcmd=tds.CMD_NONE):
        self._flush_pending(True)
        self.pending = (token, status, count, curcmd)

    def finish(self):
        if self.pending is None:
            self.pending = (tds.TOK_DONE, 0, None, tds.CMD_NONE)
        self._flush_pending(False)
        self.w.flush(True)

    def interrupted(self, token, curcmd):
        """Ends a reply that an attention cut, as SQL Server does: a last DONE (DONEPROC for a
        procedure call) with the error flag and no message, the end of the message; the
        acknowledgment follows as a message of its own."""
        self.done(token, tds.DONE_ERROR, None, curcmd)
        self.finish()


class Server:
    def __init__(self, args):
        self.args = args
        self.password = args.password
        self.spids = itertools.count(51)
        self.sessions = set()
        self.lock = threading.Lock()
        self.attr_cache = {}
        self.identifier_case = {}
        self.domains = set()
        self.admin = self.pg_connect('mssql-standin admin')
        self.admin_lock = threading.Lock()
        pgtypes.setup(self.admin)
        with self.admin.cursor() as cur:
            cur.execute('SELECT lower_name, name FROM mssql.identifier_case')
            self.identifier_case.update(cur.fetchall())
            cur.execute("SELECT typname FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                        "WHERE nspname = 'mssql'")
            self.domains.update(r[0] for r in cur.fetchall())
        self.listener = None
        self.stopping = False

    def pg_connect(self, app):
        conn = psycopg2.connect(host=self.args.pg_host, port=self.args.pg_port, dbname=self.args.pg_database,
                                user='postgres', application_name=app[:63], connect_timeout=10)
        conn.autocommit = True
        return conn

    def ensure_domain(self, name, base, check):
        if name in self.domains:
            return
        with self.admin_lock:
            pgtypes.ensure_domain(self.admin, name, base, check, self.domains)

    def remember_identifiers(self, cases):
        new = {k: v for k, v in cases.items() if k != v and self.identifier_case.get(k) != v}
        if not new:
            return
        self.identifier_case.update(new)
        with self.admin_lock, self.admin.cursor() as cur:
            psycopg2.extras.execute_values(
                cur, 'INSERT INTO mssql.identifier_case(lower_name, name) VALUES %s '
                     'ON CONFLICT (lower_name) DO UPDATE SET name = excluded.name', list(new.items()))

    def log_rpc(self, app, proc, declaration, wire_types):
        try:
            with self.admin_lock, self.admin.cursor() as cur:
                cur.execute('INSERT INTO mssql.rpc_log(app, proc, declaration, wire_types) VALUES (%s, %s, %s, %s)',
                            (app, proc, declaration, wire_types))
        except psycopg2.Error:
            log.exception('rpc_log')

    def forget_tables(self):
        self.attr_cache.clear()

    def serve(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.args.host, self.args.port))
        self.listener.listen(128)
        log.info('listening on %s:%d, backend PostgreSQL %s:%d/%s', self.args.host, self.args.port,
                 self.args.pg_host, self.args.pg_port, self.args.pg_database)
        while not self.stopping:
            try:
                sock, addr = self.listener.accept()
            except OSError:
                if self.stopping:
                    break
                raise
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            session = Session(self, sock, addr, next(self.spids))
            with self.lock:
                self.sessions.add(session)
            threading.Thread(target=session.run, name='spid%d' % session.spid, daemon=True).start()

    def stop(self):
        """A service stop: every session ends, its PostgreSQL connection closed (so that its open
        transaction rolls back), its client connection closed."""
        self.stopping = True
        try:
            self.listener.close()
        except OSError:
            pass
        with self.lock:
            sessions = list(self.sessions)
        for s in sessions:
            s.shutdown()
        log.info('stopped')
        logging.shutdown()
        os._exit(0)


class Session:
    def __init__(self, server, sock, addr, spid):
        self.server = server
        self.sock = sock
        self.addr = addr
        self.spid = spid
        self.pg = None
        self.app = ''
        self.user = ''
        self.database = ''
        self.packet_size = 4096
        self.trancount = 0
        self.pg_in_tx = False
        self.pending_release = False
        self.implicit_transactions = False
        self.nocount = False
        self.savepoints = set()
        self.tx_ids = itertools.count(1)
        self.tx_descriptor = b'\x00' * 8
        self.prepared = {}
        self.next_handle = itertools.count(1)
        self.cursors = {}
        self.next_cursor = itertools.count(180150003)
        self.last_rowcount = 0
        self.last_error = 0
        # The declared type of each parameter of the statement running, by its key.
        self.param_types = {}
        self.inbox = queue.Queue()
        self.attention = threading.Event()
        # Whether PostgreSQL runs a statement of this session, and the lock under which the reader
        # cancels it: a cancel is sent only while the statement runs, so that none reaches a later
        # one.
        self.executing = False
        self.cancel_lock = threading.Lock()
        # The command of the statement running, which a reply cut by an attention names.
        self.curcmd = tds.CMD_NONE
        self.trace = bool(os.environ.get('CARVONTEL_MSSQL_TRACE'))
        self.closed = False

    # ------------------------------------------------------------ transport

    def recv_exact(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise ClientGone()
            buf += chunk
        return bytes(buf)

    def read_packet(self):
        header = self.recv_exact(8)
        ptype, status, length = struct.unpack('>BBH', header[:4])
        if length < 8:
            raise tds.ProtocolError('bad packet length')
        data = self.recv_exact(length - 8)
        if self.trace:
            log.debug('spid%d <- type %d status %d len %d %s', self.spid, ptype, status, length, data[:256].hex())
        return ptype, status, data

    def read_message(self):
        ptype, status, data = self.read_packet()
        if ptype == tds.PKT_ATTENTION:
            return ptype, status, data
        parts = [data]
        while not status & tds.STATUS_EOM:
            ptype2, status, data = self.read_packet()
            if ptype2 == tds.PKT_ATTENTION:
                # An attention in the middle of a request: drop the request.
                return ptype2, status, b''
            parts.append(data)
        return ptype, status, b''.join(parts)

    def reader(self):
        """Reads the client's requests while the session thread works, so that an attention can
        cancel what runs."""
        try:
            while True:
                msg = self.read_message()
                if msg[0] == tds.PKT_ATTENTION:
                    self.attention.set()
                    with self.cancel_lock:
                        if self.executing and self.pg is not None:
                            try:
                                self.pg.cancel()
                            except psycopg2.Error:
                                pass
                self.inbox.put(msg)
        except (ClientGone, OSError, tds.ProtocolError):
            self.inbox.put(None)

    def send_message(self, ptype, payload):
        self.sock.sendall(struct.pack('>BBHHBB', ptype, tds.STATUS_EOM, len(payload) + 8, 0, 1, 0) + payload)

    def shutdown(self):
        self.closed = True
        try:
            if self.pg is not None:
                self.pg.close()
        except Exception:
            pass
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def kill(self, spid):
        """KILL <spid>: the other session ends as SQL Server ends it, its transaction rolled back
        (its PostgreSQL connection closes) and its client connection closed."""
        if spid == self.spid:
            raise SqlServerError(6104, 'Cannot use KILL to kill your own process.', 16, 1)
        with self.server.lock:
            target = next((s for s in self.server.sessions if s.spid == spid), None)
        if target is None:
            raise SqlServerError(6106, 'Process ID %d is not an active process ID.' % spid, 16, 2)
        target.shutdown()

    # ------------------------------------------------------------ life of a session

    def run(self):
        try:
            if not self.login():
                return
            threading.Thread(target=self.reader, name='spid%d-reader' % self.spid, daemon=True).start()
            while True:
                msg = self.inbox.get()
                if msg is None or self.closed:
                    break
                self.handle(*msg)
        except (ClientGone, BrokenPipeError, ConnectionResetError):
            pass
        except psycopg2.OperationalError as e:
            log.warning('spid%d: PostgreSQL connection lost: %s', self.spid, e)
        except Exception:
            log.exception('spid%d failed', self.spid)
        finally:
            self.shutdown()
            try:
                self.sock.close()
            except OSError:
                pass
            with self.server.lock:
                self.server.sessions.discard(self)
            log.info('spid%d closed', self.spid)

    def login(self):
        ptype, status, data = self.read_message()
        if ptype == tds.PKT_PRELOGIN:
            self.send_message(tds.PKT_REPLY, tds.build_prelogin_reply())
            ptype, status, data = self.read_message()
        if ptype != tds.PKT_LOGIN7:
            log.warning('spid%d: expected a login, got packet type %d', self.spid, ptype)
            return False
        login = tds.parse_login7(data)
        self.app = login['app']
        self.user = login['user']
        self.packet_size = min(max(login['packet_size'] or 4096, 512), 32767)
        log.info('spid%d login from %s: user %r app %r database %r tds %08x packet %d', self.spid, self.addr[0],
                 login['user'], login['app'], login['database'], login['tds_version'], login['packet_size'])
        writer = tds.PacketWriter(self.sock, 4096)
        reply = Reply(writer)
        if login['user'].lower() != 'sa' or login['password'] != self.server.password:
            # The length, not the text: enough to tell a client's quoting fault from a wrong password.
            log.info('spid%d login refused: user %r, password of %d characters (expected %d)', self.spid,
                     login['user'], len(login['password']), len(self.server.password))
            reply.token(tds.token_message(True, 18456, 1, 14, "Login failed for user '%s'." % login['user'],
                                          'carvontel'))
            reply.done(status=tds.DONE_ERROR)
            reply.finish()
            return False
        database = login['database'] or 'dbo'
        self.pg = self.server.pg_connect('mssql %s spid%d' % (self.app, self.spid))
        schema = self.schema_of(database)
        if schema is None:
            reply.token(tds.token_message(True, 4060, 1, 11, 'Cannot open database "%s" requested by the login. '
                                                             'The login failed.' % database, 'carvontel'))
            reply.token(tds.token_message(True, 18456, 1, 14, "Login failed for user '%s'." % login['user'],
                                          'carvontel'))
            reply.done(status=tds.DONE_ERROR)
            reply.finish()
            return False
        self.use_schema(database, schema)
        reply.token(tds.token_envchange_str(tds.ENV_DATABASE, database, 'master'))
        reply.token(tds.token_message(False, 5701, 2, 0, "Changed database context to '%s'." % database, 'carvontel'))
        reply.token(tds.token_envchange_bytes(tds.ENV_COLLATION, tds.COLLATION, b''))
        reply.token(tds.token_envchange_str(tds.ENV_LANGUAGE, 'us_english', ''))
        reply.token(tds.token_message(False, 5703, 1, 0, 'Changed language setting to us_english.', 'carvontel'))
        reply.token(tds.token_loginack())
        reply.token(tds.token_envchange_str(tds.ENV_PACKETSIZE, str(self.packet_size), '4096'))
        reply.done()
        reply.finish()
        self.writer = tds.PacketWriter(self.sock, self.packet_size)
        return True

    def schema_of(self, database):
        if database.lower() == 'dbo':
            return 'public'
        with self.pg.cursor() as cur:
            cur.execute('SELECT nspname FROM pg_namespace WHERE nspname = %s OR nspname = lower(%s) '
                        'ORDER BY nspname = %s DESC LIMIT 1', (database, database, database))
            row = cur.fetchone()
        return row[0] if row else None

    def use_schema(self, database, schema):
        with self.pg.cursor() as cur:
            cur.execute('SET search_path = %s, mssql', (schema,))
        self.database = database
        self.schema = schema

    # ------------------------------------------------------------ requests

    def handle(self, ptype, status, payload):
        if ptype == tds.PKT_ATTENTION:
            # Whether or not it cut a reply (which then ended first), an attention is acknowledged
            # with a message of its own.
            self.attention.clear()
            self.writer.write(tds.ATTENTION_ACK)
            self.writer.flush(True)
            return
        reply = Reply(self.writer)
        if status & tds.STATUS_IGNORE:
            # A request the client gave up while sending it: dropped unrun, with a DONE that says so.
            reply.done(status=tds.DONE_ERROR)
            reply.finish()
            return
        if status & (tds.STATUS_RESET_CONNECTION | tds.STATUS_RESET_CONNECTION_KEEP_TRAN):
            self.reset(keep_transaction=bool(status & tds.STATUS_RESET_CONNECTION_KEEP_TRAN))
        self.curcmd = tds.CMD_NONE
        try:
            if ptype == tds.PKT_SQL_BATCH:
                r = tds.Reader(payload)
                tds.skip_all_headers(r)
                text = bytes(r.data[r.pos:]).decode('utf-16-le')
                log.debug('spid%d batch: %s', self.spid, text[:2000])
                self.run_batch(reply, text)
            elif ptype == tds.PKT_RPC:
                requests = parse_rpc_batch(payload)
                for name, params in requests:
                    self.run_rpc(reply, name, params)
            elif ptype == tds.PKT_TRANSACTION:
                self.run_transaction_request(reply, payload)
            else:
                self.error(reply, SqlServerError(50000, 'Unsupported request type %d.' % ptype))
                reply.done(status=tds.DONE_ERROR)
        except AttentionRaised:
            log.debug('spid%d: the request is interrupted by an attention', self.spid)
            reply.interrupted(tds.TOK_DONEPROC if ptype == tds.PKT_RPC else tds.TOK_DONE,
                              tds.CMD_EXECUTE if ptype == tds.PKT_RPC else self.curcmd)
            return
        except tds.ProtocolError as e:
            log.warning('spid%d: %s', self.spid, e)
            self.error(reply, SqlServerError(50000, 'The request could not be read: %s' % e))
            reply.done(status=tds.DONE_ERROR)
        reply.finish()

    def reset(self, keep_transaction):
        if not keep_transaction and self.trancount:
            self.pg.cursor().execute('ROLLBACK')
            self.trancount = 0
            self.pg_in_tx = False
        self.prepared.clear()
        self.cursors.clear()
        self.implicit_transactions = False
        self.nocount = False

    def error(self, reply, e):
        self.last_error = e.number
        log.info('spid%d error %d: %s', self.spid, e.number, e.text)
        reply.token(tds.token_message(True, e.number, e.state, e.cls, e.text, 'carvontel', '', 1))

    def check_attention(self):
        if self.attention.is_set():
            raise AttentionRaised()

    # ------------------------------------------------------------ batches

    def context(self, params=None):
        return tsql.Context(params=params, globals_=self.globals(), ensure_domain=self.server.ensure_domain)

    def globals(self):
        return {
            '@@trancount': str(self.trancount),
            '@@spid': 'CAST(%d AS smallint)' % self.spid,
            '@@version': "'%s'" % VERSION_TEXT.replace("'", "''"),
            '@@rowcount': str(self.last_rowcount),
            '@@error': str(self.last_error),
            '@@identity': 'mssql.scope_identity()',
            '@@servername': "'carvontel'",
            '@@language': "'us_english'",
            '@@max_precision': 'CAST(38 AS smallint)',
            '@@textsize': '2147483647',
            '@@microsoftversion': '251660240',
            '@@options': '5496',
            '@@datefirst': 'CAST(7 AS smallint)',
            '@@lock_timeout': '-1',
        }

    def statements_of(self, reply, text, placeholders, done_token):
        """The statements of a batch, or None (the error sent) when the stand-in cannot run all of it:
        as SQL Server compiles a batch whole, nothing of it runs then. Each statement is translated
        again when its turn comes, with the @@ values of that moment."""
        try:
            statements = tsql.split_batch(text)
            for tokens in statements:
                tsql.classify(tokens, self.context(placeholders))
            return statements
        except SqlServerError as e:
            self.error(reply, e)
            reply.done(done_token, tds.DONE_ERROR)
            return None

    def run_batch(self, reply, text):
        for tokens in self.statements_of(reply, text, None, tds.TOK_DONE) or ():
            self.check_attention()
            ok = self.run_statement(reply, tokens, None, tds.TOK_DONE)
            if not ok:
                break

    def run_statement(self, reply, tokens, params, done_token):
        """Runs one statement; False when its error ends the batch."""
        self.curcmd = tds.CMD_NONE
        try:
            cmd = tsql.classify(tokens, self.context(params[0] if params else None))
            self.curcmd = cmd.curcmd
            cases = {}
            tsql.identifier_cases(tokens, cases)
            self.execute(reply, cmd, params, done_token, cases)
            return True
        except SqlServerError as e:
            err = e
        self.error(reply, err)
        reply.done(done_token, tds.DONE_ERROR, None, self.curcmd)
        return err.number in errors.STATEMENT_LEVEL

    def execute(self, reply, cmd, params, done_token, cases):
        kind = cmd.kind
        if kind == 'if_trancount':
            if self.trancount > 0:
                self.execute(reply, cmd.inner, params, done_token, cases)
            else:
                reply.done(done_token)
            return
        if kind == 'sql':
            # A PostgreSQL statement.
            if self.implicit_transactions and self.trancount == 0:
                self.begin(reply)
            if cmd.ddl:
                self.server.remember_identifiers(cases)
            self.run_sql(reply, cmd, params, done_token, cases)
            if cmd.ddl:
                self.server.forget_tables()
            return
        if kind == 'set':
            for option, on in cmd.value:
                self.set_option(option, on)
        elif kind == 'use':
            schema = self.schema_of(cmd.name)
            if schema is None:
                raise SqlServerError(911, "Database '%s' does not exist. Make sure that the name is entered "
                                          "correctly." % cmd.name, 16, 1)
            old = self.database
            self.use_schema(cmd.name, schema)
            reply.token(tds.token_envchange_str(tds.ENV_DATABASE, cmd.name, old))
            reply.token(tds.token_message(False, 5701, 2, 0, "Changed database context to '%s'." % cmd.name,
                                          'carvontel'))
        elif kind == 'kill':
            self.kill(cmd.value)
        elif kind == 'begin':
            self.begin(reply)
        elif kind == 'commit':
            self.commit(reply)
        elif kind == 'rollback':
            self.rollback(reply, cmd.name)
        elif kind == 'save':
            self.save(cmd.name)
        reply.done(done_token, curcmd=cmd.curcmd)

    def set_option(self, name, on):
        # The options the stand-in takes only at the values it runs under need nothing done.
        if name == 'IMPLICIT_TRANSACTIONS':
            self.implicit_transactions = on
        elif name == 'NOCOUNT':
            self.nocount = on

    # ------------------------------------------------------------ transactions

    def pg_exec(self, sql):
        with self.pg.cursor() as cur:
            cur.execute(sql)

    def begin(self, reply):
        if self.trancount == 0:
            self.pg_exec('BEGIN')
            self.pg_in_tx = True
            self.pending_release = False
            self.savepoints.clear()
            self.tx_descriptor = struct.pack('<Q', (self.spid << 32) | next(self.tx_ids))
            reply.token(tds.token_envchange_bytes(tds.ENV_BEGIN_TRAN, self.tx_descriptor, b''))
        self.trancount += 1

    def commit(self, reply):
        if self.trancount == 0:
            raise SqlServerError(3902, 'The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.',
                                 16, 1)
        self.trancount -= 1
        if self.trancount == 0:
            self.end_transaction('COMMIT')
            reply.token(tds.token_envchange_bytes(tds.ENV_COMMIT_TRAN, b'', self.tx_descriptor))

    def rollback(self, reply, name=None):
        if name and self.trancount and name.lower() in self.savepoints:
            self.release_pending()
            self.pg_exec('ROLLBACK TO SAVEPOINT %s' % self.savepoint_identifier(name))
            return
        if self.trancount == 0:
            raise SqlServerError(3903, 'The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.',
                                 16, 1)
        self.trancount = 0
        self.end_transaction('ROLLBACK')
        reply.token(tds.token_envchange_bytes(tds.ENV_ROLLBACK_TRAN, b'', self.tx_descriptor))

    def end_transaction(self, verb):
        self.pg_in_tx = False
        self.pending_release = False
        self.savepoints.clear()
        try:
            self.pg_exec(verb)
        except psycopg2.Error as e:
            raise self.translate_error(e, verb, False)

    def save(self, name):
        if self.trancount == 0:
            raise SqlServerError(628, 'Cannot issue SAVE TRANSACTION when there is no active transaction.', 16, 0)
        self.release_pending()
        self.pg_exec('SAVEPOINT %s' % self.savepoint_identifier(name))
        self.savepoints.add(name.lower())

    @staticmethod
    def savepoint_identifier(name):
        return '"sp_%s"' % name.lower().replace('"', '""')

    def release_pending(self):
        if self.pending_release:
            self.pg_exec('RELEASE SAVEPOINT mssql_stmt')
            self.pending_release = False

    def run_transaction_request(self, reply, payload):
        r = tds.Reader(payload)
        tds.skip_all_headers(r)
        request = r.u16()
        try:
            if request == 5:  # TM_BEGIN_XACT
                r.u8()  # isolation level
                self.begin(reply)
            elif request in (7, 8):  # TM_COMMIT_XACT, TM_ROLLBACK_XACT
                name = r.b_varchar() if not r.at_end() else ''
                flags = r.u8() if not r.at_end() else 0
                if request == 7:
                    self.commit(reply)
                else:
                    self.rollback(reply, name or None)
                if flags & 0x01:  # begin a new transaction at once
                    self.begin(reply)
            elif request == 9:  # TM_SAVE_XACT
                self.save(r.b_varchar())
            else:
                raise SqlServerError(50000, 'Unsupported transaction request %d.' % request)
            log.debug('spid%d transaction request %d, trancount %d', self.spid, request, self.trancount)
            reply.done()
        except SqlServerError as e:
            self.error(reply, e)
            reply.done(status=tds.DONE_ERROR)

    # ------------------------------------------------------------ running SQL

    def translate_error(self, e, sql, has_params, values=None):
        if isinstance(e, psycopg2.OperationalError) and self.pg.closed:
            raise e
        return errors.translate(e, self.database, sql, self.constraint_kind, has_params, self.referenced_columns,
                                lambda target: self.out_of_range_parameter_type(values, target))

    def out_of_range_parameter_type(self, values, target):
        """The declared type of the first parameter whose value the date-time type `target` cannot
        hold (SQL Server names it as the source of the conversion), or None."""
        low, high = DATE_RANGES[target]
        for key, value in (values or {}).items():
            if isinstance(value, str):
                try:
                    value = datetime.datetime.fromisoformat(value.strip())
                except ValueError:
                    continue
            if isinstance(value, datetime.datetime):
                value = value.replace(tzinfo=None)
            elif isinstance(value, datetime.date):
                value = datetime.datetime.combine(value, datetime.time())
            else:
                continue
            if not low <= value <= high:
                return self.param_types.get(key)
        return None

    def referenced_columns(self, name, table):
        try:
            with self.pg.cursor() as cur:
                cur.execute('SELECT string_agg(a.attname, \', \') FROM pg_constraint c '
                            'JOIN pg_attribute a ON a.attrelid = c.confrelid AND a.attnum = ANY (c.confkey) '
                            'WHERE c.conname = %s AND c.conrelid = (SELECT oid FROM pg_class WHERE relname = %s '
                            'AND relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = %s))',
                            (name, table, self.schema))
                row = cur.fetchone()
                return row[0] if row else None
        except psycopg2.Error:
            return None

    def constraint_kind(self, name, table):
        try:
            with self.pg.cursor() as cur:
                cur.execute('SELECT contype FROM pg_constraint WHERE conname = %s AND conrelid = '
                            '(SELECT oid FROM pg_class WHERE relname = %s AND relnamespace = '
                            '(SELECT oid FROM pg_namespace WHERE nspname = %s))', (name, table, self.schema))
                row = cur.fetchone()
                return row[0] if row else None
        except psycopg2.Error:
            return None

    def converted_literals(self, cmd, values):
        """The statement's text with each literal that SQL Server would convert to a date or a
        time converted as it converts it; SQL Server's error for one it cannot convert."""
        literals = tsql.marked_literals(cmd.text)
        if not literals:
            return cmd.text
        targets = [None] * len(literals) if cmd.ddl else self.literal_targets(cmd, literals, values)
        return tsql.replace_literals(cmd.text, literals, [
            tsql.quote(pgtypes.convert_literal(value, target, source) if target else value)
            for (_, _, source, value), target in zip(literals, targets)])

    def literal_targets(self, cmd, literals, values):
        """The SQL Server type each literal is converted to where it stands, or None: what
        PostgreSQL takes it for when it is a parameter of the statement (prepared, not run)."""
        probe = 'PREPARE mssql_literals AS ' + tsql.replace_literals(
            cmd.text, literals, ['$%d' % (k + 1) for k in range(len(literals))])
        savepoint = self.pg_in_tx
        if savepoint:
            self.release_pending()
            probe = 'SAVEPOINT mssql_literals; ' + probe
        rows = None
        with self.pg.cursor() as cur:
            try:
                cur.execute(probe + '; ' + LITERAL_TYPES_SQL, values) if values else \
                    cur.execute(probe + '; ' + LITERAL_TYPES_SQL)
                rows = cur.fetchall()
                cur.execute('DEALLOCATE mssql_literals' + ('; RELEASE SAVEPOINT mssql_literals' if savepoint else ''))
            except psycopg2.Error as e:
                # PostgreSQL finds no type for them (or the statement malformed, which it then says
                # when the statement runs): the literals stay as written.
                log.debug('spid%d literal types: %s', self.spid, e)
                if savepoint and not self.pg.closed:
                    cur.execute('ROLLBACK TO SAVEPOINT mssql_literals; RELEASE SAVEPOINT mssql_literals')
        if rows is None or len(rows) != len(literals):
            return [None] * len(literals)
        return [pgtypes.literal_target(*row) for row in rows]

    def run_sql(self, reply, cmd, params, done_token, cases):
        values = params[1] if params else None
        text = self.converted_literals(cmd, values)
        cur = self.pg.cursor()
        prefix = ''
        if self.pg_in_tx:
            # SQL Server keeps a transaction after most statement errors; PostgreSQL aborts it. Each
            # statement runs under a savepoint of its own, given back when it fails.
            prefix = ('RELEASE SAVEPOINT mssql_stmt; ' if self.pending_release else '') + 'SAVEPOINT mssql_stmt; '
            self.pending_release = False
        sql = prefix + text
        log.debug('spid%d pg: %s', self.spid, sql[:2000])
        with self.cancel_lock:
            self.executing = True
        try:
            if self.attention.is_set():
                raise AttentionRaised()
            cur.execute(sql, values) if values else cur.execute(sql)
        except psycopg2.Error as e:
            with self.cancel_lock:
                self.executing = False
            if self.pg_in_tx and not self.pg.closed:
                try:
                    self.pg_exec('ROLLBACK TO SAVEPOINT mssql_stmt; RELEASE SAVEPOINT mssql_stmt')
                except psycopg2.Error:
                    pass
            if isinstance(e, psycopg2.errors.QueryCanceled) and self.attention.is_set():
                raise AttentionRaised()
            if isinstance(e, psycopg2.OperationalError) and self.pg.closed:
                raise
            raise self.translate_error(e, text, bool(values), values)
        finally:
            with self.cancel_lock:
                self.executing = False
        if self.pg_in_tx:
            self.pending_release = True
        if cur.description is not None:
            if cmd.keep_names:
                cases = dict(cases, **{d.name: d.name for d in cur.description})
            try:
                count = self.send_rows(reply, cur, cases)
            except (ValueError, OverflowError) as e:
                # A value that PostgreSQL holds and SQL Server's type does not (a year past 9999 written
                # straight on PostgreSQL, say): the statement fails, the session goes on.
                raise SqlServerError(50000, 'A value of the result cannot be sent as its SQL Server type: %s.' % e)
        else:
            tag = (cur.statusmessage or '').split(' ')[0]
            count = cur.rowcount if tag in ('INSERT', 'UPDATE', 'DELETE', 'MERGE', 'SELECT') else None
        cur.close()
        self.last_rowcount = count or 0
        self.last_error = 0
        reply.done(done_token, 0, None if self.nocount else count, cmd.curcmd)

    def describe(self, cur, sample, cases, keep_names=False):
        descs = cur.description
        missing = [(d.table_oid, d.table_column) for d in descs
                   if d.table_oid and d.table_column and (d.table_oid, d.table_column) not in self.server.attr_cache]
        if missing:
            with self.pg.cursor() as c:
                c.execute('SELECT a.attrelid, a.attnum, t.typname, tn.nspname = %s, a.attnotnull, '
                          "a.attidentity <> '', cl.relname FROM pg_attribute a "
                          'JOIN pg_type t ON t.oid = a.atttypid JOIN pg_namespace tn ON tn.oid = t.typnamespace '
                          'JOIN pg_class cl ON cl.oid = a.attrelid '
                          'WHERE (a.attrelid, a.attnum) IN (SELECT * FROM unnest(%s::oid[], %s::int2[]))',
                          (pgtypes.SCHEMA, [m[0] for m in missing], [m[1] for m in missing]))
                for relid, attnum, typname, is_ours, notnull, identity, relname in c.fetchall():
                    self.server.attr_cache[(relid, attnum)] = (typname if is_ours else None, notnull, identity,
                                                               relname)
        columns = []
        for i, d in enumerate(descs):
            attr = self.server.attr_cache.get((d.table_oid, d.table_column)) if d.table_oid else None
            presented = None
            flags = 0x0009
            table = None
            if attr is not None:
                domain, notnull, identity, table = attr
                if domain:
                    presented = pgtypes.by_domain(domain)
                flags = (0 if notnull else 0x0001) | 0x0008 | (0x0010 if identity else 0)
            if presented is None:
                presented = pgtypes.by_base(d, [row[i] for row in sample])
            type_info, encode, sql_type = presented
            name = d.name
            if keep_names:
                pass
            elif not d.table_oid and name not in cases:
                # PostgreSQL names an expression without alias (?column?, the function's or the
                # type's name); SQL Server leaves it without a name.
                name = ''
            else:
                name = cases.get(name) or self.server.identifier_case.get(name) or name
            columns.append(tds.Column(name, type_info, encode, sql_type, flags, table))
        return columns

    def send_rows(self, reply, cur, cases):
        first = cur.fetchmany(500)
        columns = self.describe(cur, first, cases)
        reply.token(tds.colmetadata(columns))
        encoders = [c.encode for c in columns]
        row_token = b'\xd1'
        count = 0
        rows = first
        write = reply.w.write
        while rows:
            self.check_attention()
            chunk = []
            for row in rows:
                chunk.append(row_token)
                chunk.extend([enc(v) for enc, v in zip(encoders, row)])
            write(b''.join(chunk))
            count += len(rows)
            rows = cur.fetchmany(500)
        return count

    # ------------------------------------------------------------ RPC

    def bind(self, declaration, values_params):
        """PostgreSQL placeholders and values for the parameters a statement declares. Returns
        (placeholders by lower-case name, values by key, declared list)."""
        declared = parse_declaration(declaration)
        placeholders = {}
        values = {}
        self.param_types = {}
        by_name = {p.name.lower(): p for p in values_params if p.name}
        for index, (name, type_name, args, output) in enumerate(declared):
            p = by_name.get(name.lower())
            if p is None and index < len(values_params):
                p = values_params[index]
            value = p.value if p is not None else None
            key = 'p%d' % (index + 1)
            base = type_name.split()[0]
            if base == 'bit' and value is not None:
                value = '1' if value else '0'
            elif base in ('nvarchar', 'varchar', 'nchar', 'char', 'ntext', 'text', 'sysname', 'xml') \
                    and value is not None and not isinstance(value, str):
                value = str(value)
            if base in ('varchar', 'char', 'text') and isinstance(value, str):
                # Whatever type the value came in, it is converted to the declared one: a varchar
                # parameter holds code-page text.
                value = tds.to_code_page(value)
            values[key] = value
            self.param_types[key] = base
            # The value in parentheses before its cast: psycopg2 writes a negative number with its
            # sign, and "-2147483648::integer" would cast before negating (out of range).
            cast = PARAM_CASTS.get(base, '')
            placeholders[name.lower()] = ('(%%(%s)s)%s' % (key, cast)) if cast else '%%(%s)s' % key
        return placeholders, values, declared

    def run_with_params(self, reply, statement, declaration, values_params, done_token):
        placeholders, values, declared = self.bind(declaration, values_params)
        statements = self.statements_of(reply, statement, placeholders, done_token)
        if statements is None:
            return False
        ok = True
        for tokens in statements:
            self.check_attention()
            if not self.run_statement(reply, tokens, (placeholders, values), done_token):
                ok = False
                break
            if self.last_error:
                ok = False
        return ok

    def run_rpc(self, reply, name, params):
        proc = name.lower().split('.')[-1]
        self.last_error = 0
        wire = ','.join(tds.type_name(p.info) for p in params)
        log.debug('spid%d rpc %s (%s)', self.spid, name, wire)
        try:
            refuse_invalid_values(params)
            if proc == 'sp_executesql':
                statement = params[0].value or ''
                declaration = params[1].value if len(params) > 1 else ''
                self.server.log_rpc(self.app, proc, declaration, wire)
                log.debug('spid%d   %s | %s', self.spid, declaration, statement[:2000])
                self.run_with_params(reply, statement, declaration, params[2:], tds.TOK_DONEINPROC)
                self.end_proc(reply, [])
            elif proc in ('sp_prepexec', 'sp_prepare'):
                declaration = params[1].value or ''
                statement = params[2].value or ''
                self.server.log_rpc(self.app, proc, declaration, wire)
                log.debug('spid%d   %s | %s', self.spid, declaration, statement[:2000])
                handle = next(self.next_handle)
                self.prepared[handle] = (statement, declaration)
                if proc == 'sp_prepexec':
                    self.run_with_params(reply, statement, declaration, params[3:], tds.TOK_DONEINPROC)
                else:
                    # A client asks for the columns of a prepared query before it runs it.
                    self.describe_prepared(reply, statement, declaration)
                self.end_proc(reply, [(0, params[0], handle)])
            elif proc == 'sp_execute':
                handle = params[0].value
                if handle not in self.prepared:
                    raise SqlServerError(8179, 'Could not find prepared statement with handle %s.' % handle, 16, 4)
                statement, declaration = self.prepared[handle]
                self.server.log_rpc(self.app, proc, declaration, wire)
                self.run_with_params(reply, statement, declaration, params[1:], tds.TOK_DONEINPROC)
                self.end_proc(reply, [])
            elif proc == 'sp_unprepare':
                self.prepared.pop(params[0].value, None)
                self.end_proc(reply, [])
            elif proc in ('sp_cursoropen', 'sp_cursorprepexec', 'sp_cursorfetch', 'sp_cursorclose',
                          'sp_cursoroption', 'sp_cursorexecute', 'sp_cursorprepare', 'sp_cursorunprepare'):
                self.run_cursor_proc(reply, proc, params, wire)
            elif proc.startswith('sp_'):
                # One of SQL Server's own procedures, which the stand-in does not have.
                raise tsql.not_supported(name, 'the stand-in runs no other system procedure')
            else:
                raise SqlServerError(2812, "Could not find stored procedure '%s'." % name, 16, 62)
        except SqlServerError as e:
            self.error(reply, e)
            reply.token(tds.token_returnstatus(-6))
            reply.done(tds.TOK_DONEPROC, tds.DONE_ERROR, None, tds.CMD_EXECUTE)

    def describe_prepared(self, reply, statement, declaration):
        placeholders, values, _ = self.bind(declaration, [])
        try:
            statements = tsql.split_batch(statement)
            if len(statements) != 1:
                return
            cmd = tsql.classify(statements[0], self.context(placeholders))
        except SqlServerError:
            return
        if cmd.kind != 'sql' or not cmd.returns_rows:
            return
        cases = {}
        tsql.identifier_cases(statements[0], cases)
        sql = 'SELECT * FROM (%s) AS mssql_describe LIMIT 0' % cmd.text
        cur = self.pg.cursor()
        try:
            if self.pg_in_tx:
                self.release_pending()
                cur.execute('SAVEPOINT mssql_describe')
            cur.execute(sql, values) if placeholders else cur.execute(sql)
            columns = self.describe(cur, [], cases)
        except psycopg2.Error:
            columns = None
        finally:
            if self.pg_in_tx:
                with self.pg.cursor() as c:
                    c.execute('ROLLBACK TO SAVEPOINT mssql_describe; RELEASE SAVEPOINT mssql_describe')
            cur.close()
        if columns:
            reply.token(tds.colmetadata(columns))

    def end_proc(self, reply, outputs, status=0):
        """RETURNSTATUS, the output parameters and DONEPROC that close a procedure call."""
        reply.token(tds.token_returnstatus(status))
        for ordinal, param, value in outputs:
            column = self.output_column(param, value)
            reply.token(tds.returnvalue(ordinal, param.name, column, value))
        reply.done(tds.TOK_DONEPROC, tds.DONE_ERROR if self.last_error else 0, None, tds.CMD_EXECUTE)

    @staticmethod
    def output_column(param, value):
        return tds.Column(param.name, bytes((tds.T_INTN, 4)), tds.enc_int(4), 'int')

    # ------------------------------------------------------------ server cursors

    def run_cursor_proc(self, reply, proc, params, wire):
        """Server cursors as FreeTDS uses them for cursor types other than forward-only read-only:
        the statement runs at open, its rows are kept and handed out by fetch."""
        if proc in ('sp_cursoropen', 'sp_cursorprepexec'):
            if proc == 'sp_cursoropen':
                statement = params[1].value or ''
                declaration = params[5].value if len(params) > 5 else ''
                values = params[6:]
                outs = [(0, params[0])]
                scroll_index, cc_index, rc_index = 2, 3, 4
            else:
                # @prepared_handle OUT, @cursor OUT, @params, @stmt, @scrollopt, @ccopt, @rowcount
                declaration = params[2].value or ''
                statement = params[3].value or ''
                values = params[7:]
                outs = [(0, params[0]), (1, params[1])]
                scroll_index, cc_index, rc_index = 4, 5, 6
            self.server.log_rpc(self.app, proc, declaration, wire)
            log.debug('spid%d   %s | %s', self.spid, declaration, statement[:2000])
            capture = CapturingReply(reply)
            self.run_with_params(capture, statement, declaration, values, tds.TOK_DONEINPROC)
            cursor_id = 0
            rowcount = capture.rowcount if capture.rowcount is not None else -1
            if capture.columns is not None:
                cursor_id = next(self.next_cursor)
                self.cursors[cursor_id] = [capture.columns, capture.rows, 0]
                reply.token(tds.colmetadata(capture.columns))
                rowcount = len(capture.rows)
            if proc == 'sp_cursorprepexec':
                handle = next(self.next_handle)
                self.prepared[handle] = (statement, declaration)
            output = []
            for ordinal, p in outs:
                output.append((ordinal, p, handle if (proc == 'sp_cursorprepexec' and ordinal == 0) else cursor_id))
            for idx in (scroll_index, cc_index, rc_index):
                if idx < len(params) and params[idx].status & 0x01:
                    value = rowcount if idx == rc_index else (params[idx].value or 0)
                    output.append((idx, params[idx], value))
            reply.done(tds.TOK_DONEINPROC, tds.DONE_ERROR if capture.failed else 0)
            self.end_proc(reply, output)
            return
        if proc == 'sp_cursorfetch':
            cursor = self.cursors.get(params[0].value)
            if cursor is None:
                raise SqlServerError(16945, 'The cursor was not declared.', 16, 2)
            columns, rows, pos = cursor
            fetch_type = params[1].value if len(params) > 1 else 2
            rownum = params[2].value if len(params) > 2 else 0
            nrows = params[3].value if len(params) > 3 else 1
            if fetch_type == 1:  # first
                pos = 0
            elif fetch_type == 0x10 and rownum:  # absolute
                pos = rownum - 1
            batch = rows[pos:pos + (nrows or 1)]
            cursor[2] = pos + len(batch)
            reply.token(tds.colmetadata(columns))
            for row in batch:
                reply.token(b'\xd1' + row)
            reply.done(tds.TOK_DONEINPROC, 0, len(batch))
            self.end_proc(reply, [])
            return
        if proc == 'sp_cursorclose':
            self.cursors.pop(params[0].value, None)
            self.end_proc(reply, [])
            return
        if proc == 'sp_cursorunprepare':
            self.prepared.pop(params[0].value, None)
            self.end_proc(reply, [])
            return
        if proc == 'sp_cursoroption':
            self.end_proc(reply, [])
            return
        raise SqlServerError(50000, 'The stand-in does not implement %s.' % proc)


class CapturingReply(Reply):
    """A reply that keeps what a statement run under a server cursor sends: the result set's
    columns and encoded rows go to the cursor, everything else to the client."""

    def __init__(self, outer):
        self.outer = outer
        self.w = self
        self.pending = None
        self.columns = None
        self.rows = []
        self.rowcount = None
        self.failed = False

    # writer side: rows written by send_rows come here whole (one chunk per fetch)
    def write(self, data):
        pass

    def token(self, data):
        if data[0] == tds.TOK_COLMETADATA:
            return
        if data[0] == tds.TOK_ERROR:
            self.failed = True
        self.outer.token(data)

    def done(self, token=tds.TOK_DONE, status=0, count=None, curcmd=tds.CMD_NONE):
        if status & tds.DONE_ERROR:
            self.failed = True
        if count is not None:
            self.rowcount = count


class AttentionRaised(Exception):
    pass


def _patch_send_rows_for_cursors():
    """send_rows on a CapturingReply keeps the columns and each row's encoded values."""
    original = Session.send_rows

    def send_rows(self, reply, cur, cases):
        if not isinstance(reply, CapturingReply):
            return original(self, reply, cur, cases)
        rows = cur.fetchall()
        columns = self.describe(cur, rows[:500], cases)
        reply.columns = columns
        encoders = [c.encode for c in columns]
        reply.rows = [b''.join(enc(v) for enc, v in zip(encoders, row)) for row in rows]
        return len(rows)
    Session.send_rows = send_rows


_patch_send_rows_for_cursors()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--host', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=int(os.environ.get('CARVONTEL_MSSQL_PORT', '21433')))
    parser.add_argument('--pg-host', default='127.0.0.1')
    parser.add_argument('--pg-port', type=int, default=int(os.environ.get('CARVONTEL_PG_PORT', '24329')))
    parser.add_argument('--pg-database', default='carvontel_test')
    parser.add_argument('--password', default=os.environ.get('CARVONTEL_MSSQL_PASSWORD', 'Carvontel#2026'))
    parser.add_argument('--verbose', action='store_true', default=bool(os.environ.get('CARVONTEL_MSSQL_TRACE')))
    args = parser.parse_args()
    logging.basicConfig(level=logging.DEBUG if args.verbose else logging.INFO,
                        format='%(asctime)s %(threadName)s %(levelname)s %(message)s')
    server = Server(args)
    signal.signal(signal.SIGTERM, lambda *_: server.stop())
    signal.signal(signal.SIGINT, lambda *_: server.stop())
    server.serve()


if __name__ == '__main__':
    main()
