"""TDS 7.4 on the wire: packet framing, the request structures a client sends (pre-login, login,
RPC parameters, transaction-manager requests) and the tokens of a reply.

Only what the FreeTDS ODBC driver uses is here. Everything is little-endian unless the protocol says
otherwise (the packet header and the pre-login option table are big-endian)."""

import datetime
import decimal
import struct
import uuid

# Packet types.
PKT_SQL_BATCH = 1
PKT_RPC = 3
PKT_REPLY = 4
PKT_ATTENTION = 6
PKT_TRANSACTION = 14
PKT_LOGIN7 = 16
PKT_PRELOGIN = 18

STATUS_EOM = 0x01
# The client gave up a request while sending it: the server drops it unrun.
STATUS_IGNORE = 0x02
STATUS_RESET_CONNECTION = 0x08
STATUS_RESET_CONNECTION_KEEP_TRAN = 0x10

# Token types.
TOK_COLMETADATA = 0x81
TOK_ERROR = 0xAA
TOK_INFO = 0xAB
TOK_RETURNVALUE = 0xAC
TOK_LOGINACK = 0xAD
TOK_ROW = 0xD1
TOK_ENVCHANGE = 0xE3
TOK_DONE = 0xFD
TOK_DONEPROC = 0xFE
TOK_DONEINPROC = 0xFF
TOK_RETURNSTATUS = 0x79

DONE_FINAL = 0x00
DONE_MORE = 0x01
DONE_ERROR = 0x02
# In the protocol, but SQL Server never sets it; neither does the stand-in.
DONE_INXACT = 0x04
DONE_COUNT = 0x10
DONE_ATTN = 0x20

# The command a DONE token names (CurCmd): the numbers of SQL Server's statement tokens. Clients such
# as Microsoft's drivers take a statement's row count by the command its DONE names.
CMD_NONE = 0x00
CMD_SET_ON = 0xB9
CMD_SET_OFF = 0xBA
CMD_SELECT = 0xC1
CMD_INSERT = 0xC3
CMD_DELETE = 0xC4
CMD_UPDATE = 0xC5
CMD_CREATE_TABLE = 0xC6
CMD_DROP_TABLE = 0xC7
CMD_CREATE_INDEX = 0xC8
CMD_DROP_INDEX = 0xC9
CMD_CREATE_VIEW = 0xCF
CMD_DROP_VIEW = 0xD0
CMD_BEGIN_TRAN = 0xD4
CMD_END_TRAN = 0xD5
CMD_EXECUTE = 0xE0
CMD_SET = 0xF9
# The attention acknowledgment's: the number of the DONE token itself.
CMD_ATTENTION = 0xFD
CMD_MERGE = 0x117

ENV_DATABASE = 1
ENV_LANGUAGE = 2
ENV_PACKETSIZE = 4
ENV_COLLATION = 7
ENV_BEGIN_TRAN = 8
ENV_COMMIT_TRAN = 9
ENV_ROLLBACK_TRAN = 10

# Data types.
T_NULL = 0x1F
T_INT1 = 0x30
T_BIT = 0x32
T_INT2 = 0x34
T_INT4 = 0x38
T_DATETIM4 = 0x3A
T_FLT4 = 0x3B
T_MONEY = 0x3C
T_DATETIME = 0x3D
T_FLT8 = 0x3E
T_MONEY4 = 0x7A
T_INT8 = 0x7F
T_GUID = 0x24
T_INTN = 0x26
T_DECIMAL = 0x37
T_NUMERIC = 0x3F
T_BITN = 0x68
T_DECIMALN = 0x6A
T_NUMERICN = 0x6C
T_FLTN = 0x6D
T_MONEYN = 0x6E
T_DATETIMN = 0x6F
T_DATEN = 0x28
T_TIMEN = 0x29
T_DATETIME2N = 0x2A
T_DATETIMEOFFSETN = 0x2B
T_CHAR = 0x2F
T_VARCHAR = 0x27
T_BINARY = 0x2D
T_VARBINARY = 0x25
T_BIGVARBINARY = 0xA5
T_BIGVARCHAR = 0xA7
T_BIGBINARY = 0xAD
T_BIGCHAR = 0xAF
T_NVARCHAR = 0xE7
T_NCHAR = 0xEF
T_XML = 0xF1
T_TEXT = 0x23
T_IMAGE = 0x22
T_NTEXT = 0x63
T_SSVARIANT = 0x62

FIXED_SIZES = {T_NULL: 0, T_INT1: 1, T_BIT: 1, T_INT2: 2, T_INT4: 4, T_DATETIM4: 4, T_FLT4: 4,
               T_MONEY: 8, T_DATETIME: 8, T_FLT8: 8, T_MONEY4: 4, T_INT8: 8}
BYTELEN_TYPES = {T_GUID, T_INTN, T_BITN, T_FLTN, T_MONEYN, T_DATETIMN, T_DECIMALN, T_NUMERICN,
                 T_DECIMAL, T_NUMERIC, T_CHAR, T_VARCHAR, T_BINARY, T_VARBINARY}
SCALED_TYPES = {T_TIMEN, T_DATETIME2N, T_DATETIMEOFFSETN}
USHORT_CHAR_TYPES = {T_BIGVARCHAR, T_BIGCHAR, T_NVARCHAR, T_NCHAR}
USHORT_BIN_TYPES = {T_BIGVARBINARY, T_BIGBINARY}
LONGLEN_TYPES = {T_TEXT, T_NTEXT, T_IMAGE}
UNICODE_TYPES = {T_NVARCHAR, T_NCHAR, T_NTEXT}

PLP_NULL = 0xFFFFFFFFFFFFFFFF
PLP_UNKNOWN = 0xFFFFFFFFFFFFFFFE

# SQL_Latin1_General_CP1_CI_AS: LCID 0x0409, case- and width-insensitive, sort order 52 (code
# page 1252). Clients take the code page of a char column from it.
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
CODE_PAGE = 'cp1252'


def to_code_page(text):
    """Unicode text as SQL Server converts it into code page 1252 (a varchar column or value): each
    UTF-16 unit the code page cannot hold becomes "?", so a character beyond the basic plane (a
    surrogate pair) becomes "??". SQL Server gives some characters a look-alike instead ("best
    fit"); the stand-in does not."""
    try:
        text.encode(CODE_PAGE)
        return text
    except UnicodeEncodeError:
        pass
    out = []
    for ch in text:
        try:
            ch.encode(CODE_PAGE)
            out.append(ch)
        except UnicodeEncodeError:
            out.append('??' if ord(ch) > 0xFFFF else '?')
    return ''.join(out)


def code_page_bytes(text):
    try:
        return text.encode(CODE_PAGE)
    except UnicodeEncodeError:
        return to_code_page(text).encode(CODE_PAGE)


def _text_encoder(codec):
    if codec == CODE_PAGE:
        return code_page_bytes
    return lambda text: text.encode(codec)


EPOCH_1900 = datetime.date(1900, 1, 1)
DATE_BASE_ORDINAL = 1  # date(1, 1, 1).toordinal()


class ProtocolError(Exception):
    pass


class Reader:
    """Reads the fields of one message (the payload of all its packets, joined)."""

    __slots__ = ('data', 'pos')

    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ProtocolError('message ends early')
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('<H', self.take(2))[0]

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def u64(self):
        return struct.unpack('<Q', self.take(8))[0]

    def b_varchar(self):
        return self.take(self.u8() * 2).decode('utf-16-le')

    def us_varchar(self):
        return self.take(self.u16() * 2).decode('utf-16-le')

    def at_end(self):
        return self.pos >= len(self.data)


def skip_all_headers(r):
    """Skips the ALL_HEADERS block that opens batches, RPCs and transaction requests."""
    total = struct.unpack('<I', r.data[r.pos:r.pos + 4])[0]
    # A pre-7.2 client sends none; its text starts right away. A real header block is at least the
    # 4-byte total and one 6-byte header.
    if total >= 4 and r.pos + total <= len(r.data) and total < 4096:
        r.pos += total


# ---------------------------------------------------------------- pre-login and login

def parse_prelogin(data):
    options = {}
    pos = 0
    while pos < len(data) and data[pos] != 0xFF:
        token, off, length = struct.unpack('>BHH', data[pos:pos + 5])
        options[token] = data[off:off + length]
        pos += 5
    return options


def build_prelogin_reply():
    # VERSION (SQL Server 2019, 15.0.2000), ENCRYPTION NOT_SUP, INSTOPT (empty name), THREADID none,
    # MARS off.
    fields = [(0, struct.pack('>IH', 0x0F0007D0, 0)), (1, b'\x02'), (2, b'\x00'), (3, b''), (4, b'\x00')]
    header_len = 5 * len(fields) + 1
    table = bytearray()
    payload = bytearray()
    for token, value in fields:
        table += struct.pack('>BHH', token, header_len + len(payload), len(value))
        payload += value
    return bytes(table + b'\xff' + payload)


def _decode_password(raw):
    return bytes(((b ^ 0xA5) >> 4) | (((b ^ 0xA5) & 0x0F) << 4) for b in raw).decode('utf-16-le')


def parse_login7(data):
    (length, tds_version, packet_size, _prog_ver, client_pid, _conn_id, flags1, flags2, type_flags,
     flags3, _tz, lcid) = struct.unpack('<IIIIIIBBBBiI', data[:36])

    def field(index):
        off, count = struct.unpack('<HH', data[36 + 4 * index:40 + 4 * index])
        return data[off:off + count * 2]

    return {
        'tds_version': tds_version,
        'packet_size': packet_size,
        'client_pid': client_pid,
        'host': field(0).decode('utf-16-le'),
        'user': field(1).decode('utf-16-le'),
        'password': _decode_password(field(2)),
        'app': field(3).decode('utf-16-le'),
        'server': field(4).decode('utf-16-le'),
        'library': field(6).decode('utf-16-le'),
        'language': field(7).decode('utf-16-le'),
        'database': field(8).decode('utf-16-le'),
        'flags': (flags1, flags2, type_flags, flags3),
    }


# ---------------------------------------------------------------- reply tokens

def b_varchar(s):
    e = s.encode('utf-16-le')
    return bytes([len(e) // 2]) + e


def us_varchar(s):
    e = s.encode('utf-16-le')
    return struct.pack('<H', len(e) // 2) + e


def token_loginack(prog_name='Microsoft SQL Server', version=(15, 0, 2000)):
    body = (b'\x01' + bytes([0x74, 0x00, 0x00, 0x04]) + b_varchar(prog_name)
            + bytes([version[0], version[1], version[2] >> 8, version[2] & 0xFF]))
    return bytes([TOK_LOGINACK]) + struct.pack('<H', len(body)) + body


def token_envchange_str(kind, new, old):
    body = bytes([kind]) + b_varchar(new) + b_varchar(old)
    return bytes([TOK_ENVCHANGE]) + struct.pack('<H', len(body)) + body


def token_envchange_bytes(kind, new, old):
    body = bytes([kind, len(new)]) + new + bytes([len(old)]) + old
    return bytes([TOK_ENVCHANGE]) + struct.pack('<H', len(body)) + body


def token_message(is_error, number, state, cls, text, server='', proc='', line=1):
    body = (struct.pack('<iBB', number, state, cls) + us_varchar(text) + b_varchar(server)
            + b_varchar(proc) + struct.pack('<i', line))
    return bytes([TOK_ERROR if is_error else TOK_INFO]) + struct.pack('<H', len(body)) + body


def token_done(status=DONE_FINAL, count=None, token=TOK_DONE, curcmd=CMD_NONE):
    if count is not None:
        status |= DONE_COUNT
    return struct.pack('<BHHQ', token, status, curcmd, count or 0)


# SQL Server acknowledges an attention with a message of its own holding this token alone.
ATTENTION_ACK = token_done(DONE_ATTN, curcmd=CMD_ATTENTION)


def token_returnstatus(value):
    return struct.pack('<Bi', TOK_RETURNSTATUS, value)


# ---------------------------------------------------------------- values in parameters

def _days_to_date(days_since_0001):
    return datetime.date.fromordinal(days_since_0001 + DATE_BASE_ORDINAL)


def _micro_from_units(units, scale):
    """Microseconds of a time in units of 10^-scale seconds: what PostgreSQL keeps. A 7th digit is
    cut off, never rounded: rounding up could carry 23:59:59.9999999 into the next day (or past
    9999-12-31), where SQL Server keeps it in its own."""
    if scale <= 6:
        return units * 10 ** (6 - scale)
    return units // 10 ** (scale - 6)


_DAY_MICRO = 86400 * 10 ** 6


def _day_micro(micro):
    if micro >= _DAY_MICRO:
        # Ticks of a day and more: no time of day (the reader refuses the value with 8023).
        raise ValueError('a time of day of %d microseconds' % micro)
    return micro


def _time_from_micro(micro):
    seconds, micro = divmod(_day_micro(micro), 10 ** 6)
    minutes, seconds = divmod(seconds, 60)
    hours, minutes = divmod(minutes, 60)
    return datetime.time(hours, minutes, seconds, micro)


def _datetime_from_micro(day, micro):
    return datetime.datetime.combine(day, datetime.time()) + datetime.timedelta(microseconds=_day_micro(micro))


def _time_len(scale):
    return 3 if scale <= 2 else 4 if scale <= 4 else 5


def datetime_from_legacy(days, ticks):
    # DATETIME: days since 1900-01-01 and 1/300 s ticks since midnight; the value is kept at the
    # millisecond SQL Server shows (.003, .007, ...).
    ms = (ticks * 10 + 1) // 3
    return datetime.datetime.combine(EPOCH_1900 + datetime.timedelta(days=days), datetime.time()) \
        + datetime.timedelta(milliseconds=ms)


def read_type_info(r):
    t = r.u8()
    info = {'type': t}
    if t in FIXED_SIZES:
        info['len'] = FIXED_SIZES[t]
    elif t in (T_DECIMALN, T_NUMERICN, T_DECIMAL, T_NUMERIC):
        info['len'] = r.u8()
        info['precision'] = r.u8()
        info['scale'] = r.u8()
    elif t in BYTELEN_TYPES:
        info['len'] = r.u8()
    elif t == T_DATEN:
        pass
    elif t in SCALED_TYPES:
        info['scale'] = r.u8()
    elif t in USHORT_CHAR_TYPES:
        info['len'] = r.u16()
        info['collation'] = r.take(5)
    elif t in USHORT_BIN_TYPES:
        info['len'] = r.u16()
    elif t in (T_TEXT, T_NTEXT):
        info['len'] = r.u32()
        info['collation'] = r.take(5)
    elif t == T_IMAGE:
        info['len'] = r.u32()
    elif t == T_XML:
        if r.u8():
            r.b_varchar()
            r.b_varchar()
            r.us_varchar()
        info['len'] = 0xFFFF
    elif t == T_SSVARIANT:
        info['len'] = r.u32()
    else:
        raise ProtocolError('unsupported data type 0x%02X' % t)
    return info


def _read_plp(r):
    total = r.u64()
    if total == PLP_NULL:
        return None
    parts = []
    while True:
        n = r.u32()
        if n == 0:
            break
        parts.append(r.take(n))
    return b''.join(parts)


# SQL Server's decimals have up to 38 digits; Python's default context keeps 28 and would round
# (scaleb) or refuse (quantize) the rest.
EXACT = decimal.Context(prec=80)


def _decimal_from(sign, magnitude, scale):
    d = decimal.Decimal(magnitude).scaleb(-scale, EXACT)
    return d if sign else -d


def _char_codec(info):
    return 'utf-16-le' if info['type'] in UNICODE_TYPES else CODE_PAGE


class InvalidValue:
    """A parameter's value that its type cannot hold (a date-time whose day lies beyond the
    calendar's ends, text that is no UTF-16, ...): read whole, so that the rest of the request can
    be read, and refused when the request runs."""

    def __init__(self, reason):
        self.reason = reason

    def __repr__(self):
        return 'InvalidValue(%r)' % self.reason


def read_value(r, info):
    """The Python value of a parameter: None, int, float, Decimal, str, bytes, date, time,
    datetime, UUID, or InvalidValue."""
    try:
        return _read_value(r, info)
    except (ValueError, OverflowError) as e:
        # Each type's bytes are taken before they are converted: the reader stands after the value.
        return InvalidValue(str(e))


def _read_value(r, info):
    t = info['type']
    if t in FIXED_SIZES:
        raw = r.take(info['len'])
        return _fixed_value(t, raw)
    if t in (T_DECIMALN, T_NUMERICN, T_DECIMAL, T_NUMERIC):
        n = r.u8()
        if n == 0:
            return None
        raw = r.take(n)
        return _decimal_from(raw[0], int.from_bytes(raw[1:], 'little'), info['scale'])
    if t in BYTELEN_TYPES:
        n = r.u8()
        if n == 0:
            return None
        raw = r.take(n)
        if t == T_GUID:
            return uuid.UUID(bytes_le=raw)
        if t == T_INTN:
            return int.from_bytes(raw, 'little', signed=True)
        if t == T_BITN:
            return 1 if raw[0] else 0
        if t == T_FLTN:
            return struct.unpack('<f' if n == 4 else '<d', raw)[0]
        if t == T_MONEYN:
            return _money(raw)
        if t == T_DATETIMN:
            return _fixed_value(T_DATETIME if n == 8 else T_DATETIM4, raw)
        if t in (T_CHAR, T_VARCHAR):
            return raw.decode(CODE_PAGE)
        return bytes(raw)
    if t == T_DATEN:
        n = r.u8()
        if n == 0:
            return None
        return _days_to_date(int.from_bytes(r.take(3), 'little'))
    if t in SCALED_TYPES:
        n = r.u8()
        if n == 0:
            return None
        raw = r.take(n)
        scale = info['scale']
        tl = _time_len(scale)
        micro = _micro_from_units(int.from_bytes(raw[:tl], 'little'), scale)
        if t == T_TIMEN:
            return _time_from_micro(micro)
        value = _datetime_from_micro(_days_to_date(int.from_bytes(raw[tl:tl + 3], 'little')), micro)
        if t == T_DATETIMEOFFSETN:
            offset = struct.unpack('<h', raw[tl + 3:tl + 5])[0]
            value = value.replace(tzinfo=datetime.timezone.utc).astimezone(
                datetime.timezone(datetime.timedelta(minutes=offset)))
        return value
    if t in USHORT_CHAR_TYPES or t in USHORT_BIN_TYPES or t == T_XML:
        if info['len'] == 0xFFFF:
            raw = _read_plp(r)
        else:
            n = r.u16()
            raw = None if n == 0xFFFF else r.take(n)
        if raw is None:
            return None
        if t in USHORT_BIN_TYPES:
            return bytes(raw)
        if t == T_XML:
            return bytes(raw).decode('utf-16-le')
        return bytes(raw).decode(_char_codec(info))
    if t in LONGLEN_TYPES:
        n = r.u32()
        if n == 0xFFFFFFFF:
            return None
        raw = bytes(r.take(n))
        return raw if t == T_IMAGE else raw.decode(_char_codec(info))
    raise ProtocolError('unsupported data type 0x%02X' % t)


def _money(raw):
    if len(raw) == 4:
        v = struct.unpack('<i', raw)[0]
    else:
        hi, lo = struct.unpack('<iI', raw)
        v = (hi << 32) | lo
    return decimal.Decimal(v).scaleb(-4)


def _fixed_value(t, raw):
    if t == T_NULL:
        return None
    if t in (T_INT1,):
        return raw[0]
    if t == T_BIT:
        return 1 if raw[0] else 0
    if t in (T_INT2, T_INT4, T_INT8):
        return int.from_bytes(raw, 'little', signed=True)
    if t == T_FLT4:
        return struct.unpack('<f', raw)[0]
    if t == T_FLT8:
        return struct.unpack('<d', raw)[0]
    if t in (T_MONEY, T_MONEY4):
        return _money(raw)
    if t == T_DATETIME:
        days, ticks = struct.unpack('<iI', raw)
        return datetime_from_legacy(days, ticks)
    if t == T_DATETIM4:
        days, minutes = struct.unpack('<HH', raw)
        return datetime.datetime.combine(EPOCH_1900 + datetime.timedelta(days=days), datetime.time()) \
            + datetime.timedelta(minutes=minutes)
    raise ProtocolError('unsupported data type 0x%02X' % t)


def type_name(info):
    """A short name of a parameter's wire type, for logs."""
    names = {T_INTN: 'INTN', T_BITN: 'BITN', T_FLTN: 'FLTN', T_DECIMALN: 'DECIMALN', T_NUMERICN: 'NUMERICN',
             T_MONEYN: 'MONEYN', T_DATETIMN: 'DATETIMN', T_DATEN: 'DATEN', T_TIMEN: 'TIMEN',
             T_DATETIME2N: 'DATETIME2N', T_DATETIMEOFFSETN: 'DATETIMEOFFSETN', T_GUID: 'GUID',
             T_BIGVARCHAR: 'BIGVARCHAR', T_BIGCHAR: 'BIGCHAR', T_NVARCHAR: 'NVARCHAR', T_NCHAR: 'NCHAR',
             T_BIGVARBINARY: 'BIGVARBINARY', T_BIGBINARY: 'BIGBINARY', T_TEXT: 'TEXT', T_NTEXT: 'NTEXT',
             T_IMAGE: 'IMAGE', T_XML: 'XML'}
    name = names.get(info['type'], '0x%02X' % info['type'])
    if 'len' in info:
        name += '(%s)' % ('max' if info['len'] == 0xFFFF else info['len'])
    if 'precision' in info:
        name += '(%d,%d)' % (info['precision'], info['scale'])
    if 'scale' in info and 'precision' not in info:
        name += '(%d)' % info['scale']
    return name


# ---------------------------------------------------------------- values in results

class Column:
    """How one result column goes on the wire: its TYPE_INFO and an encoder of its values."""

    __slots__ = ('name', 'type_info', 'encode', 'flags', 'table_name', 'sql_type')

    def __init__(self, name, type_info, encode, sql_type, flags=0x0009, table_name=None):
        self.name = name
        self.type_info = type_info
        self.encode = encode
        self.sql_type = sql_type
        self.flags = flags
        self.table_name = table_name


def colmetadata(columns):
    out = bytearray([TOK_COLMETADATA])
    out += struct.pack('<H', len(columns))
    for c in columns:
        out += struct.pack('<IH', 0, c.flags)
        out += c.type_info
        if c.type_info[0] in LONGLEN_TYPES:
            parts = ['dbo', c.table_name or '']
            out += bytes([len(parts)])
            for p in parts:
                out += us_varchar(p)
        out += b_varchar(c.name)
    return bytes(out)


_NULL1 = b'\x00'
_NULL2 = b'\xff\xff'
_NULL_PLP = b'\xff' * 8
_NULL_TEXT = b'\x00'
_TEXTPTR = b'\x10' + b'\x00' * 16 + b'\x00' * 8
_pack_i = struct.Struct('<Bi').pack
_pack_q = struct.Struct('<Bq').pack
_pack_h = struct.Struct('<Bh').pack
_pack_d = struct.Struct('<Bd').pack
_pack_f = struct.Struct('<Bf').pack
_pack_len16 = struct.Struct('<H').pack
_pack_len32 = struct.Struct('<I').pack
_pack_plp_head = struct.Struct('<QI').pack
_PLP_CHUNK = 1 << 30


def _plp(raw):
    n = len(raw)
    if n == 0:
        return b'\x00' * 12
    return b''.join((_pack_plp_head(n, n), raw, b'\x00\x00\x00\x00'))


def enc_int(size):
    if size == 4:
        return lambda v: _NULL1 if v is None else _pack_i(4, v)
    if size == 8:
        return lambda v: _NULL1 if v is None else _pack_q(8, v)
    if size == 2:
        return lambda v: _NULL1 if v is None else _pack_h(2, v)
    return lambda v: _NULL1 if v is None else bytes((1, v))


def enc_bit(v):
    return _NULL1 if v is None else (b'\x01\x01' if v else b'\x01\x00')


def enc_float(size):
    if size == 8:
        return lambda v: _NULL1 if v is None else _pack_d(8, v)
    return lambda v: _NULL1 if v is None else _pack_f(4, v)


def decimal_size(precision):
    return 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17


def enc_decimal(precision, scale):
    size = decimal_size(precision)
    q = decimal.Decimal(1).scaleb(-scale)

    def encode(v):
        if v is None:
            return _NULL1
        if not isinstance(v, decimal.Decimal):
            v = decimal.Decimal(str(v))
        n = int(v.quantize(q, rounding=decimal.ROUND_HALF_UP, context=EXACT).scaleb(scale, EXACT))
        return bytes((size, 0 if n < 0 else 1)) + abs(n).to_bytes(size - 1, 'little')
    return encode


def enc_money(v):
    if v is None:
        return _NULL1
    n = int(decimal.Decimal(v).scaleb(4).to_integral_value(decimal.ROUND_HALF_UP))
    return struct.pack('<BiI', 8, n >> 32, n & 0xFFFFFFFF)


def legacy_datetime_parts(v):
    """DATETIME's days and 1/300 s ticks of a datetime, rounded as SQL Server rounds."""
    if isinstance(v, datetime.datetime) and v.tzinfo is not None:
        v = v.replace(tzinfo=None)
    days = (v.date() - EPOCH_1900).days
    micro = ((v.hour * 60 + v.minute) * 60 + v.second) * 10 ** 6 + v.microsecond
    ticks = (micro * 300 + 500000) // 10 ** 6
    if ticks >= 300 * 86400:
        days += 1
        ticks -= 300 * 86400
    return days, ticks


def enc_datetime(v):
    if v is None:
        return _NULL1
    if not isinstance(v, datetime.datetime):
        v = datetime.datetime.combine(v, datetime.time())
    days, ticks = legacy_datetime_parts(v)
    return struct.pack('<BiI', 8, days, ticks)


def _time_units(t, scale):
    micro = ((t.hour * 60 + t.minute) * 60 + t.second) * 10 ** 6 + t.microsecond
    if scale >= 6:
        return micro * 10 ** (scale - 6)
    return micro // 10 ** (6 - scale)


def enc_datetime2(scale):
    tl = _time_len(scale)
    total = bytes((tl + 3,))

    def encode(v):
        if v is None:
            return _NULL1
        if v.tzinfo is not None:
            v = v.replace(tzinfo=None)
        return b''.join((total, _time_units(v, scale).to_bytes(tl, 'little'),
                         (v.toordinal() - DATE_BASE_ORDINAL).to_bytes(3, 'little')))
    return encode


def enc_datetimeoffset(scale):
    tl = _time_len(scale)
    total = bytes((tl + 5,))

    def encode(v):
        if v is None:
            return _NULL1
        offset = int(v.utcoffset().total_seconds() // 60) if v.tzinfo else 0
        u = v.astimezone(datetime.timezone.utc).replace(tzinfo=None) if v.tzinfo else v
        return b''.join((total, _time_units(u, scale).to_bytes(tl, 'little'),
                         (u.toordinal() - DATE_BASE_ORDINAL).to_bytes(3, 'little'), struct.pack('<h', offset)))
    return encode


def enc_date(v):
    if v is None:
        return _NULL1
    return b'\x03' + (v.toordinal() - DATE_BASE_ORDINAL).to_bytes(3, 'little')


def enc_time(scale):
    tl = _time_len(scale)
    head = bytes((tl,))
    return lambda v: _NULL1 if v is None else head + _time_units(v, scale).to_bytes(tl, 'little')


def enc_guid(v):
    if v is None:
        return _NULL1
    if not isinstance(v, uuid.UUID):
        v = uuid.UUID(str(v))
    return b'\x10' + v.bytes_le


def _to_text(v):
    return v if isinstance(v, str) else str(v)


def enc_chars(codec, plp):
    to_bytes = _text_encoder(codec)
    if plp:
        return lambda v: _NULL_PLP if v is None else _plp(to_bytes(_to_text(v)))

    def encode(v):
        if v is None:
            return _NULL2
        raw = to_bytes(_to_text(v))
        return _pack_len16(len(raw)) + raw
    return encode


def enc_binary(plp):
    if plp:
        return lambda v: _NULL_PLP if v is None else _plp(bytes(v))

    def encode(v):
        if v is None:
            return _NULL2
        raw = bytes(v)
        return _pack_len16(len(raw)) + raw
    return encode


def enc_text(codec):
    to_bytes = None if codec is None else _text_encoder(codec)

    def encode(v):
        if v is None:
            return _NULL_TEXT
        raw = bytes(v) if to_bytes is None else to_bytes(_to_text(v))
        return b''.join((_TEXTPTR, _pack_len32(len(raw)), raw))
    return encode


def char_type_info(t, length):
    return bytes((t,)) + _pack_len16(length) + COLLATION


def returnvalue(ordinal, name, column, value):
    """A RETURNVALUE token: an output parameter of the procedure called."""
    return b''.join((bytes((TOK_RETURNVALUE,)), struct.pack('<H', ordinal), b_varchar(name), b'\x01',
                     struct.pack('<IH', 0, column.flags), column.type_info, column.encode(value)))


class PacketWriter:
    """Collects the tokens of one reply and sends them as packets of the negotiated size. Whole
    packets go out as soon as they are full, so that a long result streams."""

    def __init__(self, sock, packet_size=4096):
        self.sock = sock
        self.packet_size = packet_size
        self.buf = bytearray()
        self.packet_id = 1

    def write(self, data):
        self.buf += data
        if len(self.buf) >= 8 * self.packet_size:
            self._send_full()

    def _send_full(self):
        body = self.packet_size - 8
        n_full = len(self.buf) // body
        # Keep at least one byte back: the last packet of a reply carries EOM.
        if n_full * body == len(self.buf):
            n_full -= 1
        if n_full <= 0:
            return
        out = bytearray()
        mv = memoryview(self.buf)
        for i in range(n_full):
            out += struct.pack('>BBHHBB', PKT_REPLY, 0, self.packet_size, 0, self.packet_id & 0xFF, 0)
            out += mv[i * body:(i + 1) * body]
            self.packet_id += 1
        mv.release()
        del self.buf[:n_full * body]
        self.sock.sendall(out)

    def flush(self, eom=True):
        self._send_full()
        if not self.buf and not eom:
            return
        status = STATUS_EOM if eom else 0
        data = bytes(self.buf)
        self.buf.clear()
        self.sock.sendall(struct.pack('>BBHHBB', PKT_REPLY, status, len(data) + 8, 0, self.packet_id & 0xFF, 0) + data)
        self.packet_id += 1
