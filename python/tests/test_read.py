"""bzdecode.read: every kind of picture it takes gives the symbol's payload
and what the engine saw of it."""

import pickle

import numpy as np
import pytest
from PIL import Image

import bzdecode
from conftest import grey_by_pil

PAYLOADS = [
    pytest.param(b"Invoice 2026-0042, 17 items", id="ascii"),
    pytest.param("Grüße, 東京 → 42".encode("utf-8"), id="utf8"),
    pytest.param(bytes([0, 255, 128, 7, 200, 13, 10, 0xC3]), id="binary"),
]


@pytest.mark.parametrize("payload", PAYLOADS)
def test_read_reports_payload_text_and_symbol(zint_picture, payload):
    path = zint_picture(payload, columns=4, level=3)
    grey = grey_by_pil(path)
    symbols = bzdecode.read(grey)
    assert len(symbols) == 1
    symbol = symbols[0]
    assert symbol.payload == payload
    # Without a designator: UTF-8 where the bytes are, else ISO 8859-1.
    try:
        assert symbol.text == payload.decode("utf-8")
    except UnicodeDecodeError:
        assert symbol.text == payload.decode("latin-1")
    assert (symbol.columns, symbol.ec_level) == (4, 3)
    assert symbol.rows >= 3
    assert symbol.path in ("decoder", "engine")
    assert symbol.eci == () and symbol.macro is None
    assert symbol.format == "PDF417" and type(symbol.format) is str
    height, width = grey.shape
    for x, y in symbol.corners:
        assert 0 <= x <= width and 0 <= y <= height
    # Reading order: the top-left corner lies left of the top-right one.
    assert symbol.corners[0][0] < symbol.corners[1][0]


def _colour_with_grey(grey):
    """RGB pixels whose truncated channel mean is ``grey``, channels apart."""
    spread = np.minimum(np.minimum(grey, 255 - grey), 9).astype(np.int16)
    g = grey.astype(np.int16)
    return np.stack([g - spread, g, g + spread], axis=2).astype(np.uint8)


def _transparent_ground(grey):
    """RGBA pixels: the symbol opaque, its white ground fully transparent
    black, which only reads when alpha is laid over white."""
    rgba = np.zeros(grey.shape + (4,), np.uint8)
    rgba[..., :3] = _colour_with_grey(grey)
    rgba[..., 3] = 255
    rgba[grey == 255] = (0, 0, 0, 0)
    return rgba


def _as_file(tmp_path, image, name):
    path = tmp_path / name
    image.save(path)
    return path


PICTURE_FORMS = {
    "grey array": lambda grey, tmp: grey,
    "grey array H x W x 1": lambda grey, tmp: grey[:, :, np.newaxis],
    "RGB array": lambda grey, tmp: _colour_with_grey(grey),
    "RGBA array, transparent ground": lambda grey, tmp: _transparent_ground(grey),
    "PIL L": lambda grey, tmp: Image.fromarray(grey),
    "PIL RGB": lambda grey, tmp: Image.fromarray(_colour_with_grey(grey)),
    "PIL RGBA": lambda grey, tmp: Image.fromarray(_transparent_ground(grey)),
    "PIL 1-bit": lambda grey, tmp: Image.fromarray(grey).convert("1"),
    "BMP path as str": lambda grey, tmp: str(_as_file(tmp, Image.fromarray(grey), "a.bmp")),
    "BMP path as bytes": lambda grey, tmp: bytes(_as_file(tmp, Image.fromarray(grey), "b.bmp")),
    "24-bit BMP path": lambda grey, tmp: _as_file(tmp, Image.fromarray(_colour_with_grey(grey)), "c.bmp"),
    "PNG path": lambda grey, tmp: _as_file(tmp, Image.fromarray(_transparent_ground(grey)), "d.png"),
}


@pytest.mark.parametrize("form", PICTURE_FORMS)
def test_every_picture_form_reads_the_same(zint_picture, tmp_path, form):
    payload = b"Same symbol, every form"
    grey = grey_by_pil(zint_picture(payload))
    picture = PICTURE_FORMS[form](grey, tmp_path)
    assert [s.payload for s in bzdecode.read(picture)] == [payload]
    assert bzdecode.read(picture) == bzdecode.read(grey)


def _joined(pictures, axis, gap):
    """libzint pictures side by side (axis 1) or stacked (axis 0), ``gap``
    white pixels apart, on white."""
    across = 1 - axis
    size = max(p.shape[across] for p in pictures)
    parts = []
    for picture in pictures:
        pad = [(0, 0), (0, 0)]
        pad[across] = (0, size - picture.shape[across])
        parts.append(np.pad(picture, pad, constant_values=255))
        gap_shape = [size, size]
        gap_shape[axis] = gap
        parts.append(np.full(gap_shape, 255, np.uint8))
    return np.concatenate(parts[:-1], axis=axis)


THREE = [b"left symbol", b"middle symbol 0123456789", bytes([0, 255, 7]) + b" binary"]


@pytest.mark.parametrize("axis", [1, 0], ids=["side by side", "stacked"])
def test_max_symbols_gives_the_first_n_symbols_in_the_engines_order(zint_picture, axis):
    pictures = [grey_by_pil(zint_picture(p, columns=3)) for p in THREE]
    picture = _joined(pictures, axis, gap=24)
    every = bzdecode.read(picture, max_symbols=0)
    assert sorted(s.payload for s in every) == sorted(THREE)
    for count, expected in [(None, 1), (1, 1), (2, 2), (3, 3), (7, 3)]:
        options = {} if count is None else {"max_symbols": count}
        assert bzdecode.read(picture, **options) == every[:expected], count
    # Each symbol's corners lie around its own part of the picture.
    for symbol in every:
        part = THREE.index(symbol.payload)
        centre = np.mean(symbol.corners, axis=0)[1 - axis]  # x side by side, y stacked
        start = sum(p.shape[axis] + 24 for p in pictures[:part])
        assert start < centre < start + pictures[part].shape[axis]


@pytest.mark.parametrize("index, last", [(2, False), (3, True)])
def test_eci_and_macro_block_come_as_their_types(zint_picture, index, last):
    grey = grey_by_pil(zint_picture(b"segment of a file", columns=4, eci=9, macro=(index, 3, "017042")))
    (symbol,) = bzdecode.read(grey)
    assert symbol.payload == b"segment of a file"
    assert symbol.eci == (bzdecode.Eci(designator=927, value=9, offset=0),)
    # libzint writes the segment count, none of the other optional fields.
    assert symbol.macro == bzdecode.Macro(segment_index=index - 1, file_id="017042", last_segment=last,
                                          segment_count=3)
    assert type(symbol.eci[0]) is bzdecode.Eci and type(symbol.macro) is bzdecode.Macro
    assert isinstance(symbol.corners, tuple) and all(isinstance(c, tuple) for c in symbol.corners)


@pytest.mark.parametrize("effort", ["fast", "normal", "thorough"])
def test_efforts_read_an_upright_symbol_and_nothing_in_a_blank(zint_picture, effort):
    grey = grey_by_pil(zint_picture(b"effort"))
    assert [s.payload for s in bzdecode.read(grey, effort=effort)] == [b"effort"]
    assert bzdecode.read(np.full((120, 300), 255, np.uint8), effort=effort) == []


def test_tilted_symbol_reads_with_corners_that_follow_the_tilt(zint_picture):
    grey = grey_by_pil(zint_picture(b"turned twenty degrees", tilt=20.0))
    (symbol,) = bzdecode.read(grey)
    assert symbol.payload == b"turned twenty degrees"
    (left_x, left_y), (right_x, right_y) = symbol.corners[0], symbol.corners[1]
    # Turned clockwise on screen: the top edge descends to the right.
    assert right_y > left_y + 0.25 * (right_x - left_x)


# Grey of single pixels by the rule: mean of the channels, truncated, after
# alpha is laid over white (each channel rounded).
GREY_RULE = [
    ((10, 20, 31), 20),
    ((0, 0, 2), 0),
    ((255, 255, 254), 254),
    ((0, 0, 0, 0), 255),
    ((0, 0, 0, 255), 0),
    ((0, 0, 0, 128), 127),
    ((90, 30, 60, 51), 216),
]


@pytest.mark.parametrize("pixel, grey", GREY_RULE)
def test_to_grey_follows_the_colour_rule(pixel, grey):
    picture = np.array([[pixel]], np.uint8)
    assert bzdecode.to_grey(picture).tolist() == [[grey]]


def test_to_grey_makes_colour_grey_as_the_library_loader_does(tmp_path):
    rng = np.random.default_rng(5)
    palette_picture = Image.fromarray(rng.integers(0, 256, (23, 37, 3), np.uint8)).quantize(200)
    path = tmp_path / "palette.bmp"
    palette_picture.save(path)  # an 8-bit BMP whose colour table is in colour
    expected = bzdecode.load_bmp(path)
    assert np.array_equal(bzdecode.to_grey(palette_picture), expected)
    assert np.array_equal(bzdecode.to_grey(np.asarray(palette_picture.convert("RGB"))), expected)


def test_a_read_that_runs_out_of_time_raises_timed_out(zint_picture):
    """A budget no picture's binary view fits into: the read ends at once as
    bzdecode.TimedOut, a bzdecode.Error with the tool's code 1024, whatever
    the machine; the default budget reads the symbol, and so does none."""
    grey = grey_by_pil(zint_picture(b"in time"))
    with pytest.raises(bzdecode.TimedOut) as raised:
        bzdecode.read(grey, time_budget_ms=0.001)
    assert isinstance(raised.value, bzdecode.Error)
    assert raised.value.code == 1024 and raised.value.name == "BzTimedOut"
    assert "0.001 ms" in str(raised.value)
    # What to do, in the module's own words.
    assert str(raised.value).endswith("- give the read more time with time_budget_ms (0 for no limit)")
    again = pickle.loads(pickle.dumps(raised.value))
    assert type(again) is bzdecode.TimedOut and again.code == 1024 and str(again) == str(raised.value)
    for budget in (None, 0):
        assert [s.payload for s in bzdecode.read(grey, time_budget_ms=budget)] == [b"in time"]
