"""What bzdecode.read reports of each symbol it read. The compiled core
makes these straight from the reader engine's results."""

from dataclasses import dataclass
from typing import Optional, Tuple

from . import _core


@dataclass(frozen=True)
class Eci:
    """An ECI designator met in the data.

    ``designator`` is its codeword (925, 926 or 927), ``value`` the number
    it carries and ``offset`` how many payload bytes came before it.
    """

    designator: int
    value: int
    offset: int


@dataclass(frozen=True)
class Macro:
    """The Macro PDF417 control block of a symbol that is one of a set.

    ``segment_index`` counts from 0; ``file_id`` is the file id codewords
    as digits in groups of three; ``last_segment`` is true on the set's
    last symbol. The optional fields are None where the block holds none:
    ``segment_count``, ``file_name``, ``time_stamp`` (seconds since
    1970-01-01 00:00 UTC), ``sender``, ``addressee``, ``file_size`` (bytes
    of the whole file) and ``checksum`` (the CRC-16 of the whole file, see
    bzdecode.merge).
    """

    segment_index: int
    file_id: str
    last_segment: bool
    segment_count: Optional[int] = None
    file_name: Optional[str] = None
    time_stamp: Optional[int] = None
    sender: Optional[str] = None
    addressee: Optional[str] = None
    file_size: Optional[int] = None
    checksum: Optional[int] = None


@dataclass(frozen=True)
class Symbol:
    """One symbol read from a picture.

    ``payload`` holds the raw bytes (no character set is applied);
    ``corners`` the outer corners as (x, y) pixel coordinates in reading
    order: top-left, top-right, bottom-right, bottom-left; ``rows``,
    ``columns`` (data columns) and ``ec_level`` the symbol's size and
    error-correction level; ``codewords_corrected`` and ``erasures`` how
    much the error correction had to repair; ``path`` which reader read it,
    ``"decoder"`` (the five-function decoder's stages) or ``"engine"``;
    ``eci`` the ECI designators in order; ``macro`` the control block, or
    None; ``format`` the member of the family, ``"PDF417"``, ``"compact
    PDF417"`` or ``"MicroPDF417"``, as the command-line tool's JSON names it
    (a Symbol made by hand without one is ``"PDF417"``).
    """

    payload: bytes
    corners: Tuple[Tuple[float, float], ...]
    rows: int
    columns: int
    ec_level: int
    codewords_corrected: int
    erasures: int
    path: str
    eci: Tuple[Eci, ...]
    macro: Optional[Macro]
    # Last and with a default, so that symbols made by hand (for merge) as
    # before this field keep working.
    format: str = "PDF417"

    @property
    def text(self):
        """The payload as a str, as the command-line tool's JSON "text":
        converted from the character sets its ECI designators name; without
        one, the bytes as UTF-8 where they are valid UTF-8, otherwise as ISO
        8859-1. None where no text can be told for certain (binary data, a
        set the table lacks, bytes not valid in their set)."""
        return _core.payload_text(self.payload, self.eci)


@dataclass(frozen=True)
class MergedFile:
    """One Macro PDF417 file that bzdecode.merge joined from its segments.

    ``payload`` holds the joined bytes, or None when the file could not be
    joined; then ``error`` says why (e.g. "segment 1 of 3 was not read"),
    else it is None. ``status`` is "ok", "missing_segments",
    "conflicting_segments", "checksum_mismatch" or "size_mismatch".
    ``segment_count`` is the count the segments give (the field, or one
    more than the index of the segment marked last), None when none does:
    then more segments may be missing than ``missing_segments`` lists.
    The optional fields are as in Macro, each from the first segment that
    holds it; ``eci`` holds the segments' designators with offsets in the
    joined bytes; ``segments`` the Symbol read for each segment, by index.
    """

    file_id: str
    payload: Optional[bytes]
    error: Optional[str]
    status: str
    segment_count: Optional[int]
    missing_segments: Tuple[int, ...]
    file_name: Optional[str]
    time_stamp: Optional[int]
    sender: Optional[str]
    addressee: Optional[str]
    file_size: Optional[int]
    checksum: Optional[int]
    eci: Tuple[Eci, ...]
    segments: Tuple[Symbol, ...]

    @property
    def text(self):
        """The joined payload as a str, converted as Symbol.text converts;
        None when the file was not joined or has no text."""
        if self.payload is None:
            return None
        return _core.payload_text(self.payload, self.eci)
