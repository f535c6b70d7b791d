"""The payloads' text: converted to str from the character sets that the
ECI designators name, the same in bzdecode.read, bzdecode.merge and the
command-line tool's JSON "text", where libzint wrote the designators;
bytes with no text give None and null, never a guess. The expected text
is Python's own codecs' (an independent converter); the symbols hold the
bytes as those codecs encode them."""

import json
import subprocess

import pytest

import bzdecode
from conftest import grey_by_pil

CASES = [
    pytest.param(9, "iso8859_7", "Καλημέρα κόσμε", id="Greek, ECI 9"),
    pytest.param(20, "shift_jis", "日本語のテキスト、カタカナ", id="Shift JIS, ECI 20"),
    pytest.param(3, "latin-1", "Grüße, señor", id="ISO 8859-1, ECI 3"),
    pytest.param(4, "iso8859_2", "Zażółć gęślą jaźń", id="ISO 8859-2, ECI 4"),
    pytest.param(7, "iso8859_5", "Съешь же ещё", id="ISO 8859-5, ECI 7"),
    pytest.param(22, "cp1251", "Привет, мир", id="Windows-1251, ECI 22"),
    pytest.param(23, "cp1252", "Café – €5", id="Windows-1252, ECI 23"),
    pytest.param(24, "cp1256", "مرحبا", id="Windows-1256, ECI 24"),
    pytest.param(25, "utf_16_be", "UTF-16 текст ✓", id="UTF-16BE, ECI 25"),
    pytest.param(26, "utf_8", "UTF-8 ✓ 東京", id="UTF-8, ECI 26"),
    pytest.param(28, "big5", "中文字型", id="Big5, ECI 28"),
    pytest.param(29, "gb2312", "中文简体", id="GB 2312, ECI 29"),
    pytest.param(30, "euc_kr", "한국어 텍스트", id="EUC-KR, ECI 30"),
    pytest.param(32, "gb18030", "中文 €", id="GB 18030, ECI 32"),
]


@pytest.fixture(scope="module")
def tool(prefix):
    path = prefix / "bin" / "bzdecode"
    if not path.exists():
        pytest.skip("this build has no command-line tool (BZDECODE_BUILD_TOOLS=OFF)")
    return path


def tool_json(tool, *arguments):
    run = subprocess.run([str(tool), "--json", "-q", *map(str, arguments)], capture_output=True,
                         check=False)
    return run.returncode, [json.loads(line) for line in run.stdout.decode("utf-8").split("\n") if line]


@pytest.mark.parametrize("eci, codec, text", CASES)
def test_text_is_converted_from_the_designators_set(zint_picture, tool, eci, codec, text):
    payload = text.encode(codec)
    path = zint_picture(payload, columns=5, eci=eci)
    (symbol,) = bzdecode.read(grey_by_pil(path))
    assert symbol.payload == payload
    assert [(e.value, e.offset) for e in symbol.eci] == [(eci, 0)]
    assert symbol.text == text
    status, (line,) = tool_json(tool, path)
    assert status == 0
    assert (line["hex"], line["text"]) == (payload.hex(), text)


def test_no_text_where_the_set_gives_none(zint_picture, tool):
    # Binary data, and a byte that ISO 8859-7 leaves unassigned.
    for eci, payload in ((899, "binary 0xE9".encode() + b"\xe9"), (9, b"\xc1\xae\xc1")):
        path = zint_picture(payload, columns=4, eci=eci)
        (symbol,) = bzdecode.read(grey_by_pil(path))
        assert symbol.payload == payload
        assert symbol.text is None
        status, (line,) = tool_json(tool, path)
        assert (status, line["hex"], line["text"]) == (0, payload.hex(), None)


def test_without_a_designator_utf8_or_else_latin1(zint_picture):
    for payload, text in ((b"caf\xc3\xa9", "café"), (b"caf\xe9", "café"), (b"\x00\xff", "\x00ÿ")):
        (symbol,) = bzdecode.read(grey_by_pil(zint_picture(payload, columns=4)))
        assert (symbol.eci, symbol.text) == ((), text)


def test_a_merged_files_text_follows_each_segments_designator(zint_picture, tool):
    parts = [("Ελληνικά, ", 9, "iso8859_7"), ("日本語", 20, "shift_jis")]
    paths = [zint_picture(part.encode(codec), columns=4, eci=eci, macro=(k + 1, len(parts), "5"))
             for k, (part, eci, codec) in enumerate(parts)]
    (file,) = bzdecode.merge([bzdecode.read(grey_by_pil(p)) for p in paths])
    assert file.status == "ok"
    assert [(e.value, e.offset) for e in file.eci] == [(9, 0), (20, len(parts[0][0]))]
    assert file.text == "Ελληνικά, 日本語"
    status, (line,) = tool_json(tool, "--merge", *paths)
    assert status == 0
    assert line["macroFile"] == "005" and line["text"] == "Ελληνικά, 日本語"
