"""bzdecode.load_bmp and bzdecode.decode: the five-function path, exactly
what a C host gets from the installed library."""

import pickle

import numpy as np
import pytest
from PIL import Image

import bzdecode
from conftest import c_host_results, grey_by_pil


def test_load_and_decode_equal_a_c_host(samples, render_set):
    pictures = samples + render_set
    c_results = c_host_results(pictures)
    decoded = 0
    for path in pictures:
        loaded, code, payload = c_results[path.name]
        assert loaded == 1
        result = bzdecode.decode(bzdecode.load_bmp(path))
        if code == 1:
            assert result == payload
            decoded += 1
        else:
            assert code == 0 and result is None
    # The comparison means something only when most pictures decode.
    assert decoded >= len(pictures) // 2


def test_samples_decode_to_their_expected_bytes(samples):
    for path in samples:
        assert bzdecode.decode(bzdecode.load_bmp(path)) == path.with_suffix(".expected").read_bytes()


def test_loader_pixels_are_the_pictures_grey(samples):
    for path in samples:  # 1, 4 and 8-bit files with grey colour tables
        grey = bzdecode.load_bmp(path)
        assert grey.dtype == np.uint8 and grey.flags.c_contiguous
        assert np.array_equal(grey, grey_by_pil(path))


def test_decode_takes_the_same_pictures_as_read(zint_picture):
    grey = grey_by_pil(zint_picture(b"five functions"))
    assert bzdecode.decode(grey) == b"five functions"
    assert bzdecode.decode(Image.fromarray(grey).convert("RGB")) == b"five functions"
    assert bzdecode.decode(np.full((60, 90), 255, np.uint8)) is None


def _bmp_bytes(tmp_path, image):
    path = tmp_path / "source.bmp"
    image.save(path)
    return path.read_bytes()


def _compressed(data):
    # An 8-bit BMP whose header claims run-length encoding.
    return data[:30] + (1).to_bytes(4, "little") + data[34:]


# Files the loader refuses, with the code it gives for each.
REFUSED_FILES = [
    pytest.param(lambda tmp: tmp / "absent.bmp", 0x201, id="missing"),
    pytest.param(lambda tmp: tmp, 0x202, id="folder"),
    pytest.param(lambda tmp: _write(tmp, _bmp_bytes(tmp, Image.new("L", (40, 30), 200))[:700]), 0x202,
                 id="truncated"),
    pytest.param(lambda tmp: _write(tmp, b"plain text, not a picture\n"), 0x203, id="text"),
    pytest.param(lambda tmp: _write(tmp, _bmp_bytes(tmp, Image.new("RGB", (40, 30), "white"))), 0x204,
                 id="24-bit"),
    pytest.param(lambda tmp: _write(tmp, _compressed(_bmp_bytes(tmp, Image.new("L", (40, 30), 200)))),
                 0x205, id="compressed"),
]


def _write(tmp_path, data):
    path = tmp_path / "refused.bmp"
    path.write_bytes(data)
    return path


@pytest.mark.parametrize("make, code", REFUSED_FILES)
def test_load_bmp_raises_the_loaders_code(tmp_path, make, code):
    path = make(tmp_path)
    with pytest.raises(bzdecode.Error) as raised:
        bzdecode.load_bmp(path)
    assert raised.value.code == code
    assert str(code) in str(raised.value)
    assert c_host_results([path])[path.name][0] == code
    copy = pickle.loads(pickle.dumps(raised.value))
    assert (copy.code, copy.name, str(copy)) == (code, raised.value.name, str(raised.value))


@pytest.mark.parametrize("make, code", [p for p in REFUSED_FILES if p.id in ("missing", "text")])
def test_read_of_a_file_nothing_reads_raises_the_loaders_code(tmp_path, make, code):
    with pytest.raises(bzdecode.Error) as raised:
        bzdecode.read(make(tmp_path))
    assert raised.value.code == code
