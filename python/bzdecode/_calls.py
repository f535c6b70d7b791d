"""The package's three calls: read (the reader engine), and load_bmp and
decode (the five-function decoder, exactly as a C host calls it)."""

import os

from . import _core
from ._errors import Error
from ._pictures import to_grey
from ._symbols import Symbol

_BZ_OK = 1
_BZ_NOT_DECODED = 0
_EFFORTS = {"fast": 0, "normal": 1, "thorough": 2}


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


def read(picture, *, effort="normal", time_budget_ms=0.0, max_symbols=16):
    """Reads every PDF417 symbol of a picture with the reader engine.

    ``picture`` is a uint8 numpy array or a PIL image (see
    bzdecode.to_grey), or the path of a picture file (see below).
    ``effort`` is "fast", "normal" or "thorough"; ``time_budget_ms`` bounds
    the wall-clock time of the read (0 for none); at most ``max_symbols``
    are returned. Returns a list of bzdecode.Symbol in the engine's order,
    empty when none was read. The GIL is released while the engine reads,
    so threads may read pictures at the same time.

    A file is read as the command-line tool reads it (the same formats,
    pixel cap, result codes and messages). Raises bzdecode.Error with the
    tool's code when it does not read (513 a folder or a file that cannot
    be opened, 514 a file that ends too early, 515 not a picture it reads,
    771 more than 134217728 pixels), TypeError and ValueError for pictures
    to_grey refuses or a wrong option.
    """
    if effort not in _EFFORTS:
        raise ValueError(f"effort is one of {', '.join(_EFFORTS)}, not {effort!r}")
    if max_symbols < 1:
        raise ValueError("max_symbols is at least 1")
    if time_budget_ms < 0:
        raise ValueError("time_budget_ms is 0 (no budget) or more")
    grey = _grey_of_file(picture) if _is_path(picture) else to_grey(picture)
    if grey.size == 0:
        raise ValueError(f"a picture of shape {grey.shape} has no pixels")
    found = _core.read_all(grey, _EFFORTS[effort], float(time_budget_ms), int(max_symbols))
    return [Symbol.from_fields(fields) for fields in found]
