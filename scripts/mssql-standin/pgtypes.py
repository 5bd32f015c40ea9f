"""SQL Server's data types on PostgreSQL: a domain per type (per length where the type has one) in
schema mssql, and how a result column of each is presented in TDS.

A domain's name says which SQL Server type it stands for (mssql.nvarchar_100, mssql.decimal_18_2,
mssql.datetime): a column of a domain is presented as that type. Other columns are presented by
their PostgreSQL base type."""

import datetime
import decimal
import re
import struct

import errors
import tds

SCHEMA = 'mssql'

# The code-page (1252) types, by domain name: a value written to a column of one goes through
# mssql.code_page, as SQL Server converts Unicode text into the column's code page.
_CODE_PAGE_DOMAIN = re.compile(r'^(varchar_max|text|(var)?char_\d+)$')


def is_code_page_domain(name):
    return bool(_CODE_PAGE_DOMAIN.match(name))


def _code_page_class():
    """A regular expression class (PostgreSQL's syntax) of the characters of code page 1252."""
    upper = ''.join(bytes([b]).decode(tds.CODE_PAGE, 'ignore') for b in range(0x80, 0xA0))
    return '\\u0001-\\u007F\\u00A0-\\u00FF' + ''.join('\\u%04X' % ord(ch) for ch in upper)


# Fixed domains: name -> (base type, check or '').
FIXED_DOMAINS = {
    'int': ('integer', ''),
    'bigint': ('bigint', ''),
    'smallint': ('smallint', ''),
    'tinyint': ('smallint', 'CHECK (VALUE BETWEEN 0 AND 255)'),
    # bit over smallint, not boolean: T-SQL compares and assigns bit with 0 and 1.
    'bit': ('smallint', 'CHECK (VALUE IN (0, 1))'),
    'money': ('numeric(19,4)', ''),
    'smallmoney': ('numeric(10,4)', ''),
    'float': ('double precision', ''),
    'real': ('real', ''),
    'datetime': ('timestamp(3)', ''),
    # Microseconds, as written: a value is rounded to the minute on its way into a column (a
    # value rounded to the second first would round twice).
    'smalldatetime': ('timestamp', ''),
    'datetime2': ('timestamp(6)', ''),
    'date': ('date', ''),
    'time': ('time(6)', ''),
    'datetimeoffset': ('timestamptz', ''),
    'nvarchar_max': ('text', ''),
    'varchar_max': ('text', ''),
    'ntext': ('text', ''),
    'text': ('text', ''),
    'varbinary_max': ('bytea', ''),
    'image': ('bytea', ''),
    'uniqueidentifier': ('uuid', ''),
    'xml': ('text', ''),
}

# The ranges of the old date-time types, as checks of their domains: a value outside is refused
# (error 242 or 296) wherever it is written or cast to the type, and nothing is stored (a literal
# is refused before its statement runs, convert_literal). DATETIME's last value is 9999-12-31
# 23:59:59.997; .998 rounds down to it, .999 up past the end. SMALLDATETIME's is 2079-06-06 23:59,
# which 23:59:29.998 rounds down to. Each check's last element tells it from an older one.
RANGE_CONSTRAINTS = {
    'datetime': ('mssql_datetime_range',
                 "CHECK (VALUE >= '1753-01-01' AND VALUE <= '9999-12-31 23:59:59.998')", '23:59:59.998'),
    'smalldatetime': ('mssql_smalldatetime_range',
                      "CHECK (mssql.smalldatetime_round(VALUE) BETWEEN '1900-01-01' AND '2079-06-06 23:59')",
                      'smalldatetime_round'),
}

# The comparisons of the old date-time types with themselves: PostgreSQL then takes a literal
# compared with a column of such a type for a value of the type, as SQL Server converts it, so that
# the literal is checked and converted as one written to the column (convert_literal).
COMPARISONS = (('=', 'eq'), ('<>', 'ne'), ('<', 'lt'), ('<=', 'le'), ('>', 'gt'), ('>=', 'ge'))

# Type names T-SQL may write, with their synonyms.
TYPE_NAMES = {
    'int', 'integer', 'bigint', 'smallint', 'tinyint', 'bit', 'decimal', 'dec', 'numeric', 'money', 'smallmoney',
    'float', 'real', 'datetime', 'datetime2', 'smalldatetime', 'date', 'time', 'datetimeoffset', 'nvarchar',
    'varchar', 'nchar', 'char', 'character', 'ntext', 'text', 'varbinary', 'binary', 'image', 'uniqueidentifier',
    'sysname', 'xml', 'nationalcharactervarying',
}


def domain_name(type_name, args, in_cast=False):
    """The mssql domain (its name without schema) for a T-SQL type name and its arguments (strings,
    'max' allowed), and the SQL that creates it."""
    t = type_name.lower()
    args = [a.lower() for a in args]
    if t == 'integer':
        t = 'int'
    if t == 'dec':
        t = 'decimal'
    if t == 'character':
        t = 'char'
    if t == 'sysname':
        t, args = 'nvarchar', ['128']
    if t in ('decimal', 'numeric'):
        p = int(args[0]) if args else 18
        s = int(args[1]) if len(args) > 1 else 0
        return '%s_%d_%d' % (t, p, s), 'numeric(%d,%d)' % (p, s), ''
    if t == 'float':
        if args and int(args[0]) <= 24:
            t = 'real'
        return t, FIXED_DOMAINS[t][0], FIXED_DOMAINS[t][1]
    if t in ('datetime2', 'time', 'datetimeoffset'):
        scale = int(args[0]) if args else 7
        if scale == 7:
            return t, FIXED_DOMAINS[t][0], ''
        base = {'datetime2': 'timestamp(%d)', 'time': 'time(%d)', 'datetimeoffset': 'timestamptz(%d)'}[t]
        return '%s_%d' % (t, scale), base % min(scale, 6), ''
    if t in ('nvarchar', 'varchar', 'nchar', 'char', 'varbinary', 'binary'):
        # Without a length: 1 in a declaration, 30 in CAST and CONVERT.
        n = args[0] if args else ('30' if in_cast else '1')
        if n == 'max':
            if t in ('nchar', 'char', 'binary'):
                raise ValueError('max is not a length of %s' % t)
            return t + '_max', FIXED_DOMAINS[t + '_max'][0], FIXED_DOMAINS[t + '_max'][1]
        n = int(n)
        if t in ('varbinary', 'binary'):
            return '%s_%d' % (t, n), 'bytea', 'CONSTRAINT mssql_length CHECK (octet_length(VALUE) <= %d)' % n
        base = ('varchar(%d)' if t in ('nvarchar', 'varchar') else 'char(%d)') % n
        return '%s_%d' % (t, n), base, ''
    if t in FIXED_DOMAINS:
        return t, FIXED_DOMAINS[t][0], FIXED_DOMAINS[t][1]
    raise ValueError('unknown type %s' % type_name)


def _ensure_range_constraints(cur):
    """The range checks of the old date-time domains, also on domains an older stand-in made
    without them or with an older check (NOT VALID: values stored before stay as they are)."""
    for domain, (name, check, mark) in RANGE_CONSTRAINTS.items():
        cur.execute("SELECT pg_get_constraintdef(oid) FROM pg_constraint WHERE conname = %s AND contypid = "
                    "(SELECT t.oid FROM pg_type t WHERE t.typname = %s AND t.typnamespace = %s::regnamespace)",
                    (name, domain, SCHEMA))
        row = cur.fetchone()
        if row and mark in row[0]:
            continue
        if row:
            cur.execute('ALTER DOMAIN %s."%s" DROP CONSTRAINT %s' % (SCHEMA, domain, name))
        cur.execute('ALTER DOMAIN %s."%s" ADD CONSTRAINT %s %s NOT VALID' % (SCHEMA, domain, name, check))


def _ensure_comparisons(cur):
    for domain in RANGE_CONSTRAINTS:
        for operator, name in COMPARISONS:
            function = '%s.%s_%s' % (SCHEMA, domain, name)
            cur.execute('CREATE OR REPLACE FUNCTION %s(a %s."%s", b %s."%s") RETURNS boolean LANGUAGE sql '
                        'IMMUTABLE AS $$ SELECT a::timestamp %s b::timestamp $$'
                        % (function, SCHEMA, domain, SCHEMA, domain, operator))
            cur.execute("SELECT 1 FROM pg_operator WHERE oprname = %s AND oprleft = %s::regtype "
                        "AND oprright = %s::regtype", (operator, '%s."%s"' % (SCHEMA, domain),
                                                       '%s."%s"' % (SCHEMA, domain)))
            if not cur.fetchone():
                cur.execute('CREATE OPERATOR %s.%s (LEFTARG = %s."%s", RIGHTARG = %s."%s", FUNCTION = %s)'
                            % (SCHEMA, operator, SCHEMA, domain, SCHEMA, domain, function))


def create_domain_sql(name, base, check):
    return 'CREATE DOMAIN %s."%s" AS %s %s' % (SCHEMA, name, base, check)


SETUP_SQL = r"""
CREATE SCHEMA IF NOT EXISTS mssql;
CREATE TABLE IF NOT EXISTS mssql.rpc_log(
    at timestamptz NOT NULL DEFAULT clock_timestamp(),
    app text, proc text, declaration text, wire_types text);
CREATE TABLE IF NOT EXISTS mssql.identifier_case(lower_name text PRIMARY KEY, name text NOT NULL);
CREATE OR REPLACE FUNCTION mssql.len(v text) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT length(rtrim(v, ' ')) $$;
CREATE OR REPLACE FUNCTION mssql.len(v bytea) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT octet_length(v) $$;
CREATE OR REPLACE FUNCTION mssql.datalength(v text) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT octet_length(convert_to(v, 'UTF8')) $$;
CREATE OR REPLACE FUNCTION mssql.datalength(v bytea) RETURNS integer LANGUAGE sql IMMUTABLE
    AS $$ SELECT octet_length(v) $$;
CREATE OR REPLACE FUNCTION mssql.scope_identity() RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RETURN lastval();
EXCEPTION WHEN object_not_in_prerequisite_state THEN
    RETURN NULL;
END $$;
-- DATETIME holds 1/300 s steps, shown as .000, .003, .007: a value written is rounded to the
-- nearest step (.999 becomes the next second).
CREATE OR REPLACE FUNCTION mssql.datetime_round(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
    SELECT date_trunc('day', v) + make_interval(secs =>
        round(round(extract(epoch FROM v - date_trunc('day', v)) * 300) * 10 / 3) / 1000.0)
$$;
-- SMALLDATETIME holds minutes: a value is rounded as a DATETIME first, then to the nearest minute
-- (29.998 s down, as it is 29.997 s; 29.999 s up).
CREATE OR REPLACE FUNCTION mssql.smalldatetime_round(v timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
    SELECT date_trunc('minute', mssql.datetime_round(v) + interval '30 seconds')
$$;
-- The rounding of the columns its trigger names: mssql_smalldatetime_round's to the minute,
-- mssql_datetime_round's to DATETIME's steps.
CREATE OR REPLACE FUNCTION mssql.datetime_columns_round() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    patch jsonb := '{}';
    row_value jsonb := to_jsonb(NEW);
    col text;
    written timestamp;
BEGIN
    FOREACH col IN ARRAY TG_ARGV LOOP
        written := (row_value->>col)::timestamp;
        IF written IS NOT NULL THEN
            patch := patch || jsonb_build_object(col, CASE WHEN TG_NAME = 'mssql_smalldatetime_round'
                THEN mssql.smalldatetime_round(written) ELSE mssql.datetime_round(written) END);
        END IF;
    END LOOP;
    NEW := jsonb_populate_record(NEW, patch);
    RETURN NEW;
END $$;
-- Unicode text written to a code-page column becomes what code page 1252 holds: each UTF-16 unit
-- it has no character for becomes "?" (a character beyond the basic plane, two units, "??"), as
-- SQL Server converts it. Kept apart from the check of a whole value, which is quicker.
CREATE OR REPLACE FUNCTION mssql.code_page(v text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
BEGIN
    PERFORM convert_to(v, 'WIN1252');
    RETURN v;
EXCEPTION WHEN untranslatable_character THEN
    RETURN regexp_replace(regexp_replace(v, '[\U00010000-\U0010FFFF]', '??', 'g'),
                          '[^{CODE_PAGE_CLASS}]', '?', 'g');
END $$;
CREATE OR REPLACE FUNCTION mssql.code_page_columns() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    patch jsonb := '{}';
    row_value jsonb := to_jsonb(NEW);
    col text;
    written text;
    kept text;
BEGIN
    FOREACH col IN ARRAY TG_ARGV LOOP
        written := row_value->>col;
        kept := mssql.code_page(written);
        IF kept IS DISTINCT FROM written THEN
            patch := patch || jsonb_build_object(col, kept);
        END IF;
    END LOOP;
    IF patch <> '{}' THEN
        NEW := jsonb_populate_record(NEW, patch);
    END IF;
    RETURN NEW;
END $$;
-- Trigger `name` of a table, calling `function` with the names of its columns of the mssql types
-- whose names match `types`: made, replaced, or dropped when there is no such column.
CREATE OR REPLACE FUNCTION mssql.column_trigger(rel oid, name text, function text, types text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    cols text;
BEGIN
    SELECT string_agg(quote_literal(a.attname), ',' ORDER BY a.attnum) INTO cols
      FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid
     WHERE a.attrelid = rel AND a.attnum > 0 AND NOT a.attisdropped
       AND t.typnamespace = 'mssql'::regnamespace AND t.typname ~ types;
    IF cols IS NOT NULL THEN
        EXECUTE format('CREATE OR REPLACE TRIGGER %I BEFORE INSERT OR UPDATE ON %s '
                       'FOR EACH ROW EXECUTE FUNCTION %s(%s)', name, rel::regclass, function, cols);
    ELSIF EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = rel AND tgname = name) THEN
        EXECUTE format('DROP TRIGGER %I ON %s', name, rel::regclass);
    END IF;
END $$;
-- The triggers a table's columns need: datetime and smalldatetime columns rounded, code-page
-- columns converted.
CREATE OR REPLACE FUNCTION mssql.column_triggers(rel oid) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM mssql.column_trigger(rel, 'mssql_datetime_round', 'mssql.datetime_columns_round', '^datetime$');
    PERFORM mssql.column_trigger(rel, 'mssql_smalldatetime_round', 'mssql.datetime_columns_round',
                                 '^smalldatetime$');
    PERFORM mssql.column_trigger(rel, 'mssql_code_page', 'mssql.code_page_columns', '{CODE_PAGE_DOMAIN}');
END $$;
-- Any table made or changed through the stand-in or straight on PostgreSQL gets the triggers.
CREATE OR REPLACE FUNCTION mssql.on_table_ddl() RETURNS event_trigger LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT objid FROM pg_event_trigger_ddl_commands()
             WHERE object_type = 'table' AND command_tag IN ('CREATE TABLE', 'ALTER TABLE') LOOP
        PERFORM mssql.column_triggers(r.objid);
    END LOOP;
END $$;
"""


def setup(conn):
    """Creates the schema, the fixed domains and the helpers, idempotently; several stand-ins may
    start at once on one database."""
    cur = conn.cursor()
    cur.execute('BEGIN')
    cur.execute('SELECT pg_advisory_xact_lock(7401)')
    cur.execute(SETUP_SQL.replace('{CODE_PAGE_CLASS}', _code_page_class())
                .replace('{CODE_PAGE_DOMAIN}', _CODE_PAGE_DOMAIN.pattern))
    cur.execute("SELECT typname FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace WHERE nspname = %s",
                (SCHEMA,))
    existing = {r[0] for r in cur.fetchall()}
    for name, (base, check) in FIXED_DOMAINS.items():
        if name not in existing:
            cur.execute(create_domain_sql(name, base, check))
    cur.execute("SELECT 1 FROM pg_event_trigger WHERE evtname = 'mssql_datetime_round'")
    if not cur.fetchone():
        cur.execute("CREATE EVENT TRIGGER mssql_datetime_round ON ddl_command_end "
                    "WHEN TAG IN ('CREATE TABLE', 'ALTER TABLE') EXECUTE FUNCTION mssql.on_table_ddl()")
    _ensure_range_constraints(cur)
    _ensure_comparisons(cur)
    _convert_older_code_page_columns(cur)
    cur.execute('COMMIT')


def _convert_older_code_page_columns(cur):
    """Data left by an older stand-in: code-page domains checked that a value fits the code page
    (a value that did not failed), and their tables have no trigger that converts."""
    cur.execute("SELECT t.typname, c.conname FROM pg_constraint c JOIN pg_type t ON t.oid = c.contypid "
                "WHERE t.typnamespace = %s::regnamespace AND pg_get_constraintdef(c.oid) LIKE %s",
                (SCHEMA, '%WIN1252%'))
    for domain, constraint in cur.fetchall():
        cur.execute('ALTER DOMAIN %s."%s" DROP CONSTRAINT "%s"' % (SCHEMA, domain, constraint))
    _add_missing_triggers(cur)


# The column triggers an older stand-in did not make, by the domains whose columns need them.
_LATER_TRIGGERS = ((_CODE_PAGE_DOMAIN.pattern, 'mssql_code_page'), ('^smalldatetime$', 'mssql_smalldatetime_round'))


def _add_missing_triggers(cur):
    for types, trigger in _LATER_TRIGGERS:
        cur.execute("SELECT DISTINCT a.attrelid FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                    "JOIN pg_class r ON r.oid = a.attrelid "
                    "WHERE t.typnamespace = %s::regnamespace AND t.typname ~ %s AND r.relkind = 'r' "
                    "AND NOT a.attisdropped AND NOT EXISTS (SELECT 1 FROM pg_trigger g "
                    "WHERE g.tgrelid = a.attrelid AND g.tgname = %s)",
                    (SCHEMA, types, trigger))
        for (relation,) in cur.fetchall():
            cur.execute('SELECT mssql.column_triggers(%s)', (relation,))


def ensure_domain(conn, name, base, check, known):
    """Creates a length- or precision-bearing domain on first use (on a connection of its own, so
    that it outlives the session's transaction)."""
    if name in known:
        return
    cur = conn.cursor()
    cur.execute('BEGIN')
    cur.execute('SELECT pg_advisory_xact_lock(7401)')
    cur.execute("SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                "WHERE nspname = %s AND typname = %s", (SCHEMA, name))
    if not cur.fetchone():
        cur.execute(create_domain_sql(name, base, check))
    cur.execute('COMMIT')
    known.add(name)


# ---------------------------------------------------------------- presentation

def datetime_rounded(v):
    """A datetime at DATETIME's nearest 1/300 s step, as SQL Server converts it (OverflowError past
    9999-12-31)."""
    return tds.datetime_from_legacy(*tds.legacy_datetime_parts(v))


def smalldatetime_rounded(v):
    """A datetime at SMALLDATETIME's nearest minute: a DATETIME first, then 30 s and more up."""
    return (datetime_rounded(v) + datetime.timedelta(seconds=30)).replace(second=0, microsecond=0)


def _enc_smalldatetime(v):
    if v is None:
        return b'\x00'
    # A column holds minutes; a value written straight on PostgreSQL is sent rounded as SQL Server
    # rounds, into the next day where it rounds up at midnight.
    v = smalldatetime_rounded(v)
    return struct.pack('<BHH', 4, (v.date() - tds.EPOCH_1900).days, v.hour * 60 + v.minute)


def _fixed(t, size, encode, sql_type):
    return bytes((t, size)), encode, sql_type


_BY_DOMAIN = {
    'int': _fixed(tds.T_INTN, 4, tds.enc_int(4), 'int'),
    'bigint': _fixed(tds.T_INTN, 8, tds.enc_int(8), 'bigint'),
    'smallint': _fixed(tds.T_INTN, 2, tds.enc_int(2), 'smallint'),
    'tinyint': _fixed(tds.T_INTN, 1, tds.enc_int(1), 'tinyint'),
    'bit': _fixed(tds.T_BITN, 1, tds.enc_bit, 'bit'),
    'money': _fixed(tds.T_MONEYN, 8, tds.enc_money, 'money'),
    'smallmoney': (bytes((tds.T_MONEYN, 4)), lambda v: b'\x00' if v is None else struct.pack(
        '<Bi', 4, int(decimal.Decimal(v).scaleb(4).to_integral_value(decimal.ROUND_HALF_UP))), 'smallmoney'),
    'float': _fixed(tds.T_FLTN, 8, tds.enc_float(8), 'float'),
    'real': _fixed(tds.T_FLTN, 4, tds.enc_float(4), 'real'),
    'datetime': _fixed(tds.T_DATETIMN, 8, tds.enc_datetime, 'datetime'),
    'smalldatetime': _fixed(tds.T_DATETIMN, 4, _enc_smalldatetime, 'smalldatetime'),
    'date': (bytes((tds.T_DATEN,)), tds.enc_date, 'date'),
    'uniqueidentifier': _fixed(tds.T_GUID, 16, tds.enc_guid, 'uniqueidentifier'),
    'nvarchar_max': (tds.char_type_info(tds.T_NVARCHAR, 0xFFFF), tds.enc_chars('utf-16-le', True), 'nvarchar(max)'),
    'xml': (tds.char_type_info(tds.T_NVARCHAR, 0xFFFF), tds.enc_chars('utf-16-le', True), 'nvarchar(max)'),
    'varchar_max': (tds.char_type_info(tds.T_BIGVARCHAR, 0xFFFF), tds.enc_chars(tds.CODE_PAGE, True), 'varchar(max)'),
    'varbinary_max': (bytes((tds.T_BIGVARBINARY, 0xFF, 0xFF)), tds.enc_binary(True), 'varbinary(max)'),
    # TEXT and NTEXT: 2^31-1 bytes; NTEXT's limit is an even byte count.
    'ntext': (bytes((tds.T_NTEXT,)) + struct.pack('<I', 0x7FFFFFFE) + tds.COLLATION, tds.enc_text('utf-16-le'), 'ntext'),
    'text': (bytes((tds.T_TEXT,)) + struct.pack('<I', 0x7FFFFFFF) + tds.COLLATION, tds.enc_text(tds.CODE_PAGE), 'text'),
    'image': (bytes((tds.T_IMAGE,)) + struct.pack('<I', 0x7FFFFFFF), tds.enc_text(None), 'image'),
}

# The fractional digits of a second that PostgreSQL keeps.
KEPT_SCALE = 6

_SIZED = re.compile(r'^(nvarchar|varchar|nchar|char|varbinary|binary|datetime2|time|datetimeoffset)_(\d+)$')
_DECIMAL = re.compile(r'^(decimal|numeric)_(\d+)_(\d+)$')


def _scaled(t, scale, encode, sql_type):
    return bytes((t, scale)), encode, sql_type


def by_domain(name):
    """(type_info, encoder, T-SQL type name) of a column of domain mssql.<name>, or None."""
    if name in _BY_DOMAIN:
        return _BY_DOMAIN[name]
    if name in ('datetime2', 'time', 'datetimeoffset'):
        # Scale 7: PostgreSQL keeps microseconds, so the column is presented with the 6 digits it
        # keeps rather than claiming a 7th.
        return by_domain(name + '_%d' % KEPT_SCALE)
    m = _DECIMAL.match(name)
    if m:
        p, s = int(m.group(2)), int(m.group(3))
        t = tds.T_DECIMALN if m.group(1) == 'decimal' else tds.T_NUMERICN
        return bytes((t, tds.decimal_size(p), p, s)), tds.enc_decimal(p, s), '%s(%d,%d)' % (m.group(1), p, s)
    m = _SIZED.match(name)
    if not m:
        return None
    t, n = m.group(1), int(m.group(2))
    sql_type = '%s(%d)' % (t, n)
    if t == 'nvarchar':
        return tds.char_type_info(tds.T_NVARCHAR, 2 * n), tds.enc_chars('utf-16-le', False), sql_type
    if t == 'nchar':
        return tds.char_type_info(tds.T_NCHAR, 2 * n), tds.enc_chars('utf-16-le', False), sql_type
    if t == 'varchar':
        return tds.char_type_info(tds.T_BIGVARCHAR, n), tds.enc_chars(tds.CODE_PAGE, False), sql_type
    if t == 'char':
        return tds.char_type_info(tds.T_BIGCHAR, n), tds.enc_chars(tds.CODE_PAGE, False), sql_type
    if t == 'varbinary':
        return bytes((tds.T_BIGVARBINARY,)) + struct.pack('<H', n), tds.enc_binary(False), sql_type
    if t == 'binary':
        return bytes((tds.T_BIGBINARY,)) + struct.pack('<H', n), tds.enc_binary(False), sql_type
    if t == 'datetime2':
        return _scaled(tds.T_DATETIME2N, n, tds.enc_datetime2(n), sql_type)
    if t == 'time':
        return _scaled(tds.T_TIMEN, n, tds.enc_time(n), sql_type)
    return _scaled(tds.T_DATETIMEOFFSETN, n, tds.enc_datetimeoffset(n), sql_type)


_NVARCHAR_MAX = _BY_DOMAIN['nvarchar_max']

# PostgreSQL base types by OID.
_BY_OID = {
    16: (bytes((tds.T_BITN, 1)), tds.enc_bit, 'bit'),
    20: _BY_DOMAIN['bigint'],
    21: _BY_DOMAIN['smallint'],
    23: _BY_DOMAIN['int'],
    26: _BY_DOMAIN['bigint'],
    700: _BY_DOMAIN['real'],
    701: _BY_DOMAIN['float'],
    25: _NVARCHAR_MAX,
    19: by_domain('nvarchar_128'),
    1082: _BY_DOMAIN['date'],
    1083: by_domain('time'),
    1114: by_domain('datetime2'),
    1184: by_domain('datetimeoffset'),
    17: _BY_DOMAIN['varbinary_max'],
    2950: _BY_DOMAIN['uniqueidentifier'],
}

_MAX_SCALE = 38


def decimal_scale_of(values):
    """The scale that shows every value of an unconstrained numeric column exactly (as far as 38
    digits allow)."""
    scale = 0
    for v in values:
        if isinstance(v, decimal.Decimal) and v.is_finite():
            scale = max(scale, -v.as_tuple().exponent)
    return min(scale, _MAX_SCALE - 1 if scale >= _MAX_SCALE else scale)


def by_base(desc, sample):
    """(type_info, encoder, T-SQL type name) of a column by its PostgreSQL base type; sample: the
    column's values in the first rows (to choose the scale of an unconstrained numeric)."""
    oid = desc.type_code
    if oid in _BY_OID:
        return _BY_OID[oid]
    if oid == 1700:
        if desc.precision is not None and desc.precision > 0 and desc.precision <= 38:
            p, s = desc.precision, desc.scale or 0
        else:
            # Unconstrained numeric: decimal(38, s), s the largest scale among the first rows.
            s = decimal_scale_of(sample)
            p = 38
        return bytes((tds.T_DECIMALN, tds.decimal_size(p), p, s)), tds.enc_decimal(p, s), 'decimal(%d,%d)' % (p, s)
    if oid in (1043, 1042):
        n = desc.internal_size
        if n is None or n <= 0 or n > 4000:
            return _NVARCHAR_MAX
        return by_domain(('nvarchar_%d' if oid == 1043 else 'nchar_%d') % n)
    return _NVARCHAR_MAX


def scalar_python(v):
    """Values psycopg2 gives that the encoders do not take as they are."""
    if isinstance(v, memoryview):
        return v.tobytes()
    return v



# ---------------------------------------------------------------- date-time literals

# A literal that SQL Server may take for a date or a time, when it is converted to one.
_DATE_TIME_LIKE = re.compile(r'\s*\d[\d :./T-]*')
_DATE_TIME_MARK = re.compile(r'[-/:]|^\s*\d{8}\s*$')
_TIME = r'(?P<hour>\d{1,2}):(?P<minute>\d{2})(?::(?P<second>\d{2})(?:\.(?P<fraction>\d*))?)?'
_LITERAL = re.compile(r"""\s*(?:
    (?:(?P<year>\d{4})(?:(?P<sep>[-/])(?P<month>\d{1,2})(?P=sep)(?P<day>\d{1,2})|(?P<month8>\d{2})(?P<day8>\d{2}))
      |(?P<month_mdy>\d{1,2})(?P<sep_mdy>[-/])(?P<day_mdy>\d{1,2})(?P=sep_mdy)(?P<year_mdy>\d{4}))
    (?:(?:\s+|T)%s)?
  |%s)\s*$""" % (_TIME, _TIME.replace('?P<', '?P<only_')), re.X)


def looks_like_date_time(text):
    return bool(_DATE_TIME_LIKE.fullmatch(text) and _DATE_TIME_MARK.search(text))


class _Invalid(Exception):
    """A literal in a form SQL Server reads, holding a day or time there is not (2020-02-30)."""


def _parse_literal(text):
    """(date or None, time or None) of a literal in one of SQL Server's forms (as it reads them under
    DATEFORMAT mdy), the time cut to the microsecond; None when the form is not one of those the
    stand-in reads; _Invalid when the form is and the day or time is not."""
    m = _LITERAL.match(text)
    if not m:
        return None
    g = m.groupdict()
    day = None
    try:
        if g['year']:
            day = datetime.date(int(g['year']), int(g['month'] or g['month8']), int(g['day'] or g['day8']))
        elif g['year_mdy']:
            day = datetime.date(int(g['year_mdy']), int(g['month_mdy']), int(g['day_mdy']))
        prefix = 'only_' if g['only_hour'] else ''
        if g[prefix + 'hour'] is None:
            return day, None
        fraction = (g[prefix + 'fraction'] or '') + '000000'
        return day, datetime.time(int(g[prefix + 'hour']), int(g[prefix + 'minute']), int(g[prefix + 'second'] or 0),
                                  int(fraction[:6]))
    except ValueError as e:
        raise _Invalid() from e


def _fraction_digits(text):
    """How many fractional digits of a second a literal that _parse_literal reads writes."""
    g = _LITERAL.match(text).groupdict()
    return len(g['fraction'] or g['only_fraction'] or '')


_BASE_DAY = datetime.date(1900, 1, 1)
_SMALLDATETIME_RANGE = (datetime.datetime(1900, 1, 1), datetime.datetime(2079, 6, 6, 23, 59))
_DATETIME_FIRST = datetime.datetime(1753, 1, 1)


def convert_literal(text, target, source):
    """The text of a literal written where SQL Server converts it to the date-time type `target`
    (datetime, smalldatetime, datetime2, date, time, datetimeoffset), as the value SQL Server makes
    of it: a datetime2, time or datetimeoffset cut to the microsecond PostgreSQL keeps (never into
    the next day), a datetime rounded to its steps, a smalldatetime to the minute. Raises SQL
    Server's error for a literal the type cannot hold (source: varchar or nvarchar, the literal's
    type). A form the stand-in does not read is left to PostgreSQL as it is written."""
    if target == 'datetimeoffset':
        return re.sub(r'(:\d\d\.\d{6})\d+', r'\1', text)
    try:
        parsed = _parse_literal(text)
    except _Invalid:
        if target in ('datetime', 'smalldatetime'):
            raise errors.out_of_range(target, source)
        raise errors.date_time_conversion_failed()
    if parsed is None:
        return text
    # datetime and smalldatetime read at most milliseconds in text (datetime2 reads seven digits).
    if target in ('datetime', 'smalldatetime') and _fraction_digits(text) > 3:
        raise errors.date_time_conversion_failed() if target == 'datetime' else errors.smalldatetime_conversion_failed()
    day, time = parsed
    value = datetime.datetime.combine(day or _BASE_DAY, time or datetime.time())
    if target == 'date':
        return value.date().isoformat()
    if target == 'time':
        return value.time().isoformat('microseconds')
    if target == 'datetime2':
        return value.isoformat(' ', 'microseconds')
    try:
        if target == 'datetime':
            rounded = datetime_rounded(value)
            if rounded < _DATETIME_FIRST:
                raise OverflowError()
            return rounded.isoformat(' ', 'milliseconds')
        rounded = smalldatetime_rounded(value)
        if not _SMALLDATETIME_RANGE[0] <= rounded <= _SMALLDATETIME_RANGE[1]:
            raise OverflowError()
        return rounded.isoformat(' ', 'minutes')
    except OverflowError:
        raise errors.out_of_range(target, source) from None


def literal_target(typname, ours, base):
    """The SQL Server date-time type a value of PostgreSQL type `typname` (a domain of schema mssql
    when `ours`; `base` its base type's name) stands for, or None."""
    if ours and typname in ('datetime', 'smalldatetime'):
        return typname
    return {'timestamp without time zone': 'datetime2', 'date': 'date', 'time without time zone': 'time',
            'timestamp with time zone': 'datetimeoffset'}.get(base)
