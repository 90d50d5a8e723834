"""The exceptions of uvred, one class per kind of failure the command line
reports, each carrying what its diagnostic says."""


class Error(Exception):
    """A failure of uvred, as the command line reports it.

    kind     -- the kind of failure, as the diagnostic names it ("file not found",
                "value syntax error", "math error", ...)
    path     -- the full path of the file it concerns ("" when none)
    line     -- the line of a value that cannot be read, else None
    column   -- its column (bytes from 1), else None
    message  -- the diagnostic the command line prints, without its line end
    status   -- the exit status the command line gives
    """

    def __init__(self, message, kind="", path="", line=None, column=None, status=0):
        super().__init__(message)
        self.message = message
        self.kind = kind
        self.path = path
        self.line = line
        self.column = column
        self.status = status

    def __str__(self):
        return self.message


class FileError(Error, OSError):
    """A file that cannot be opened, read or written (an OSError)."""

    def __init__(self, message, kind="", path="", line=None, column=None, status=0):
        Error.__init__(self, message, kind, path, line, column, status)
        self.filename = path

    def __str__(self):
        return self.message


class InputError(Error, ValueError):
    """A value that cannot be read, or a file that does not fit its tables (a ValueError)."""


class TableError(Error, MemoryError):
    """A table too large for memory or for its 4 GiB limit (a MemoryError)."""


class MathError(Error, ArithmeticError):
    """The math error stop: a square root or logarithm outside its domain."""


class Warning(UserWarning):
    """A figure that may not be what was meant, or input that was not read,
    as the command line warns of it on standard error.

    message  -- the warning's text, with the file and line it concerns
    path     -- the full path of that file ("" when none)
    line     -- that line, else None
    """

    def __init__(self, message, path="", line=None):
        super().__init__(message)
        self.message = message
        self.path = path
        self.line = line

    def __str__(self):
        return self.message


def _warning(message, path, line):
    return Warning(message, path, line)


def _from_engine(kind, path, message, status, line, column):
    # line and column are the engine's own fields (None where the failure
    # has no place), never read back out of the message.
    # Grouped as the command line's exit status groups them: 1 a value, 2 a
    # file that cannot be opened, 3 the math stop, 4 a read or a write, 5
    # memory and tables; a table too small for its file is a value of the
    # settings.
    if kind == "table too small" or status == 1:
        cls = InputError
    elif status in (2, 4):
        cls = FileError
    elif status == 3:
        cls = MathError
    elif status == 5:
        cls = TableError
    else:
        cls = Error
    return cls(message, kind=kind, path=path, line=line, column=column, status=status)
