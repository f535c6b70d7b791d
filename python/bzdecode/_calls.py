"""The package's three calls: read (the reader engine), and load_bmp and
decode (the five-function decoder, exactly as a C host calls it)."""

import math
import numbers
import os

from . import _core
from ._errors import Error, TimedOut
from ._pictures import to_grey

_BZ_OK = 1
_BZ_NOT_DECODED = 0
_BZ_ERR_MEMORY = 0x300
_EFFORTS = {"fast": 0, "normal": 1, "thorough": 2}
# bzreader::Status values that read_all returns besides Ok and NotFound.
_STATUS_OUT_OF_MEMORY = 3
_STATUS_TIMED_OUT = 4
# The longest budget taken (100 hours), as the engine and the tool take it.
_MAX_TIME_BUDGET_MS = 3.6e8


def _is_path(picture):
    return isinstance(picture, (str, bytes, os.PathLike))


def load_bmp(path):
    """Loads a BMP file through the library's loader (BzLoadBmpfile).

    ``path`` is a str, bytes or os.PathLike. Returns the grey picture the
    loader makes, an H x W uint8 array, for an uncompressed 1, 4 or 8-bit
    BMP file. Raises bzdecode.Error with the loader's result code
    otherwise (513 the file cannot be opened, 514 it ends too early, 515
    not a BMP or a bad header, 516 another bit count, 517 compressed).
    """
    name = os.fsencode(path)
    code, grey = _core.load_bmp(name)
    if code != _BZ_OK:
        raise Error(code, f"loading {os.fsdecode(name)}")
    return grey


def decode(picture):
    """Decodes through the five functions: BzPDF417Init, the picture as the
    host's pixels, BzPDF417Decode.

    ``picture`` is anything bzdecode.to_grey takes (a uint8 numpy array or
    a PIL image); a file goes through load_bmp first. Returns the payload
    bytes, or None when no symbol was decoded (result code 0). Raises
    bzdecode.Error for an error code (771 for a picture with no pixels).
    """
    if _is_path(picture):
        raise TypeError("decode takes pixels: decode(load_bmp(path)) for a file")
    code, payload = _core.decode(to_grey(picture))
    if code == _BZ_OK:
        return payload
    if code == _BZ_NOT_DECODED:
        return None
    raise Error(code, "decoding")


def _grey_of_file(path):
    """A file's grey picture, read as the command-line tool reads it: BMP
    through the library's loader (the tool's own BMP reader for what it
    refuses), PNG, JPEG, GIF, TIFF and Netpbm through the tool's readers,
    within its pixel cap. Raises bzdecode.Error with the tool's code and
    words otherwise."""
    name = os.fsencode(path)
    code, grey, explanation = _core.read_picture(name)
    if code != _BZ_OK:
        raise Error(code, os.fsdecode(name), explanation)
    return grey


def _checked_budget(time_budget_ms):
    """The budget as a float of milliseconds, or None for the default."""
    if time_budget_ms is None:
        return None
    if isinstance(time_budget_ms, bool) or not isinstance(time_budget_ms, numbers.Real):
        raise TypeError(f"time_budget_ms is a number of milliseconds or None, not "
                        f"{type(time_budget_ms).__name__}")
    budget = float(time_budget_ms)
    if not math.isfinite(budget) or budget < 0 or budget > _MAX_TIME_BUDGET_MS:
        raise ValueError(f"time_budget_ms is 0 (no limit) to {_MAX_TIME_BUDGET_MS:.0f} "
                         f"milliseconds, or None for the default, not {time_budget_ms!r}")
    return budget


def _checked_max_symbols(max_symbols):
    """The count as an int, 0 meaning every symbol."""
    if isinstance(max_symbols, bool) or not isinstance(max_symbols, numbers.Integral):
        raise TypeError(f"max_symbols is a whole number, not {max_symbols!r}")
    if max_symbols < 0 or max_symbols > 2**31 - 1:
        raise ValueError(f"max_symbols is 0 (every symbol) to 2147483647, not {max_symbols!r}")
    return int(max_symbols)


def read(picture, *, effort="normal", time_budget_ms=None, max_symbols=1):
    """Reads the PDF417 symbols of a picture with the reader engine.

    ``picture`` is a uint8 numpy array or a PIL image (see
    bzdecode.to_grey), or the path of a picture file (see below).
    ``effort`` is "fast", "normal" or "thorough"; ``time_budget_ms`` bounds
    the wall-clock time of the read in milliseconds: None (the default)
    gives 1000 plus 50 per megapixel, 0 no limit; at most ``max_symbols``
    are returned (by default 1, the first symbol found, as the command-line
    tool prints; 0 for every symbol). Returns a list of bzdecode.Symbol in
    the engine's order, empty when none was read; when the budget runs out
    before any symbol was read, raises bzdecode.TimedOut (a
    bzdecode.Error, code 1024). The GIL is released
    while the engine reads, so threads may read pictures at the same time.

    A file is read as the command-line tool reads it (the same formats,
    pixel cap, result codes and messages). Raises bzdecode.Error with the
    tool's code when it does not read (513 a folder or a file that cannot
    be opened, 514 a file that ends too early, 515 not a picture it reads,
    771 more than 134217728 pixels), TypeError and ValueError for pictures
    to_grey refuses or a wrong option (an effort not named above, a budget
    that is negative, not finite or not a number, a max_symbols below 0 or
    not whole).
    """
    if effort not in _EFFORTS:
        raise ValueError(f"effort is one of {', '.join(_EFFORTS)}, not {effort!r}")
    max_symbols = _checked_max_symbols(max_symbols)
    budget = _checked_budget(time_budget_ms)
    grey = _grey_of_file(picture) if _is_path(picture) else to_grey(picture)
    if grey.size == 0:
        raise ValueError(f"a picture of shape {grey.shape} has no pixels")
    if budget is None:
        budget = _core.default_time_budget_ms(grey.shape[1], grey.shape[0])
    status, symbols = _core.read_all(grey, _EFFORTS[effort], budget, max_symbols)
    if status == _STATUS_TIMED_OUT:
        raise TimedOut(what=f"reading within {budget:g} ms")
    if status == _STATUS_OUT_OF_MEMORY:
        raise Error(_BZ_ERR_MEMORY, "reading")
    return symbols
