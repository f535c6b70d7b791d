"""bzdecode.merge: Macro PDF417 files joined from the segments that read
gives, from one picture or many; the checksum field against an
independent CRC (binascii's); what it refuses and how it says so."""

import binascii

import numpy as np
import pytest

import bzdecode
from conftest import grey_by_pil

PARTS = [b"Macro files in Python: ", b"three segments, ", b"joined again."]


def _segment_pictures(zint_picture, parts, file_id):
    """One grey picture per segment of ``parts``, libzint's control blocks."""
    return [grey_by_pil(zint_picture(part, columns=3, macro=(k + 1, len(parts), file_id)))
            for k, part in enumerate(parts)]


def _side_by_side(left, right, gap=24):
    height = max(left.shape[0], right.shape[0])
    pad = lambda p: np.pad(p, [(0, height - p.shape[0]), (0, 0)], constant_values=255)
    return np.concatenate([pad(left), np.full((height, gap), 255, np.uint8), pad(right)], axis=1)


def test_segments_from_many_pictures_join_whatever_order_they_come(zint_picture):
    pictures = _segment_pictures(zint_picture, PARTS, "017042")
    reads = [bzdecode.read(pictures[k]) for k in (2, 0, 1)]
    for symbols, k in zip(reads, (2, 0, 1)):
        assert symbols[0].macro.segment_count == 3 and symbols[0].macro.segment_index == k
    # Symbols as read gives them, or in lists, one list per read call.
    for given in (reads, [s for symbols in reads for s in symbols], reads[0] + reads[1] + reads[2]):
        (file,) = bzdecode.merge(given)
        assert file.payload == b"".join(PARTS)
        assert file.text == b"".join(PARTS).decode()
        assert (file.status, file.error) == ("ok", None)
        assert (file.file_id, file.segment_count, file.missing_segments) == ("017042", 3, ())
        assert file.segments == (reads[1][0], reads[2][0], reads[0][0])
        assert file.file_name is None and file.checksum is None


def test_two_files_and_a_plain_symbol_in_one_read(zint_picture):
    first = _segment_pictures(zint_picture, [b"alpha ", b"beta"], "1")
    second = _segment_pictures(zint_picture, [b"gamma ", b"delta"], "2")
    plain = grey_by_pil(zint_picture(b"no segment", columns=3))
    sheet = _side_by_side(_side_by_side(first[0], second[1]), _side_by_side(plain, first[1]))
    symbols = bzdecode.read(sheet, max_symbols=0)
    assert len(symbols) == 4
    files = bzdecode.merge(symbols + bzdecode.read(second[0]))
    assert {f.file_id: f.payload for f in files} == {"001": b"alpha beta", "002": b"gamma delta"}
    assert all(f.status == "ok" for f in files)
    assert bzdecode.merge([s for s in symbols if s.macro is None]) == []


def test_missing_segments_are_named(zint_picture):
    pictures = _segment_pictures(zint_picture, PARTS, "017042")
    (file,) = bzdecode.merge([bzdecode.read(pictures[0]), bzdecode.read(pictures[2])])
    assert file.payload is None and file.text is None
    assert file.status == "missing_segments"
    assert file.missing_segments == (1,)
    assert file.error == "segment 1 of 3 was not read"
    assert [s.macro.segment_index for s in file.segments] == [0, 2]


def _symbol(payload, index, file_id="9", last=False, **fields):
    """A Symbol as read would give it, made here, with these macro fields."""
    macro = bzdecode.Macro(segment_index=index, file_id=file_id, last_segment=last, **fields)
    return bzdecode.Symbol(payload=payload, corners=((0.0, 0.0),) * 4, rows=3, columns=2, ec_level=2,
                           codewords_corrected=0, erasures=0, path="engine", eci=(), macro=macro)


WHOLES = [pytest.param(b"", id="empty"), pytest.param(b"A", id="one byte"),
          pytest.param(b"first|second|third", id="text"),
          pytest.param(bytes(range(256)) * 3 + b"\x00\xff", id="every byte value")]


@pytest.mark.parametrize("whole", WHOLES)
def test_checksum_field_is_the_crc_that_binascii_computes(whole):
    cut = [0, len(whole) // 3, 2 * len(whole) // 3, len(whole)]
    parts = [whole[cut[k]:cut[k + 1]] for k in range(3)]

    def file_with(checksum):
        symbols = [_symbol(parts[0], 0, segment_count=3), _symbol(parts[1], 1),
                   _symbol(parts[2], 2, last=True, checksum=checksum, file_size=len(whole))]
        (file,) = bzdecode.merge(symbols)
        return file

    # From 0xFFFF, as the symbology's encoders compute it, and from 0.
    for initial in (0xFFFF, 0):
        file = file_with(binascii.crc_hqx(whole, initial))
        assert (file.status, file.payload, file.error) == ("ok", whole, None), initial
        assert file.checksum == binascii.crc_hqx(whole, initial)
    wrong = binascii.crc_hqx(whole, 0xFFFF) ^ 0x0400
    assert wrong != binascii.crc_hqx(whole, 0)
    file = file_with(wrong)
    assert file.status == "checksum_mismatch" and file.payload is None
    assert file.error == f"the joined {len(whole)} bytes do not give the checksum field's {wrong}"


def test_conflicts_and_sizes_say_what_is_wrong():
    cases = [
        ([_symbol(b"a", 0), _symbol(b"b", 1, last=True), _symbol(b"x", 0)], "conflicting_segments",
         "a segment was read twice with different bytes"),
        ([_symbol(b"a", 0, segment_count=2), _symbol(b"d", 3)], "conflicting_segments",
         "segment 3 lies beyond the segment count of 2"),
        ([_symbol(b"ab", 0), _symbol(b"c", 1, last=True, file_size=4)], "size_mismatch",
         "the file size field says 4 bytes, the segments join to 3"),
        ([_symbol(b"a", 0), _symbol(b"c", 2)], "missing_segments",
         "segment 1 was not read; no segment read is the last or says how many there are, so more "
         "may follow segment 2"),
    ]
    for symbols, status, error in cases:
        (file,) = bzdecode.merge(symbols)
        assert (file.status, file.error, file.payload) == (status, error, None)
    # Read twice with the same bytes, from two pictures: joined.
    (file,) = bzdecode.merge([_symbol(b"a", 0), _symbol(b"a", 0), _symbol(b"b", 1, last=True)])
    assert file.payload == b"ab"


def test_designators_and_optional_fields_come_through():
    first = _symbol(b"\xe1\xe2", 0, file_name="NOTE", sender="ME", time_stamp=1700000000)
    first = bzdecode.Symbol(**{**first.__dict__, "eci": (bzdecode.Eci(927, 9, 0),)})
    second = _symbol(b"ok", 1, last=True, addressee="YOU")
    second = bzdecode.Symbol(**{**second.__dict__, "eci": (bzdecode.Eci(927, 26, 1),)})
    (file,) = bzdecode.merge([first, second])
    assert file.payload == b"\xe1\xe2ok"
    assert file.eci == (bzdecode.Eci(927, 9, 0), bzdecode.Eci(927, 26, 3))
    assert (file.file_name, file.sender, file.addressee, file.time_stamp) == ("NOTE", "ME", "YOU", 1700000000)
    assert (file.file_size, file.segment_count) == (None, 2)


def test_refuses_what_is_not_a_symbol():
    good = _symbol(b"a", 0, last=True)
    for wrong in ([1], [good, "text"], [[good, None]], [b"bytes"], 5, good, "text"):
        with pytest.raises(TypeError, match="Symbol"):
            bzdecode.merge(wrong)
    with pytest.raises(TypeError, match="symbol 1: segment_index"):
        bzdecode.merge([good, _symbol(b"b", "1")])
    with pytest.raises(ValueError, match="symbol 0: checksum is 0 to 65535"):
        bzdecode.merge([_symbol(b"a", 0, checksum=70000)])
    with pytest.raises(TypeError, match="symbol 0: payload"):
        bzdecode.merge([bzdecode.Symbol(**{**good.__dict__, "payload": "text"})])
    assert bzdecode.merge([]) == []
