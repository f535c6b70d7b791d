"""The same files through the command-line tool and bzdecode.read: one
result code and one message for each, above all for files that are cut
short, damaged, not pictures or larger than the pixel cap.

Each file is made here, small, by PIL or by hand; the tool is the one
installed beside the package under test.
"""

import io
import json
import pickle
import struct
import subprocess
import zlib

import numpy as np
import pytest
from PIL import Image

import bzdecode
from conftest import grey_by_pil

OK, NOT_DECODED, FILE_OPEN, FILE_READ, BAD_HEADER, IMAGE_SIZE = 1, 0, 513, 514, 515, 771


@pytest.fixture(scope="session")
def tool(prefix):
    path = prefix / "bin" / "bzdecode"
    if not path.exists():
        pytest.skip("this build has no command-line tool (BZDECODE_BUILD_TOOLS=OFF)")
    return path


def tool_outcome(tool, path):
    """(code, payload hex or "", the failure line on standard error or "")."""
    run = subprocess.run([str(tool), "--hex", "-q", str(path)], capture_output=True, text=True, check=False)
    fields = run.stdout.splitlines()[0][len(str(path)) + 2:].split()
    code = int(fields[0])
    return code, fields[2] if code == OK else "", run.stderr.strip()


def python_outcome(path):
    """(code, payload hex or "", the error's message or "")."""
    try:
        symbols = bzdecode.read(path)
    except bzdecode.Error as error:
        return error.code, "", str(error)
    return (OK, symbols[0].payload.hex(), "") if symbols else (NOT_DECODED, "", "")


def encoded(image, kind, **options):
    out = io.BytesIO()
    image.save(out, kind, **options)
    return out.getvalue()


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_header_only(width, height, bits=8, colour_type=0):
    ihdr = struct.pack(">IIBBBBB", width, height, bits, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", b"") + png_chunk(b"IEND", b"")


def bmp_header_only(width, height, bits):
    colours = 1 << bits if bits <= 8 else 0
    offset = 14 + 40 + 4 * colours
    return (b"BM" + struct.pack("<IHHI", offset, 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0)
            + b"\x40\x40\x40\x00" * colours)


def gif_frame_only(screen, frame):
    return (b"GIF89a" + struct.pack("<HH", *screen) + b"\x80\x00\x00" + b"\x00\x00\x00\xff\xff\xff"
            + b"," + struct.pack("<HHHH", 0, 0, *frame) + b"\x00\x02")


def tiff_directory_only(width, height):
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 1),
               (273, 4, 200), (278, 4, height), (279, 4, width * height)]
    directory = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        directory += struct.pack("<HHII", tag, kind, 1, value)
    return b"II*\x00" + struct.pack("<I", 8) + directory + struct.pack("<I", 0)


def cut(data, keep):
    return data[:keep]


def early_end_marker(jpeg):
    """The first half of a JPEG's data, then its end marker."""
    return jpeg[:len(jpeg) // 2] + b"\xff\xd9"


PATTERN = np.random.default_rng(19).integers(0, 256, (48, 64, 3), np.uint8)
PLAIN_PGM = b"P2\n3 2\n255\n0 10 20\n30 40 50\n"

# Files that every interface must refuse alike: (id, bytes or a maker of
# the path, the code).
HOSTILE = [
    ("empty file", b"", FILE_READ),
    ("one byte", b"B", FILE_READ),
    ("text file", b"plain text, not a picture\n", BAD_HEADER),
    ("plain PGM cut inside its samples", cut(PLAIN_PGM, len(PLAIN_PGM) - 8), FILE_READ),
    ("binary PGM cut", cut(encoded(Image.fromarray(PATTERN[..., 0]), "PPM"), 900), FILE_READ),
    ("8-bit BMP cut (the library's loader)", cut(encoded(Image.fromarray(PATTERN[..., 0]), "BMP"), 2000),
     FILE_READ),
    ("24-bit BMP cut", cut(encoded(Image.fromarray(PATTERN), "BMP"), 4000), FILE_READ),
    ("32-bit BMP cut", cut(encoded(Image.fromarray(PATTERN).convert("RGBA"), "BMP"), 4000), FILE_READ),
    ("PNG cut", cut(encoded(Image.fromarray(PATTERN), "PNG"), 3000), FILE_READ),
    ("JPEG cut", cut(encoded(Image.fromarray(PATTERN), "JPEG"), 1500), FILE_READ),
    ("JPEG ending at an early end marker", early_end_marker(encoded(Image.fromarray(PATTERN), "JPEG")),
     FILE_READ),
    ("progressive JPEG ending at an early end marker",
     early_end_marker(encoded(Image.fromarray(PATTERN), "JPEG", progressive=True)), FILE_READ),
    ("GIF cut", cut(encoded(Image.fromarray(PATTERN[..., 0]), "GIF"), 1000), FILE_READ),
    ("TIFF cut", cut(encoded(Image.fromarray(PATTERN), "TIFF"), 4000), FILE_READ),
    ("PNG of 20000 x 20000 (PIL: a decompression bomb)", png_header_only(20000, 20000), IMAGE_SIZE),
    ("PNG of 1 x 134217729, 16-bit RGBA", png_header_only(1, 2**27 + 1, 16, 6), IMAGE_SIZE),
    ("1-bit BMP of 46341 x 46340", bmp_header_only(46341, 46340, 1), IMAGE_SIZE),
    ("8-bit BMP of 20000 x 20000", bmp_header_only(20000, 20000, 8), IMAGE_SIZE),
    ("GIF frame of 65535 x 65535 on a 1 x 1 screen", gif_frame_only((1, 1), (65535, 65535)), IMAGE_SIZE),
    ("TIFF of 20000 x 20000", tiff_directory_only(20000, 20000), IMAGE_SIZE),
    ("16-bit grey PNG (PIL: a TypeError)",
     encoded(Image.fromarray((PATTERN[..., 0].astype(np.uint16) * 257)), "PNG"), NOT_DECODED),
    ("missing file", None, FILE_OPEN),
]


@pytest.mark.parametrize("name, content, code", HOSTILE, ids=[case[0] for case in HOSTILE])
def test_tool_and_module_refuse_a_file_alike(tool, tmp_path, name, content, code):
    path = tmp_path / "picture.bin"  # the name never decides the kind
    if content is not None:
        path.write_bytes(content)
    tool_code, _, tool_line = tool_outcome(tool, path)
    module_code, _, message = python_outcome(path)
    assert (tool_code, module_code) == (code, code), name
    if code != NOT_DECODED:
        # The same words, which say what is wrong and what to do.
        assert tool_line == f"bzdecode: {message}"
        assert f"({bzdecode.Error(code, '').name}, {code})" in message


def test_every_cut_of_a_plain_pgm_reads_alike(tool, tmp_path):
    # Cuts before the last sample begins are short; once it begins, what
    # is left is a whole picture (a plain sample needs no blank after it).
    last_sample = PLAIN_PGM.rindex(b"50")
    for keep in range(len(PLAIN_PGM)):
        path = tmp_path / f"cut_{keep}.pgm"
        path.write_bytes(PLAIN_PGM[:keep])
        expected = FILE_READ if keep <= last_sample else NOT_DECODED
        assert tool_outcome(tool, path)[0] == python_outcome(path)[0] == expected, PLAIN_PGM[:keep]


def test_a_folder_cannot_be_opened_in_either(tool, tmp_path):
    tool_code, _, tool_line = tool_outcome(tool, tmp_path)
    module_code, _, message = python_outcome(tmp_path)
    assert tool_code == module_code == FILE_OPEN
    # The tool names its own way to read a folder.
    assert "is a folder: use -r" in tool_line
    assert "is a folder" in message


SYMBOL_FILES = {
    "PNG": lambda grey: encoded(Image.fromarray(grey), "PNG"),
    "16-bit grey PNG": lambda grey: encoded(Image.fromarray(grey.astype(np.uint16) * 257), "PNG"),
    "colour PNG": lambda grey: encoded(Image.fromarray(np.stack([grey] * 3, axis=2)), "PNG"),
    "JPEG": lambda grey: encoded(Image.fromarray(grey), "JPEG", quality=95),
    "GIF": lambda grey: encoded(Image.fromarray(grey), "GIF"),
    "TIFF": lambda grey: encoded(Image.fromarray(grey), "TIFF", compression="tiff_lzw"),
    "24-bit BMP": lambda grey: encoded(Image.fromarray(np.stack([grey] * 3, axis=2)), "BMP"),
    "PGM": lambda grey: encoded(Image.fromarray(grey), "PPM"),
}


@pytest.mark.parametrize("kind", SYMBOL_FILES)
def test_tool_and_module_read_a_symbol_alike(tool, zint_picture, tmp_path, kind):
    payload = b"one reader for every interface"
    grey = grey_by_pil(zint_picture(payload, module=4))
    path = tmp_path / "symbol.bin"
    path.write_bytes(SYMBOL_FILES[kind](grey))
    assert tool_outcome(tool, path)[:2] == python_outcome(path)[:2] == (OK, payload.hex())


def test_tool_and_module_give_several_symbols_in_one_order(tool, zint_picture, tmp_path):
    payloads = [b"one of several", b"two of several", b"three of several, 42"]
    pictures = [grey_by_pil(zint_picture(p)) for p in payloads]
    height = max(p.shape[0] for p in pictures)
    row = np.hstack([np.pad(p, ((0, height - p.shape[0]), (20, 20)), constant_values=255) for p in pictures])
    path = tmp_path / "three.png"
    Image.fromarray(row).save(path)
    run = subprocess.run([str(tool), "--hex", "--max-symbols", "0", str(path)], capture_output=True,
                         text=True, check=True)
    lines = run.stdout.splitlines()
    assert [line.split(": ")[0] for line in lines] == [f"{path}:{k}" for k in range(len(lines))]
    symbols = bzdecode.read(path, max_symbols=0)
    assert [line.split()[-1] for line in lines] == [s.payload.hex() for s in symbols]
    assert sorted(s.payload for s in symbols) == sorted(payloads)
    # One symbol, as both give by default.
    assert tool_outcome(tool, path)[:2] == python_outcome(path)[:2] == (OK, symbols[0].payload.hex())


def test_a_file_named_dash_is_that_file_not_standard_input(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "-").write_bytes(PLAIN_PGM)
    assert bzdecode.read("-") == []


def test_a_file_error_survives_pickling_with_its_words(tmp_path):
    path = tmp_path / "short.png"
    path.write_bytes(cut(encoded(Image.fromarray(PATTERN), "PNG"), 100))
    with pytest.raises(bzdecode.Error) as raised:
        bzdecode.read(path)
    copy = pickle.loads(pickle.dumps(raised.value))
    assert (copy.code, str(copy)) == (FILE_READ, str(raised.value))
    assert "copy or save it again" in str(copy)


def test_tool_json_and_module_name_the_format_alike(tool, zint_picture, tmp_path):
    path = tmp_path / "label.png"
    Image.fromarray(grey_by_pil(zint_picture(b"a label's symbol", columns=3))).save(path)
    run = subprocess.run([str(tool), "--json", str(path)], capture_output=True, text=True, check=True)
    (line,) = run.stdout.splitlines()
    (symbol,) = bzdecode.read(path)
    assert json.loads(line)["format"] == symbol.format == "PDF417"
