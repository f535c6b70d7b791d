"""What bzdecode.read reports of each symbol it read. The compiled core
makes these straight from the reader engine's results."""

from dataclasses import dataclass
from typing import Optional, Tuple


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
    last symbol.
    """

    segment_index: int
    file_id: str
    last_segment: bool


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
    None.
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

    @property
    def text(self):
        """The payload as a str when it is valid UTF-8, else None."""
        try:
            return self.payload.decode("utf-8")
        except UnicodeDecodeError:
            return None
