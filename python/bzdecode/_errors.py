"""The exception the package raises for a result code of the library."""

# The library's result codes other than success, by value.
CODE_NAMES = {
    0: "BzNotDecoded",
    0x201: "BzErrFileOpen",
    0x202: "BzErrFileRead",
    0x203: "BzErrBadHeader",
    0x204: "BzErrBitCount",
    0x205: "BzErrCompressed",
    0x300: "BzErrMemory",
    0x301: "BzErrNoImage",
    0x302: "BzErrNoDC",
    0x303: "BzErrImageSize",
    0x400: "BzTimedOut",
}

# The reader engine's time budget ran out before a symbol was read (the
# command-line tool's code for it too).
TIMED_OUT = 0x400


class Error(Exception):
    """A call of the library ended with a result code other than success.

    ``code`` is the library's result code (an int, e.g. 513 when the file
    cannot be opened) and ``name`` its name in bzdecode.h (e.g.
    ``"BzErrFileOpen"``); the message says what was being done and, for a
    picture file, what is wrong and what to do, in the command-line
    tool's words.
    """

    def __init__(self, code, what, explanation=""):
        self.code = code
        self.name = CODE_NAMES.get(code, "unknown")
        self._what = what
        self._explanation = explanation
        super().__init__(f"{what}: {explanation}" if explanation
                         else f"{what}: result code {code} ({self.name})")

    def __reduce__(self):
        # Rebuilt from its own arguments, so that it survives pickling (a
        # Dask task that raises it hands it to the client that way).
        return (type(self), (self.code, self._what, self._explanation))


class TimedOut(Error):
    """bzdecode.read's time budget ran out before a symbol was read.

    A bzdecode.Error with ``code`` 1024 and ``name`` ``"BzTimedOut"``, the
    command-line tool's code for the same outcome.
    """

    def __init__(self, code=TIMED_OUT, what="reading", explanation=""):
        super().__init__(code, what, explanation)
