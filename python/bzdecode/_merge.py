"""bzdecode.merge: the segments of Macro PDF417 files joined into their
files, by the engine's MergeSequence."""

from . import _core
from ._symbols import MergedFile, Symbol

# bzreader::MergeStatus's values, by name.
_STATUS_NAMES = ("ok", "missing_segments", "conflicting_segments", "checksum_mismatch", "size_mismatch")


def _flattened(symbols):
    """The Symbols of ``symbols``: Symbols, or lists of them as read
    returns them, in order."""
    if isinstance(symbols, (str, bytes, Symbol)) or not hasattr(symbols, "__iter__"):
        raise TypeError(f"merge takes a list of bzdecode.Symbol objects (or of lists of them), not "
                        f"{type(symbols).__name__}")
    flat = []
    for item in symbols:
        if isinstance(item, Symbol):
            flat.append(item)
            continue
        if isinstance(item, (str, bytes)) or not hasattr(item, "__iter__"):
            raise TypeError(f"merge takes bzdecode.Symbol objects or lists of them, not "
                            f"{type(item).__name__}")
        for symbol in item:
            if not isinstance(symbol, Symbol):
                raise TypeError(f"merge takes bzdecode.Symbol objects or lists of them, not a list "
                                f"holding {type(symbol).__name__}")
            flat.append(symbol)
    return flat


def _listed(indices):
    """"1", "1 and 3", "0, 2 and 3"."""
    words = [str(i) for i in indices]
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]


def _error(file):
    """What keeps a file from being joined, in the command-line tool's
    words; None when it was joined."""
    status = file["status"]
    count = file["segment_count"]
    if status == 0:
        return None
    if status == 1:
        missing = file["missing_segments"]
        parts = []
        if missing:
            what = ("segment " if len(missing) == 1 else "segments ") + _listed(missing)
            if count is not None:
                what += f" of {count}"
            parts.append(what + (" was not read" if len(missing) == 1 else " were not read"))
        if count is None:
            highest = max(s.macro.segment_index for s in file["segments"])
            parts.append("no segment read is the last or says how many there are, so more may "
                         f"follow segment {highest}")
        return "; ".join(parts)
    if status == 2:
        highest = max(s.macro.segment_index for s in file["segments"])
        if count is not None and highest >= count:
            return f"segment {highest} lies beyond the segment count of {count}"
        return "a segment was read twice with different bytes"
    if status == 3:
        return (f"the joined {file['joined_length']} bytes do not give the checksum field's "
                f"{file['checksum']}")
    return (f"the file size field says {file['file_size']} bytes, the segments join to "
            f"{file['joined_length']}")


def merge(symbols):
    """Joins the Macro PDF417 segments among ``symbols`` into their files.

    ``symbols`` holds bzdecode.Symbol objects, or lists of them, from one
    or many read calls (e.g. ``merge(read(a, max_symbols=0) + read(b,
    max_symbols=0))`` or ``merge([read(p, max_symbols=0) for p in
    pictures])``); symbols without a control block are passed over.
    Returns one bzdecode.MergedFile per file id, in the order of the
    files' first segments, empty when no symbol is a segment. A file is
    joined when its segments 0 to n - 1 are all there (each read once, or
    again with the same bytes; n the segment count field, or one more than
    the index of the segment marked last), the checksum field (where a
    segment holds one) is the CRC-16 of the joined bytes with polynomial
    0x1021 from 0xFFFF (or from 0, which some encoders take), and the file
    size field (where present) their count. A file that is not joined has
    ``payload`` None and ``error`` saying why, naming the missing segments.
    Raises TypeError for anything other than Symbols, and TypeError or
    ValueError for a Symbol whose fields are not of the types read gives.
    """
    files = []
    for file in _core.merge_sequence(_flattened(symbols)):
        error = _error(file)
        del file["joined_length"]
        file["status"] = _STATUS_NAMES[file["status"]]
        files.append(MergedFile(error=error, **file))
    return files
