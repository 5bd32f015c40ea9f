"""PostgreSQL errors as SQL Server reports them: number, class (severity), state and text.

The numbers and classes are SQL Server's for the same fault; texts follow its wording with the
names PostgreSQL reports. Faults without a counterpart here keep PostgreSQL's text under 50000."""

import re

from psycopg2 import errorcodes

# Errors after which SQL Server goes on with the next statement of the batch; any other ends it.
STATEMENT_LEVEL = {515, 547, 2601, 2627, 8152, 8134, 8115, 50000, 3902, 3903, 628, 242, 296}

# The checks of the old date-time types' ranges (pgtypes.RANGE_CONSTRAINTS), by constraint name:
# the type they check.
RANGE_ERRORS = {'mssql_datetime_range': 'datetime', 'mssql_smalldatetime_range': 'smalldatetime'}


class SqlServerError(Exception):
    def __init__(self, number, text, cls=16, state=1):
        super().__init__(text)
        self.number = number
        self.text = text
        self.cls = cls
        self.state = state


def out_of_range(target, source):
    """SQL Server's error for a value of type `source` (varchar for a literal, a parameter's type)
    that the old date-time type `target` cannot hold: out of its range, or a day there is not."""
    return SqlServerError(242 if target == 'datetime' else 296,
                          'The conversion of a %s data type to a %s data type resulted in an out-of-range value.'
                          % (source, target), 16, 3)


def date_time_conversion_failed():
    return SqlServerError(241, 'Conversion failed when converting date and/or time from character string.', 16, 1)


def smalldatetime_conversion_failed():
    return SqlServerError(295, 'Conversion failed when converting character string to smalldatetime data type.', 16, 3)


def _quoted(message):
    m = re.search(r'"([^"]*)"', message)
    return m.group(1) if m else '?'


def _statement_verb(sql):
    m = re.match(r'\s*(\w+)', sql or '')
    verb = (m.group(1) if m else 'INSERT').upper()
    return verb if verb in ('INSERT', 'UPDATE', 'DELETE', 'MERGE') else 'INSERT'


def _duplicate_value(detail):
    m = re.search(r'=\((.*)\) already exists', detail or '')
    return m.group(1) if m else ''


def translate(e, database, sql, constraint_kind, has_params, referenced_columns=None, source_type=None):
    """A SqlServerError for psycopg2 error e. constraint_kind(name, table) -> 'p', 'u', 'f', 'c' or
    None (a unique index) looks the constraint up; source_type(type) names the type of the
    parameter whose value the given date-time type cannot hold, or None when no parameter is such
    (the value was a literal, varchar)."""
    code = e.pgcode or ''
    diag = e.diag
    primary = diag.message_primary or str(e).strip()
    table = diag.table_name or ''
    column = diag.column_name or ''
    constraint = diag.constraint_name or ''
    verb = _statement_verb(sql)
    if code == errorcodes.UNDEFINED_TABLE:
        return SqlServerError(208, "Invalid object name '%s'." % _quoted(primary), 16, 1)
    if code == errorcodes.UNDEFINED_COLUMN:
        name = _quoted(primary)
        return SqlServerError(207, "Invalid column name '%s'." % name.split('.')[-1], 16, 1)
    if code == errorcodes.UNIQUE_VIOLATION:
        value = _duplicate_value(diag.message_detail)
        kind = constraint_kind(constraint, table)
        if kind == 'p':
            return SqlServerError(2627, "Violation of PRIMARY KEY constraint '%s'. Cannot insert duplicate key in "
                                        "object 'dbo.%s'. The duplicate key value is (%s)." % (constraint, table, value), 14, 1)
        if kind == 'u':
            return SqlServerError(2627, "Violation of UNIQUE KEY constraint '%s'. Cannot insert duplicate key in "
                                        "object 'dbo.%s'. The duplicate key value is (%s)." % (constraint, table, value), 14, 1)
        return SqlServerError(2601, "Cannot insert duplicate key row in object 'dbo.%s' with unique index '%s'. "
                                    "The duplicate key value is (%s)." % (table, constraint, value), 14, 1)
    if code == errorcodes.NOT_NULL_VIOLATION:
        return SqlServerError(515, "Cannot insert the value NULL into column '%s', table '%s.dbo.%s'; column does "
                                   "not allow nulls. %s fails." % (column, database, table, verb), 16, 2)
    if code == errorcodes.FOREIGN_KEY_VIOLATION:
        detail = diag.message_detail or ''
        m = re.search(r'Key \((.*?)\)=', detail)
        key_column = m.group(1) if m else column
        if 'is still referenced' in detail:
            return SqlServerError(547, 'The %s statement conflicted with the REFERENCE constraint "%s". The conflict '
                                       'occurred in database "%s", table "dbo.%s", column \'%s\'.'
                                  % (verb, constraint, database, _referencing_table(primary, table), key_column), 16, 0)
        m = re.search(r'table "([^"]*)"', detail)
        parent = m.group(1) if m else table
        # SQL Server names the referenced table's column.
        referenced = referenced_columns(constraint, table) if referenced_columns else None
        return SqlServerError(547, 'The %s statement conflicted with the FOREIGN KEY constraint "%s". The conflict '
                                   'occurred in database "%s", table "dbo.%s", column \'%s\'.'
                              % (verb, constraint, database, parent, referenced or key_column), 16, 0)
    if code == errorcodes.CHECK_VIOLATION:
        if constraint in RANGE_ERRORS:
            target = RANGE_ERRORS[constraint]
            return out_of_range(target, (source_type and source_type(target)) or 'varchar')
        if constraint == 'mssql_length':
            return SqlServerError(8152, 'String or binary data would be truncated.', 16, 14)
        return SqlServerError(547, 'The %s statement conflicted with the CHECK constraint "%s". The conflict occurred '
                                   'in database "%s", table "dbo.%s"%s.'
                              % (verb, constraint, database, table, ", column '%s'" % column if column else ''), 16, 0)
    if code == errorcodes.STRING_DATA_RIGHT_TRUNCATION:
        return SqlServerError(8152, 'String or binary data would be truncated.', 16, 14)
    if code == errorcodes.DIVISION_BY_ZERO:
        return SqlServerError(8134, 'Divide by zero error encountered.', 16, 1)
    if code == errorcodes.SYNTAX_ERROR:
        m = re.search(r'at or near "([^"]*)"', primary)
        near = m.group(1) if m else ''
        if not near and 'end of input' in primary:
            return SqlServerError(102, "Incorrect syntax near ')'.", 15, 1)
        return SqlServerError(102, "Incorrect syntax near '%s'." % near, 15, 1)
    if code in (errorcodes.INVALID_TEXT_REPRESENTATION, errorcodes.INVALID_DATETIME_FORMAT,
                errorcodes.DATETIME_FIELD_OVERFLOW):
        m = re.search(r'type (\w[\w ]*?): "(.*)"', primary)
        if not m and code != errorcodes.INVALID_TEXT_REPRESENTATION:
            # A date or time that PostgreSQL reads and finds no such day or time in ("date/time
            # field value out of range: ..."), its type not named.
            return date_time_conversion_failed()
        pg_type = m.group(1) if m else 'int'
        value = m.group(2) if m else ''
        target = {'integer': 'int', 'bigint': 'bigint', 'smallint': 'smallint', 'numeric': 'numeric',
                  'uuid': 'uniqueidentifier', 'double precision': 'float', 'real': 'real',
                  'timestamp': 'datetime2', 'timestamp without time zone': 'datetime2', 'date': 'date',
                  'time': 'time', 'time without time zone': 'time', 'timestamp with time zone': 'datetimeoffset',
                  'boolean': 'bit'}.get(pg_type, pg_type)
        if target in ('datetime2', 'date', 'time', 'datetimeoffset'):
            return date_time_conversion_failed()
        # A parameter's text is nvarchar; a literal's is varchar.
        return SqlServerError(245, "Conversion failed when converting the %s value '%s' to data type %s."
                              % ('nvarchar' if has_params else 'varchar', value, target), 16, 1)
    if code == errorcodes.NUMERIC_VALUE_OUT_OF_RANGE:
        return SqlServerError(8115, 'Arithmetic overflow error converting expression to data type numeric.', 16, 2)
    if code == errorcodes.DUPLICATE_TABLE:
        return SqlServerError(2714, "There is already an object named '%s' in the database." % _quoted(primary), 16, 6)
    if code == errorcodes.DEPENDENT_OBJECTS_STILL_EXIST:
        m = re.search(r'drop table (\S+) because', primary)
        name = m.group(1) if m else _quoted(primary)
        return SqlServerError(3726, "Could not drop object '%s' because it is referenced by a FOREIGN KEY "
                                    "constraint." % name, 16, 1)
    if code == errorcodes.UNDEFINED_FUNCTION:
        m = re.match(r'function ([\w.]+)\(', primary)
        if m:
            return SqlServerError(195, "'%s' is not a recognized built-in function name." % m.group(1), 15, 10)
        return SqlServerError(402, 'The data types in the expression are incompatible: %s' % primary, 16, 1)
    if code == errorcodes.DEADLOCK_DETECTED:
        return SqlServerError(1205, 'Transaction (Process ID) was deadlocked on lock resources with another process '
                                    'and has been chosen as the deadlock victim. Rerun the transaction.', 13, 51)
    if code == errorcodes.LOCK_NOT_AVAILABLE or code == errorcodes.QUERY_CANCELED:
        return SqlServerError(1222, 'Lock request time out period exceeded.', 16, 51)
    return SqlServerError(50000, primary, 16, 1)


def _referencing_table(primary, fallback):
    m = re.search(r'on table "([^"]*)"$', primary)
    return m.group(1) if m else fallback
