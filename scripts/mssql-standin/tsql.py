"""T-SQL to PostgreSQL, as far as the utility and its tests write it.

A batch is cut into statements at semicolons (T-SQL does not need them; the stand-in does, and
refuses a statement in which T-SQL would see the start of another, except for the IF forms below).
Each statement becomes a Command: a PostgreSQL statement to run, or a transaction or session command
the session carries out itself. What the stand-in does not run is refused, never skipped."""

import re

import pgtypes
import tds
from errors import SqlServerError

TOKEN_RE = re.compile(r"""
 (?P<ws>\s+)
|(?P<comment>--[^\n]*|/\*.*?\*/)
|(?P<nstr>[Nn]'(?:[^']|'')*')
|(?P<str>'(?:[^']|'')*')
|(?P<bracket>\[(?:[^\]]|\]\])*\])
|(?P<dquote>"(?:[^"]|"")*")
|(?P<var>@@?[A-Za-z_\#][\w@\#$]*)
|(?P<word>[A-Za-z_\#][\w@\#$]*)
|(?P<num>(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)
|(?P<op><>|!=|<=|>=|!<|!>|::|\|\||.)
""", re.S | re.X)


# A statement the stand-in refuses is refused as SQL Server refuses it: its error number, class and
# state.
TsqlError = SqlServerError


class Tok:
    __slots__ = ('kind', 'text')

    def __init__(self, kind, text):
        self.kind = kind
        self.text = text

    @property
    def up(self):
        return self.text.upper() if self.kind == 'word' else None

    def __repr__(self):
        return '%s:%r' % (self.kind, self.text)


def tokenize(sql):
    out = []
    pos = 0
    n = len(sql)
    while pos < n:
        m = TOKEN_RE.match(sql, pos)
        if m.end() == pos:  # an unterminated string or comment: the rest is one token
            kind = 'str' if sql[pos] == "'" else 'op'
            out.append(Tok(kind, sql[pos:]))
            break
        out.append(Tok(m.lastgroup, m.group()))
        pos = m.end()
    return out


def significant(tokens):
    return [t for t in tokens if t.kind not in ('ws', 'comment')]


def split_batch(sql):
    """The statements of a batch (token lists), cut at semicolons outside parentheses."""
    statements = []
    current = []
    depth = 0
    for t in tokenize(sql):
        if t.kind == 'op':
            if t.text == '(':
                depth += 1
            elif t.text == ')':
                depth = max(0, depth - 1)
            elif t.text == ';' and depth == 0:
                if significant(current):
                    statements.append(current)
                current = []
                continue
        current.append(t)
    if significant(current):
        statements.append(current)
    return statements


def unquote(t):
    if t.kind == 'bracket':
        return t.text[1:-1].replace(']]', ']')
    if t.kind == 'dquote':
        return t.text[1:-1].replace('""', '"')
    if t.kind in ('str', 'nstr'):
        s = t.text[1:] if t.kind == 'nstr' else t.text
        return s[1:-1].replace("''", "'")
    return t.text


def identifier_cases(tokens, into):
    """Collects the identifiers a statement writes, by their lower-case form (PostgreSQL folds
    unquoted names to lower case; SQL Server gives names back as written). Names of functions called
    are left out: a result column PostgreSQL names after one has no name in SQL Server."""
    sig = significant(tokens)
    for i, t in enumerate(sig):
        if t.kind in ('word', 'bracket', 'dquote'):
            following = sig[i + 1].text if i + 1 < len(sig) else ''
            if t.kind == 'word' and following == '(':
                continue
            # The type of CAST(x AS type), which PostgreSQL names a column after.
            if i > 0 and sig[i - 1].up == 'AS' and following in ('(', ')') and t.text.lower() in pgtypes.TYPE_NAMES:
                continue
            name = unquote(t)
            into[name.lower()] = name


class Command:
    """kind: 'sql' (text: PostgreSQL), 'begin', 'commit', 'rollback' (name), 'save' (name),
    'set' (value: [(option, on)]), 'use' (name), 'kill' (value: a spid), 'noop', 'if_trancount'
    (inner); ddl: the statement changes tables; curcmd: the command number its DONE names."""

    def __init__(self, kind, text=None, name=None, value=None, inner=None, ddl=False, returns_rows=None,
                 curcmd=tds.CMD_NONE):
        self.kind = kind
        self.text = text
        self.name = name
        self.value = value
        self.inner = inner
        self.ddl = ddl
        self.returns_rows = returns_rows
        self.keep_names = False
        self.curcmd = curcmd

    def __repr__(self):
        return 'Command(%s, %r, %r)' % (self.kind, self.text or self.name, self.value)


class Context:
    """What a translation needs from the session: the parameters (lower-case name -> placeholder),
    the @@ values, and a callback that makes sure a domain exists."""

    def __init__(self, params=None, globals_=None, ensure_domain=None):
        self.params = params or {}
        self.globals = globals_ or {}
        self.ensure_domain = ensure_domain or (lambda name, base, check: None)


_TRAN_WORDS = ('TRAN', 'TRANSACTION', 'WORK')
_DDL_WORDS = {'CREATE', 'ALTER', 'DROP', 'TRUNCATE'}

# Words that can only begin a statement of their own: T-SQL reserves them, so that none is a name.
_STATEMENT_WORDS = {
    'BEGIN', 'COMMIT', 'ROLLBACK', 'SAVE', 'DECLARE', 'EXEC', 'EXECUTE', 'PRINT', 'USE', 'KILL', 'RETURN', 'GOTO',
    'WAITFOR', 'RAISERROR', 'WHILE', 'BREAK', 'CONTINUE', 'TRUNCATE', 'GRANT', 'REVOKE', 'DENY', 'CHECKPOINT', 'DBCC',
    'BACKUP', 'RESTORE', 'RECONFIGURE', 'SHUTDOWN', 'CREATE', 'OPEN', 'CLOSE', 'DEALLOCATE', 'READTEXT', 'WRITETEXT',
    'UPDATETEXT', 'BULK',
}
# Words that begin a statement except where the statement around them takes them.
_CLAUSE_WORDS = {'SELECT', 'INSERT', 'UPDATE', 'DELETE', 'MERGE', 'SET', 'IF', 'ALTER', 'DROP'}
_DML_WORDS = ('SELECT', 'INSERT', 'UPDATE', 'DELETE', 'MERGE')

_CURCMD_DML = {'SELECT': tds.CMD_SELECT, 'INSERT': tds.CMD_INSERT, 'UPDATE': tds.CMD_UPDATE,
               'DELETE': tds.CMD_DELETE, 'MERGE': tds.CMD_MERGE}
_CURCMD_DDL = {('CREATE', 'TABLE'): tds.CMD_CREATE_TABLE, ('DROP', 'TABLE'): tds.CMD_DROP_TABLE,
               ('CREATE', 'INDEX'): tds.CMD_CREATE_INDEX, ('DROP', 'INDEX'): tds.CMD_DROP_INDEX,
               ('CREATE', 'VIEW'): tds.CMD_CREATE_VIEW, ('DROP', 'VIEW'): tds.CMD_DROP_VIEW}


def not_supported(word, why=None):
    """SQL Server's refusal of a keyword or option it does not take: what the stand-in does not run is
    refused the same way, never skipped."""
    text = "Keyword or statement option '%s' is not supported in this version of SQL Server" % word
    return TsqlError(40517, text + (': %s.' % why if why else '.'), 16, 1)


def _near(t):
    """What SQL Server says of text it cannot parse there."""
    if t.up in _STATEMENT_WORDS or t.up in _CLAUSE_WORDS:
        # T-SQL would begin a statement there; the stand-in runs a batch's statements only where
        # semicolons part them.
        return not_supported(t.text, 'the stand-in needs a semicolon between the statements of a batch')
    return TsqlError(102, "Incorrect syntax near '%s'." % t.text, 15)


def _end(sig, i):
    """The statement must end at sig[i]."""
    if i < len(sig):
        raise _near(sig[i])


def _words(sig):
    return [t.up for t in sig]


def classify(tokens, ctx):
    """The Command of one statement. Anything the stand-in does not run raises: a batch is checked
    whole before any of it runs."""
    sig = significant(tokens)
    w = _words(sig)
    first = w[0] if w else None
    if first == 'BEGIN':
        if len(w) >= 2 and w[1] in ('TRAN', 'TRANSACTION'):
            name, end = _optional_name(sig, 2)
            _end(sig, end)
            return Command('begin', name=name, curcmd=tds.CMD_BEGIN_TRAN)
        if len(w) == 1:
            raise TsqlError(102, "Incorrect syntax near 'BEGIN'.", 15)
        raise not_supported('BEGIN %s' % sig[1].text)
    if first == 'COMMIT' or first == 'ROLLBACK':
        at = 2 if len(w) > 1 and w[1] in _TRAN_WORDS else 1
        name, end = _optional_name(sig, at) if at == 1 or w[1] != 'WORK' else (None, at)
        _end(sig, end)
        return Command(first.lower(), name=name, curcmd=tds.CMD_END_TRAN)
    if first == 'SAVE':
        if len(w) < 3 or w[1] not in ('TRAN', 'TRANSACTION'):
            raise TsqlError(102, "Incorrect syntax near 'SAVE'.", 15)
        name, end = _optional_name(sig, 2)
        if name is None:
            raise _near(sig[2])
        _end(sig, end)
        return Command('save', name=name)
    if first == 'SET':
        return _classify_set(sig)
    if first == 'USE':
        if len(sig) < 2 or sig[1].kind not in ('word', 'bracket', 'dquote'):
            raise TsqlError(102, "Incorrect syntax near 'USE'.", 15)
        _end(sig, 2)
        return Command('use', name=unquote(sig[1]))
    if first == 'PRINT':
        # Nothing is printed; what follows is one expression.
        _check_single_statement(sig)
        return Command('noop')
    if first == 'KILL':
        if len(sig) < 2 or sig[1].kind != 'num':
            raise not_supported('KILL', 'the stand-in ends a session by its number only')
        _end(sig, 2)
        return Command('kill', value=int(sig[1].text))
    if first == 'IF':
        return _classify_if(tokens, sig, ctx)
    if first in ('EXEC', 'EXECUTE') and len(w) > 1 and w[1] in ('SP_DATATYPE_INFO_100', 'SP_DATATYPE_INFO'):
        sig, w, first = sig[1:], w[1:], w[1]
    if first in ('SP_DATATYPE_INFO_100', 'SP_DATATYPE_INFO'):
        numbers = [t.text for t in sig[1:] if t.kind == 'num']
        negative = [i for i, t in enumerate(sig) if t.text == '-']
        data_type = int(numbers[0]) if numbers else 0
        if negative and negative[0] == 1:
            data_type = -data_type
        cmd = Command('sql', text=type_info_query(data_type), returns_rows=True, curcmd=tds.CMD_SELECT)
        cmd.keep_names = True
        return cmd
    if first in _STATEMENT_WORDS and first not in _DDL_WORDS or first in ('THROW', 'ELSE', 'END'):
        raise not_supported(sig[0].text)
    _check_single_statement(sig)
    text = translate(tokens, ctx)
    main = _main_word(sig)
    curcmd = _CURCMD_DML.get(main) or _CURCMD_DDL.get((first, _object_kind(w)), tds.CMD_NONE)
    cmd = Command('sql', text=text, ddl=first in _DDL_WORDS, curcmd=curcmd)
    cmd.returns_rows = main in ('SELECT', 'VALUES') and 'INTO' not in w
    return cmd


def _optional_name(sig, i):
    """A transaction's or savepoint's name at sig[i], if there is one: (name, index after it)."""
    if i < len(sig) and sig[i].kind in ('word', 'bracket', 'dquote') and sig[i].up not in _STATEMENT_WORDS \
            and sig[i].up not in _CLAUSE_WORDS:
        return unquote(sig[i]), i + 1
    return None, i


def _object_kind(w):
    """The kind of object a CREATE or DROP names: TABLE, INDEX, VIEW, ..."""
    for word in w[1:]:
        if word not in ('UNIQUE', 'CLUSTERED', 'NONCLUSTERED', 'OR', 'ALTER'):
            return word
    return None


def _main_word(sig):
    """The statement a WITH's common table expressions lead to, or the first word."""
    if not sig or sig[0].up != 'WITH':
        return sig[0].up if sig else None
    depth = 0
    for t in sig[1:]:
        if t.text == '(':
            depth += 1
        elif t.text == ')':
            depth -= 1
        elif depth == 0 and t.up in _DML_WORDS:
            return t.up
    return None


def _check_single_statement(sig):
    """Refuses text in which T-SQL sees a second statement: the stand-in would hand it to PostgreSQL as
    part of the first (which may take a word such as COMMIT for an alias and drop it)."""
    first = sig[0].up
    main = _main_word(sig)
    depth = 0
    seen_main = first != 'WITH'
    seen = set()
    for i, t in enumerate(sig):
        if t.kind == 'op':
            if t.text == '(':
                depth += 1
            elif t.text == ')':
                depth = max(0, depth - 1)
            continue
        up = t.up
        if i == 0 or depth > 0 or up is None:
            continue
        if up in _STATEMENT_WORDS:
            raise _near(t)
        if up not in _CLAUSE_WORDS:
            if up in ('VALUES',):
                seen.add(up)
            continue
        prev = sig[i - 1].up
        following = sig[i + 1].up if i + 1 < len(sig) else None
        if not seen_main and up == main:
            # The statement after WITH's common table expressions.
            seen_main = True
            seen.add(up)
            continue
        allowed = False
        if up == 'SELECT':
            allowed = (prev in ('UNION', 'ALL', 'EXCEPT', 'INTERSECT')
                       or (main == 'INSERT' and not seen & {'SELECT', 'VALUES'})
                       or (first == 'CREATE' and prev == 'AS'))
        elif up in ('INSERT', 'UPDATE', 'DELETE'):
            # MERGE's actions, and a foreign key's ON DELETE / ON UPDATE.
            allowed = (main == 'MERGE' and prev == 'THEN') or prev == 'ON'
        elif up == 'SET':
            allowed = (prev in ('UPDATE', 'DELETE') or (main == 'UPDATE' and 'SET' not in seen)
                       or first == 'ALTER')
        elif up == 'IF':
            # DROP TABLE IF EXISTS ...
            allowed = following in ('EXISTS', 'NOT')
        elif up in ('ALTER', 'DROP'):
            allowed = first == 'ALTER'
        if not allowed:
            raise _near(t)
        seen.add(up)


_ON_OFF = ('ON', 'OFF')
# SET options the stand-in takes, with the values it takes: those of how it runs statements (an
# option it has no way to honour is refused at any other value).
_SET_OPTIONS = {
    'NOCOUNT': _ON_OFF, 'IMPLICIT_TRANSACTIONS': _ON_OFF, 'ARITHABORT': _ON_OFF, 'NO_BROWSETABLE': _ON_OFF,
    'ANSI_NULLS': ('ON',), 'ANSI_PADDING': ('ON',), 'ANSI_WARNINGS': ('ON',), 'QUOTED_IDENTIFIER': ('ON',),
    'CONCAT_NULL_YIELDS_NULL': ('ON',), 'ANSI_NULL_DFLT_ON': ('ON',), 'ANSI_NULL_DFLT_OFF': ('OFF',),
    'ANSI_DEFAULTS': ('ON',), 'ARITHIGNORE': ('OFF',), 'NUMERIC_ROUNDABORT': ('OFF',),
    'CURSOR_CLOSE_ON_COMMIT': ('OFF',), 'XACT_ABORT': ('OFF',), 'FMTONLY': ('OFF',), 'NOEXEC': ('OFF',),
    'PARSEONLY': ('OFF',),
}
# SET options with a value, and the values the stand-in runs under.
_SET_VALUES = {
    'TEXTSIZE': ('2147483647', '-1'), 'ROWCOUNT': ('0',), 'LOCK_TIMEOUT': ('-1',), 'DATEFIRST': ('7',),
    'DATEFORMAT': ('MDY',), 'LANGUAGE': ('US_ENGLISH', 'ENGLISH'), 'DEADLOCK_PRIORITY': ('NORMAL', '0'),
}


def _classify_set(sig):
    w = _words(sig)
    if len(sig) < 2:
        raise TsqlError(102, "Incorrect syntax near 'SET'.", 15)
    if sig[1].kind != 'word':
        # SET @variable = ...
        raise not_supported('SET %s' % sig[1].text, 'the stand-in has no variables')
    if w[1] == 'TRANSACTION':
        level = ' '.join(w[4:6]) if w[2:4] == ['ISOLATION', 'LEVEL'] else ''
        if level != 'READ COMMITTED':
            raise not_supported('SET TRANSACTION ISOLATION LEVEL %s' % ' '.join(t.text for t in sig[4:6]),
                                'the stand-in runs every transaction at READ COMMITTED')
        _end(sig, 6)
        return Command('noop', curcmd=tds.CMD_SET)
    if w[1] in _SET_VALUES:
        if len(sig) < 3:
            raise TsqlError(102, "Incorrect syntax near '%s'." % sig[1].text, 15)
        value = (sig[2].text + sig[3].text) if sig[2].text == '-' and len(sig) > 3 else unquote(sig[2])
        if value.upper() not in _SET_VALUES[w[1]]:
            raise not_supported('SET %s %s' % (sig[1].text, value), 'the stand-in runs as if it were %s'
                                % _SET_VALUES[w[1]][0].lower())
        _end(sig, 4 if sig[2].text == '-' else 3)
        return Command('noop', curcmd=tds.CMD_SET)
    # SET option[, option...] ON|OFF
    options = []
    i = 1
    while True:
        if i >= len(sig) or sig[i].kind != 'word':
            raise TsqlError(102, "Incorrect syntax near '%s'." % (sig[i].text if i < len(sig) else 'SET'), 15)
        options.append(sig[i])
        i += 1
        if i < len(sig) and sig[i].text == ',':
            i += 1
            continue
        break
    for option in options:
        if option.up not in _SET_OPTIONS:
            raise not_supported('SET %s' % option.text)
    value = w[i] if i < len(sig) else None
    if value not in _ON_OFF:
        raise _near(sig[i]) if i < len(sig) else TsqlError(102, "Incorrect syntax near '%s'." % sig[-1].text, 15)
    for option in options:
        if value not in _SET_OPTIONS.get(option.up, ()):
            raise not_supported('SET %s %s' % (option.text, value))
    _end(sig, i + 1)
    return Command('set', value=[(option.up, value == 'ON') for option in options],
                   curcmd=tds.CMD_SET_ON if value == 'ON' else tds.CMD_SET_OFF)


def _classify_if(tokens, sig, ctx):
    w = _words(sig)
    # IF @@TRANCOUNT > 0 <statement>
    if len(sig) >= 5 and sig[1].kind == 'var' and sig[1].text.upper() == '@@TRANCOUNT' \
            and sig[2].text == '>' and sig[3].text == '0':
        inner_start = tokens.index(sig[4])
        inner = classify(tokens[inner_start:], ctx)
        return Command('if_trancount', inner=inner, curcmd=inner.curcmd)
    # IF OBJECT_ID('t'[, 'U']) IS NOT NULL DROP TABLE t  ->  DROP TABLE IF EXISTS t
    if len(w) >= 2 and w[1] == 'OBJECT_ID':
        try:
            close = next(i for i, t in enumerate(sig) if t.text == ')')
        except StopIteration:
            raise TsqlError(102, "Incorrect syntax near 'OBJECT_ID'.", 15)
        rest = w[close + 1:]
        if rest[:3] == ['IS', 'NOT', 'NULL'] and rest[3:5] == ['DROP', 'TABLE'] and len(sig) > close + 6:
            asked = unquote(sig[3]).split('.')[-1].strip('[]"').lower() if sig[3].kind in ('str', 'nstr') else None
            table_at = close + 6
            # The table, possibly after its schema.
            end = table_at + 3 if len(sig) > table_at + 2 and sig[table_at + 1].text == '.' else table_at + 1
            if asked != unquote(sig[end - 1]).lower():
                raise not_supported('IF', 'the stand-in drops a table under IF OBJECT_ID only when both name it')
            _end(sig, end)
            inner = tokens[tokens.index(sig[close + 4]):tokens.index(sig[table_at])] + [
                Tok('ws', ' '), Tok('word', 'IF'), Tok('ws', ' '), Tok('word', 'EXISTS'), Tok('ws', ' ')] + \
                tokens[tokens.index(sig[table_at]):]
            return Command('sql', text=translate(inner, ctx), ddl=True, curcmd=tds.CMD_DROP_TABLE)
    raise not_supported('IF', 'the stand-in runs IF only as IF @@TRANCOUNT > 0 ... and '
                              'IF OBJECT_ID(...) IS NOT NULL DROP TABLE ...')


# ---------------------------------------------------------------- translation proper

_FUNCTIONS = {
    'LEN': 'mssql.len',
    'DATALENGTH': 'mssql.datalength',
    'ISNULL': 'COALESCE',
    'NEWID': 'gen_random_uuid',
    'SCOPE_IDENTITY': 'mssql.scope_identity',
    'COUNT_BIG': 'count',
}
_NILADIC = {
    'GETDATE': 'clock_timestamp()::timestamp(3)',
    'CURRENT_TIMESTAMP': 'clock_timestamp()::timestamp(3)',
    'SYSDATETIME': 'clock_timestamp()::timestamp(6)',
    'GETUTCDATE': "(clock_timestamp() AT TIME ZONE 'UTC')::timestamp(3)",
    'SYSUTCDATETIME': "(clock_timestamp() AT TIME ZONE 'UTC')::timestamp(6)",
}
_DROP_WORDS = {'CLUSTERED', 'NONCLUSTERED'}


def _next_sig(tokens, i):
    i += 1
    while i < len(tokens) and tokens[i].kind in ('ws', 'comment'):
        i += 1
    return i


def _prev_sig(tokens, i):
    i -= 1
    while i >= 0 and tokens[i].kind in ('ws', 'comment'):
        i -= 1
    return i


def _matching(tokens, open_at):
    depth = 0
    for i in range(open_at, len(tokens)):
        if tokens[i].kind == 'op':
            if tokens[i].text == '(':
                depth += 1
            elif tokens[i].text == ')':
                depth -= 1
                if depth == 0:
                    return i
    raise TsqlError(102, "Incorrect syntax near ')'.", 15)


def _type_at(tokens, i, ctx, in_cast=False, identity=False):
    """Replaces the T-SQL type name at tokens[i] (and its arguments) by its domain; returns the
    index after it."""
    t = tokens[i]
    name = unquote(t).lower() if t.kind in ('word', 'bracket') else None
    if name not in pgtypes.TYPE_NAMES:
        return i + 1
    j = _next_sig(tokens, i)
    args = []
    end = i + 1
    if j < len(tokens) and tokens[j].text == '(':
        close = _matching(tokens, j)
        args = [x.text for x in significant(tokens[j + 1:close]) if x.text != ',']
        end = close + 1
    try:
        dom, base, check = pgtypes.domain_name(name, args, in_cast)
    except ValueError as e:
        raise TsqlError(2715, 'Column, parameter, or variable #1: Cannot find data type %s.' % t.text) from e
    if identity and base in ('integer', 'bigint', 'smallint'):
        # An identity column must be of an integer base type itself, not of a domain over one; it
        # is presented the same.
        replacement = base
    else:
        ctx.ensure_domain(dom, base, check)
        replacement = '%s."%s"' % (pgtypes.SCHEMA, dom)
    tokens[i] = Tok('raw', replacement)
    for k in range(i + 1, end):
        tokens[k] = Tok('ws', '')
    return end


def _column_types(tokens, ctx, start, depth_of_list):
    """Column definitions of CREATE TABLE (...) / ALTER TABLE ... ADD: the type after each column
    name."""
    depth = depth_of_list
    element_start = True
    i = start
    while i < len(tokens):
        t = tokens[i]
        if t.kind in ('ws', 'comment'):
            i += 1
            continue
        if t.kind == 'op' and t.text == '(':
            depth += 1
            i += 1
            continue
        if t.kind == 'op' and t.text == ')':
            depth -= 1
            if depth < depth_of_list:
                return
            i += 1
            continue
        if depth == depth_of_list and t.kind == 'op' and t.text == ',':
            element_start = True
            i += 1
            continue
        if depth == depth_of_list and element_start:
            element_start = False
            if t.up in ('CONSTRAINT', 'PRIMARY', 'UNIQUE', 'FOREIGN', 'CHECK', 'INDEX'):
                i += 1
                continue
            if t.up == 'COLUMN':
                element_start = True
                i += 1
                continue
            j = _next_sig(tokens, i)
            if j < len(tokens):
                identity = any(x.up == 'IDENTITY' for x in _element_tokens(tokens, j, depth_of_list))
                i = _type_at(tokens, j, ctx, identity=identity)
                continue
        i += 1


def _element_tokens(tokens, i, depth_of_list):
    depth = depth_of_list
    for t in tokens[i:]:
        if t.kind == 'op':
            if t.text == '(':
                depth += 1
            elif t.text == ')':
                depth -= 1
                if depth < depth_of_list:
                    return
            elif t.text == ',' and depth == depth_of_list:
                return
        yield t


def translate(tokens, ctx):
    tokens = [Tok(t.kind, t.text) for t in tokens]
    sig_words = [t.up for t in tokens if t.kind == 'word']
    is_create_table = sig_words[:2] == ['CREATE', 'TABLE']
    is_alter_table = sig_words[:2] == ['ALTER', 'TABLE']

    # Identifiers: T-SQL names compare without case; PostgreSQL folds unquoted ones to lower case.
    # A literal without N is varchar text: what code page 1252 cannot hold of it is lost at once.
    national = set()
    for t in tokens:
        if t.kind in ('bracket', 'dquote'):
            t.kind, t.text = 'raw', '"%s"' % unquote(t).lower().replace('"', '""')
        elif t.kind == 'nstr':
            t.kind, t.text = 'str', t.text[1:]
            national.add(id(t))
        elif t.kind == 'str':
            t.text = tds.to_code_page(t.text)

    # Column types in table definitions.
    if is_create_table:
        for i, t in enumerate(tokens):
            if t.text == '(':
                _column_types(tokens, ctx, i + 1, 1)
                break
    elif is_alter_table:
        _alter_table(tokens, ctx)

    out = []
    i = 0
    n = len(tokens)
    select_tops = []  # (position in out where LIMIT goes is decided later)
    while i < n:
        t = tokens[i]
        k = t.kind
        if k == 'word':
            up = t.text.upper()
            nxt = _next_sig(tokens, i)
            nxt_tok = tokens[nxt] if nxt < n else None
            # dbo.name -> name (the session's schema is on the search path)
            if up == 'DBO' and nxt_tok is not None and nxt_tok.text == '.':
                i = nxt + 1
                continue
            if nxt_tok is not None and nxt_tok.text == '(':
                if up in _NILADIC:
                    close = _matching(tokens, nxt)
                    out.append(_NILADIC[up])
                    i = close + 1
                    continue
                if up in _FUNCTIONS:
                    out.append(_FUNCTIONS[up])
                    i += 1
                    continue
                if up == 'COUNT':
                    close = _matching(tokens, nxt)
                    inner = translate(tokens[nxt + 1:close], ctx)
                    out.append('CAST(count(%s) AS integer)' % inner)
                    i = close + 1
                    continue
                if up == 'CONVERT':
                    i = _convert(tokens, nxt, ctx, out)
                    continue
                if up in ('CAST', 'TRY_CAST'):
                    close = _matching(tokens, nxt)
                    as_at = None
                    depth = 0
                    for j in range(nxt, close):
                        if tokens[j].text == '(':
                            depth += 1
                        elif tokens[j].text == ')':
                            depth -= 1
                        elif depth == 1 and tokens[j].up == 'AS':
                            as_at = j
                    if as_at is not None:
                        _type_at(tokens, _next_sig(tokens, as_at), ctx, in_cast=True)
                    out.append('CAST')
                    i += 1
                    continue
                if up == 'IDENTITY' and (is_create_table or is_alter_table):
                    close = _matching(tokens, nxt)
                    args = [x.text for x in significant(tokens[nxt + 1:close]) if x.text != ',']
                    seed, step = (args + ['1', '1'])[:2] if args else ('1', '1')
                    out.append('GENERATED BY DEFAULT AS IDENTITY (START WITH %s INCREMENT BY %s)' % (seed, step))
                    i = close + 1
                    continue
            if up == 'IDENTITY' and (is_create_table or is_alter_table):
                out.append('GENERATED BY DEFAULT AS IDENTITY')
                i += 1
                continue
            if up in _NILADIC and up == 'CURRENT_TIMESTAMP':
                out.append(_NILADIC[up])
                i += 1
                continue
            if up in _DROP_WORDS:
                i += 1
                continue
            if up == 'CONSTRAINT' and (is_create_table or is_alter_table):
                # A named DEFAULT: PostgreSQL's defaults have no names.
                after_name = _next_sig(tokens, _next_sig(tokens, i))
                if after_name < n and tokens[after_name].up == 'DEFAULT':
                    i = after_name
                    continue
            if up == 'WITH' and nxt_tok is not None and nxt_tok.text == '(':
                close = _matching(tokens, nxt)
                hints = {x.up for x in significant(tokens[nxt + 1:close]) if x.kind == 'word'}
                if hints and hints <= {'NOLOCK', 'READUNCOMMITTED', 'ROWLOCK', 'UPDLOCK', 'HOLDLOCK', 'READPAST',
                                       'TABLOCK', 'XLOCK', 'NOWAIT', 'PAGLOCK', 'READCOMMITTED', 'REPEATABLEREAD',
                                       'SERIALIZABLE'}:
                    i = close + 1
                    continue
            if up == 'ON' and nxt_tok is not None and nxt_tok.kind == 'raw' and nxt_tok.text == '"primary"':
                i = nxt + 1
                continue
            if up == 'TOP':
                i = _top(tokens, nxt, ctx, out, select_tops)
                continue
            out.append(t.text)
            i += 1
            continue
        if k == 'var':
            out.append(_variable(t.text, ctx))
            i += 1
            continue
        if k == 'op' and t.text == '%' and ctx.params:
            out.append('%%')
            i += 1
            continue
        if k == 'str' and pgtypes.looks_like_date_time(unquote(t)):
            # Where SQL Server converts it to a date or time, the session converts it as SQL Server
            # does before the statement runs (marked_literals).
            out.append(_LITERAL_MARK % ('nvarchar' if id(t) in national else 'varchar') + t.text)
            i += 1
            continue
        if k == 'str' and ctx.params and '%' in t.text:
            out.append(t.text.replace('%', '%%'))
            i += 1
            continue
        if k == 'comment':
            out.append(' ')
            i += 1
            continue
        if k == 'op' and t.text == '+' and _is_concat(tokens, i):
            out.append('||')
            i += 1
            continue
        out.append(t.text)
        i += 1
    if select_tops:
        return _place_limits(out, select_tops)
    return ''.join(out)


_LITERAL_MARK = '/*mssql_literal:%s*/'
_MARKED_LITERAL = re.compile(r"/\*mssql_literal:(n?varchar)\*/('(?:[^']|'')*')")


def marked_literals(sql):
    """The literals of a translated statement that may stand for a date or a time: [(start, end,
    type, value)], `type` the literal's (varchar, nvarchar), start and end its span in `sql`, mark
    included. Marks inside literals and quoted names are text."""
    found = []
    if '/*mssql_literal:' not in sql:
        return found
    i = 0
    n = len(sql)
    while i < n:
        c = sql[i]
        if c in '\'"':
            # To the closing quote; a doubled one is part of the text.
            j = i + 1
            while True:
                j = sql.find(c, j)
                if j < 0:
                    return found
                if j + 1 < n and sql[j + 1] == c:
                    j += 2
                    continue
                break
            i = j + 1
            continue
        m = _MARKED_LITERAL.match(sql, i) if c == '/' else None
        if m:
            found.append((m.start(), m.end(), m.group(1), m.group(2)[1:-1].replace("''", "'")))
            i = m.end()
            continue
        i += 1
    return found


def replace_literals(sql, literals, texts):
    """`sql` with each of `literals` (marked_literals) replaced by the SQL text of its own in
    `texts`."""
    parts = []
    at = 0
    for (start, end, _, _), text in zip(literals, texts):
        parts.append(sql[at:start])
        parts.append(text)
        at = end
    parts.append(sql[at:])
    return ''.join(parts)


def quote(text):
    return "'%s'" % text.replace("'", "''")


def _is_concat(tokens, i):
    """+ between two string literals: T-SQL's concatenation."""
    before = _prev_sig(tokens, i)
    after = _next_sig(tokens, i)
    return (before >= 0 and tokens[before].kind == 'str') or (after < len(tokens) and tokens[after].kind == 'str')


def _variable(name, ctx):
    low = name.lower()
    if low.startswith('@@'):
        value = ctx.globals.get(low)
        if value is None:
            raise TsqlError(137, 'Must declare the scalar variable "%s".' % name, 15, 2)
        return value
    if low in ctx.params:
        return ctx.params[low]
    raise TsqlError(137, 'Must declare the scalar variable "%s".' % name, 15, 2)


def _convert(tokens, open_at, ctx, out):
    close = _matching(tokens, open_at)
    # CONVERT(type, expression[, style]) -> CAST(expression AS type); the style is ignored.
    parts = []
    depth = 0
    start = open_at + 1
    for j in range(open_at + 1, close):
        if tokens[j].text == '(':
            depth += 1
        elif tokens[j].text == ')':
            depth -= 1
        elif tokens[j].text == ',' and depth == 0:
            parts.append((start, j))
            start = j + 1
    parts.append((start, close))
    if len(parts) < 2:
        raise TsqlError(102, "Incorrect syntax near ')'.", 15)
    type_tokens = tokens[parts[0][0]:parts[0][1]]
    type_start = _next_sig(type_tokens, -1)
    _type_at(type_tokens, type_start, ctx, in_cast=True)
    expr = translate(tokens[parts[1][0]:parts[1][1]], ctx)
    out.append('CAST(%s AS %s)' % (expr, ''.join(t.text for t in type_tokens).strip()))
    return close + 1


def _top(tokens, i, ctx, out, select_tops):
    t = tokens[i]
    if t.text == '(':
        close = _matching(tokens, i)
        value = translate(tokens[i + 1:close], ctx)
        end = close + 1
    else:
        value = _variable(t.text, ctx) if t.kind == 'var' else t.text
        end = i + 1
    # The LIMIT goes at the end of the query this TOP belongs to: where its parenthesis closes.
    select_tops.append((len(out), value))
    return end


def _place_limits(out, select_tops):
    text_parts = list(out)
    inserts = {}
    for pos, value in select_tops:
        depth = 0
        end = len(text_parts)
        for j in range(pos, len(text_parts)):
            p = text_parts[j]
            if p == '(':
                depth += 1
            elif p == ')':
                if depth == 0:
                    end = j
                    break
                depth -= 1
        inserts.setdefault(end, []).append(' LIMIT %s ' % value)
    result = []
    for j, p in enumerate(text_parts):
        result.extend(inserts.get(j, ()))
        result.append(p)
    result.extend(inserts.get(len(text_parts), ()))
    return ''.join(result)


def _alter_table(tokens, ctx):
    """ALTER TABLE t ADD c type..., ALTER TABLE t ALTER COLUMN c type [NOT] NULL."""
    sig_idx = [i for i, t in enumerate(tokens) if t.kind not in ('ws', 'comment')]
    for pos, i in enumerate(sig_idx):
        up = tokens[i].up
        if up == 'ADD':
            nxt = sig_idx[pos + 1] if pos + 1 < len(sig_idx) else None
            if nxt is not None and tokens[nxt].up not in ('CONSTRAINT', 'PRIMARY', 'UNIQUE', 'FOREIGN', 'CHECK'):
                # PostgreSQL's ADD takes one column; T-SQL's takes a list: ADD a int, b int
                # becomes ADD a int, ADD b int.
                _column_types(tokens, ctx, i + 1, 0)
                depth = 0
                for j in range(i + 1, len(tokens)):
                    if tokens[j].text == '(':
                        depth += 1
                    elif tokens[j].text == ')':
                        depth -= 1
                    elif tokens[j].text == ',' and depth == 0:
                        tokens[j] = Tok('raw', ', ADD ')
            return
        if up == 'ALTER' and pos + 2 < len(sig_idx) and tokens[sig_idx[pos + 1]].up == 'COLUMN':
            col = sig_idx[pos + 2]
            type_at = sig_idx[pos + 3] if pos + 3 < len(sig_idx) else None
            if type_at is None:
                return
            col_name = tokens[col].text
            end = _type_at(tokens, type_at, ctx)
            domain = re.match(r'%s\."(\w+)"$' % pgtypes.SCHEMA, tokens[type_at].text)
            if domain and pgtypes.is_code_page_domain(domain.group(1)):
                # The values the column holds are converted as values written to it are.
                tokens.insert(end, Tok('raw', ' USING mssql.code_page(CAST(%s AS text))' % col_name))
                end += 1
            tokens.insert(type_at, Tok('raw', 'TYPE '))
            end += 1
            rest = [t.up for t in significant(tokens[end:])]
            tail = ''
            if rest[:2] == ['NOT', 'NULL']:
                tail = ', ALTER COLUMN %s SET NOT NULL' % col_name
            elif rest[:1] == ['NULL']:
                tail = ', ALTER COLUMN %s DROP NOT NULL' % col_name
            del tokens[end:]
            tokens.append(Tok('raw', tail))
            return


# SQLGetTypeInfo: FreeTDS asks sp_datatype_info_100 (type, ODBC version). Clients such as pyodbc
# take the longest varchar, nvarchar and varbinary and the precision of timestamps from it.
_TYPE_INFO = [
    # name, data type, column size, prefix, suffix, create params, min scale, max scale, sql type, sub
    ('bit', -7, 1, None, None, None, 0, 0, -7, None),
    ('tinyint', -6, 3, None, None, None, 0, 0, -6, None),
    ('bigint', -5, 19, None, None, None, 0, 0, -5, None),
    ('varbinary', -3, 8000, '0x', None, 'max length', None, None, -3, None),
    ('image', -4, 2147483647, '0x', None, None, None, None, -4, None),
    ('binary', -2, 8000, '0x', None, 'length', None, None, -2, None),
    ('text', -1, 2147483647, "'", "'", None, None, None, -1, None),
    ('ntext', -10, 1073741823, "N'", "'", None, None, None, -10, None),
    ('nchar', -8, 4000, "N'", "'", 'length', None, None, -8, None),
    ('nvarchar', -9, 4000, "N'", "'", 'max length', None, None, -9, None),
    ('uniqueidentifier', -11, 36, "'", "'", None, None, None, -11, None),
    ('char', 1, 8000, "'", "'", 'length', None, None, 1, None),
    ('numeric', 2, 38, None, None, 'precision,scale', 0, 38, 2, None),
    ('decimal', 3, 38, None, None, 'precision,scale', 0, 38, 3, None),
    ('money', 3, 19, '$', None, None, 4, 4, 3, None),
    ('int', 4, 10, None, None, None, 0, 0, 4, None),
    ('smallint', 5, 5, None, None, None, 0, 0, 5, None),
    ('float', 6, 53, None, None, None, None, None, 6, None),
    ('real', 7, 24, None, None, None, None, None, 7, None),
    ('varchar', 12, 8000, "'", "'", 'max length', None, None, 12, None),
    ('date', 91, 10, "'", "'", None, None, None, 9, 1),
    ('time', -154, 16, "'", "'", 'scale', 0, 7, -154, 0),
    ('datetime2', 93, 27, "'", "'", 'scale', 0, 7, 9, 3),
    ('datetime', 93, 23, "'", "'", None, 3, 3, 9, 3),
    ('smalldatetime', 93, 16, "'", "'", None, 0, 0, 9, 3),
]


def _literal(v):
    if v is None:
        return 'NULL'
    if isinstance(v, int):
        return str(v)
    return "'%s'" % v.replace("'", "''")


def type_info_query(data_type):
    rows = [r for r in _TYPE_INFO if data_type == 0 or r[1] == data_type]
    if not rows:
        rows = [_TYPE_INFO[0]]
        where = ' WHERE false'
    else:
        where = ''
    values = ', '.join(
        '(%s, CAST(%d AS smallint), %d, %s, %s, %s, CAST(1 AS smallint), CAST(0 AS smallint), CAST(3 AS smallint), '
        'CAST(%s AS smallint), CAST(%d AS smallint), CAST(0 AS smallint), %s, CAST(%s AS smallint), '
        'CAST(%s AS smallint), CAST(%d AS smallint), CAST(%s AS smallint), %s, CAST(NULL AS smallint), '
        'CAST(0 AS smallint))'
        % (_literal(r[0]), r[1], r[2], _literal(r[3]), _literal(r[4]), _literal(r[5]),
           '0' if r[0] in ('tinyint',) else ('NULL' if r[1] in (-3, -4, -2, -1, -10, -8, -9, -11, 1, 12, 91, 93, -154)
                                            else '0'),
           1 if r[0] == 'money' else 0, _literal(r[0]), _literal(r[6]), _literal(r[7]), r[8], _literal(r[9]),
           '10' if r[1] in (2, 3, 4, 5, -5, -6) else ('2' if r[1] in (6, 7) else 'NULL'))
        for r in rows)
    return ('SELECT * FROM (VALUES %s) AS t(type_name, data_type, column_size, literal_prefix, literal_suffix, '
            'create_params, nullable, case_sensitive, searchable, unsigned_attribute, fixed_prec_scale, '
            'auto_unique_value, local_type_name, minimum_scale, maximum_scale, sql_data_type, sql_datetime_sub, '
            'num_prec_radix, interval_precision, usertype)%s' % (values, where))
