"""What read, decode and to_grey do with arrays that are not plain packed
grey pictures: strided views are read as their pixels, everything else is
refused with a clear exception before the libraries see it."""

import numpy as np
import pytest
from PIL import Image

import bzdecode
from conftest import grey_by_pil

CALLS = [bzdecode.read, bzdecode.decode, bzdecode.to_grey]

REFUSED = [
    pytest.param(np.zeros((20, 30), np.float32), TypeError, "uint8", id="float32"),
    pytest.param(np.zeros((20, 30), np.int16), TypeError, "uint8", id="int16"),
    pytest.param(np.zeros((20, 30), bool), TypeError, "uint8", id="bool"),
    pytest.param([[255] * 30] * 20, TypeError, "numpy array or a PIL image", id="list"),
    pytest.param(np.zeros(30, np.uint8), ValueError, "shape", id="1-D"),
    pytest.param(np.zeros((2, 20, 30, 3), np.uint8), ValueError, "shape", id="4-D"),
    pytest.param(np.zeros((20, 30, 2), np.uint8), ValueError, "shape", id="two channels"),
    # A 16-bit picture opened by PIL: its file's path reads instead.
    pytest.param(Image.new("I;16", (30, 20)), TypeError, "file's path", id="PIL 16 bits"),
]


@pytest.mark.parametrize("call", CALLS, ids=lambda c: c.__name__)
@pytest.mark.parametrize("picture, exception, says", REFUSED)
def test_refused_pictures_raise_clearly(call, picture, exception, says):
    with pytest.raises(exception, match=says):
        call(picture)


def test_an_empty_picture_is_refused_by_read_and_771_for_decode():
    empty = np.zeros((0, 40), np.uint8)
    with pytest.raises(ValueError, match="no pixels"):
        bzdecode.read(empty)
    with pytest.raises(bzdecode.Error) as raised:
        bzdecode.decode(empty)
    assert raised.value.code == 0x303 and raised.value.name == "BzErrImageSize"


@pytest.mark.parametrize("option, value, exception", [
    ("effort", "hard", ValueError),
    ("max_symbols", -1, ValueError),
    ("max_symbols", -3, ValueError),
    ("max_symbols", 2**31, ValueError),
    ("max_symbols", 1.5, TypeError),
    ("max_symbols", 2.0, TypeError),
    ("max_symbols", True, TypeError),
    ("max_symbols", "4", TypeError),
    ("time_budget_ms", -1.0, ValueError),
    ("time_budget_ms", -1e300, ValueError),
    ("time_budget_ms", float("nan"), ValueError),
    ("time_budget_ms", float("inf"), ValueError),
    ("time_budget_ms", float("-inf"), ValueError),
    ("time_budget_ms", 4e8, ValueError),
    ("time_budget_ms", "100", TypeError),
    ("time_budget_ms", False, TypeError),
])
def test_read_refuses_wrong_options(option, value, exception):
    with pytest.raises(exception, match=option):
        bzdecode.read(np.full((10, 10), 255, np.uint8), **{option: value})


@pytest.mark.parametrize("option, value", [("max_symbols", np.int64(3)), ("max_symbols", 0),
                                           ("max_symbols", 2**31 - 1), ("time_budget_ms", 0),
                                           ("time_budget_ms", np.float32(250.5)),
                                           ("time_budget_ms", None)])
def test_read_takes_whole_numbers_and_real_budgets_of_any_type(option, value):
    assert bzdecode.read(np.full((10, 10), 255, np.uint8), **{option: value}) == []


def _padded_rows(grey):
    wide = np.full((grey.shape[0], grey.shape[1] + 13), 77, np.uint8)
    wide[:, 5:5 + grey.shape[1]] = grey
    return wide[:, 5:5 + grey.shape[1]]


VIEWS = {
    "rows with padding": _padded_rows,
    "column-major copy": np.asfortranarray,
    "every pixel twice, every other taken": lambda g: np.repeat(g, 2, axis=1)[:, ::2],
    "read-only": lambda g: np.frombuffer(g.tobytes(), np.uint8).reshape(g.shape),
}


@pytest.mark.parametrize("view", VIEWS)
def test_strided_and_read_only_arrays_read_as_their_pixels(zint_picture, view):
    grey = grey_by_pil(zint_picture(b"views of one picture"))
    picture = VIEWS[view](grey)
    assert np.array_equal(picture, grey)
    assert [s.payload for s in bzdecode.read(picture)] == [b"views of one picture"]
    assert bzdecode.decode(picture) == b"views of one picture"
    before = picture.copy()
    bzdecode.read(picture)
    assert np.array_equal(picture, before)


def test_decode_points_to_reading_a_file_first(samples):
    with pytest.raises(TypeError, match="load_bmp"):
        bzdecode.decode(str(samples[0]))


@pytest.mark.parametrize("call, code, advice", [
    (lambda missing: bzdecode.load_bmp(missing), 513, "check the name and that you may read it"),
    (lambda missing: bzdecode.read(missing), 513, "check the name and that you may read it"),
])
def test_errors_say_what_to_do_as_the_tool_does(tmp_path, call, code, advice):
    missing = tmp_path / "missing.bmp"
    with pytest.raises(bzdecode.Error) as raised:
        call(missing)
    assert raised.value.code == code
    message = str(raised.value)
    assert str(missing) in message and f"(BzErrFileOpen, {code})" in message
    assert message.endswith(" - " + advice), message


def test_advice_names_the_modules_options_not_the_tools():
    from bzdecode import _errors
    memory = _errors.explain(0x300)
    assert memory.endswith("read fewer pictures at once") and "-j" not in memory
    assert "time_budget_ms" in _errors.explain(0x400) and "--time-budget" not in _errors.explain(0x400)
