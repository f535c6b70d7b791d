"""The exception the package raises for a result code of the library."""

from . import _core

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

# The tool's advice names its options; a Python caller has these instead.
_PYTHON_WORDS = (
    ("--time-budget MS (0 for no limit)", "time_budget_ms (0 for no limit)"),
    ("use fewer jobs (-j)", "read fewer pictures at once"),
)


def explain(code, detail=""):
    """The tool's sentence for a result code (what it means, the detail,
    what to do), with the module's option names where the tool names its
    own."""
    return _pythonic(_core.explain_result(code, detail))


def _pythonic(explanation):
    for tool_words, python_words in _PYTHON_WORDS:
        explanation = explanation.replace(tool_words, python_words)
    return explanation


class Error(Exception):
    """A call of the library ended with a result code other than success.

    ``code`` is the library's result code (an int, e.g. 513 when the file
    cannot be opened) and ``name`` its name in bzdecode.h (e.g.
    ``"BzErrFileOpen"``); the message says what was being done, what is
    wrong and what to do, in the command-line tool's words, e.g. "loading
    a.bmp: cannot open the file (BzErrFileOpen, 513) - check the name and
    that you may read it".
    """

    def __init__(self, code, what, explanation=""):
        self.code = code
        self.name = CODE_NAMES.get(code, "unknown")
        self._what = what
        self._explanation = explanation
        super().__init__(f"{what}: {explain(code) if not explanation else _pythonic(explanation)}")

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
