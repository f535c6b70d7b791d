// The package in Node: reads the pictures `bzdecode_web_pictures page`
// wrote (folder in BZDECODE_WEB_PICTURES), checks its inputs, options,
// results and text rule.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  BzDecodeError, MAX_PIXELS, decodeBmpWithFiveFunctions, decodeWithFiveFunctions, payloadText,
  readBarcodes, scan,
} from '../index.js';
import { loadCore } from '../lib/core.js';
import { RGBA_PART_PIXELS, copyIn } from '../lib/heap.js';
import { greyOfRgba, picturePixels } from '../lib/input.js';
import { readPgm } from './pgm.js';

const folder = process.env.BZDECODE_WEB_PICTURES;
if (!folder) throw new Error('set BZDECODE_WEB_PICTURES to a folder of `bzdecode_web_pictures page`');
const expected = JSON.parse(readFileSync(join(folder, 'expected.json'), 'utf8'));
const picture = (name) => readPgm(join(folder, `${name}.pgm`));
const hex = (bytes) => Buffer.from(bytes).toString('hex');

function rgbaOf({ data, width, height }) {
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < data.length; ++i) rgba.set([data[i], data[i], data[i], 255], 4 * i);
  return { data: rgba, width, height };
}

test('every test picture reads as this machine\'s native build reads it', async () => {
  for (const [name, truth] of Object.entries(expected)) {
    const results = await readBarcodes(picture(name));
    if (truth.readNatively) {
      assert.equal(results.length, 1, name);
      assert.equal(hex(results[0].payload), truth.payloadHex, name);
    } else {
      assert.deepEqual(results.map((r) => hex(r.payload)).filter((h) => h === truth.payloadHex), [], name);
    }
  }
});

test('the outline lies on the symbol drawn', async () => {
  const [result] = await readBarcodes(picture('turned'));
  const c = result.corners;
  const found = [c.topLeft, c.topRight, c.bottomRight, c.bottomLeft];
  expected.turned.corners.forEach(([x, y], k) => {
    assert.ok(Math.hypot(found[k].x - x, found[k].y - y) < 8, `corner ${k}: ${found[k].x}, ${found[k].y} against ${x}, ${y}`);
  });
  assert.equal(result.format, 'PDF417');
  assert.equal(result.columns, 3);
  assert.ok(result.rows >= 3 && result.ecLevel >= 0);
});

test('the module makes RGBA grey as the JavaScript rule does: every sum of red, green and blue at every alpha', async () => {
  // 766 sums by 256 alphas, then the same again shifted by 3 colours, so
  // that the picture runs past one part of the copy (the parts' seam
  // falls inside it).
  const width = 766;
  const height = 2 * 256 + 1;
  assert.ok(width * height > RGBA_PART_PIXELS);
  const rgba = new Uint8ClampedArray(4 * width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const sum = (x + 3 * (y >> 8)) % width;
      const p = 4 * (y * width + x);
      rgba[p] = Math.min(255, sum);
      rgba[p + 1] = Math.min(255, Math.max(0, sum - 255));
      rgba[p + 2] = Math.max(0, sum - 510);
      rgba[p + 3] = y & 255;
    }
  }
  const core = await loadCore();
  const at = copyIn(core, await picturePixels({ data: rgba, width, height }));
  try {
    const fromModule = core.HEAPU8.slice(at, at + width * height);
    const rule = greyOfRgba(rgba, width, height);
    const apart = fromModule.findIndex((value, i) => value !== rule[i]);
    assert.equal(apart, -1, `pixel ${apart}: module ${fromModule[apart]}, rule ${rule[apart]}`);
  } finally {
    core._free(at);
  }
});

test('RGBA pixels, with transparency laid over white, read as their grey', async () => {
  const grey = picture('upright');
  const rgba = rgbaOf(grey);
  const fromGrey = await readBarcodes(grey);
  const fromRgba = await readBarcodes(rgba);
  assert.deepEqual(fromRgba, fromGrey);
  // A fully transparent picture is white paper: nothing to read.
  rgba.data.forEach((_, i) => { if (i % 4 === 3) rgba.data[i] = 0; });
  assert.deepEqual(await readBarcodes(rgba), []);
});

test('ECI designators and the macro block', async () => {
  const [eci] = await readBarcodes(picture('eci'));
  assert.deepEqual(eci.eci.map((e) => e.value), [7]);
  assert.equal(eci.text, 'Привет PDF417');
  const [macro] = await readBarcodes(picture('macro'));
  assert.equal(macro.macro.segmentIndex, 1);
  assert.equal(macro.macro.segmentCount, 3);
  assert.equal(macro.macro.lastSegment, false);
  assert.equal(macro.macro.fileId, '017');
  assert.equal(macro.text, 'Segment two of three');
  const [plain] = await readBarcodes(picture('upright'));
  assert.equal(plain.macro, null);
});

test('options: formats, symbols, status', async () => {
  assert.deepEqual(await readBarcodes(picture('upright'), { formats: ['MicroPDF417'] }), []);
  assert.equal((await readBarcodes(picture('upright'), { formats: ['PDF417'], effort: 'fast' })).length, 1);
  assert.deepEqual(await scan(picture('none'), { effort: 'thorough' }), { status: 'not-found', results: [] });
  const refused = [
    { effort: 'hard' }, { timeBudgetMs: -1 }, { timeBudgetMs: Infinity }, { timeBudgetMs: '5' },
    { maxSymbols: 0 }, { maxSymbols: 1.5 }, { formats: [] }, { formats: ['QRCode'] },
  ];
  for (const options of refused) {
    await assert.rejects(readBarcodes(picture('upright'), options),
      (e) => e instanceof BzDecodeError && e.code === 'invalid-option', JSON.stringify(options));
  }
});

test('inputs that cannot be read are refused with a reason', async () => {
  const cases = [
    [null, 'invalid-argument'],
    [{ data: new Uint8Array(12), width: 0, height: 3 }, 'invalid-argument'],
    [{ data: new Uint8Array(12), width: 2.5, height: 3 }, 'invalid-argument'],
    [{ data: new Uint8Array(10), width: 3, height: 3 }, 'invalid-argument'],
    [{ data: new Float32Array(9), width: 3, height: 3 }, 'invalid-argument'],
    [{ data: new Uint8Array(1), width: MAX_PIXELS + 1, height: 1 }, 'too-large'],
    [new Blob([new Uint8Array(8)]), 'invalid-argument'],  // Node has no picture decoder
  ];
  for (const [input, code] of cases) {
    await assert.rejects(readBarcodes(input), (e) => e instanceof BzDecodeError && e.code === code, code);
  }
});

test('the five functions, on pixels and on a BMP file', async () => {
  const five = await decodeWithFiveFunctions(picture('upright'));
  assert.equal(five.code, 1);
  assert.equal(hex(five.payload), expected.upright.payloadHex);
  const bmp = await decodeBmpWithFiveFunctions(new Uint8Array(readFileSync(join(folder, 'upright.bmp'))));
  assert.deepEqual({ ...bmp, payload: hex(bmp.payload) }, { loadCode: 1, code: 1, payload: expected.upright.payloadHex });
  // Not a BMP: the loader's 515, and the decoder is not called.
  const bad = await decodeBmpWithFiveFunctions(new TextEncoder().encode('not a picture'.repeat(10)));
  assert.equal(bad.loadCode, 515);
  assert.equal(bad.code, 0);
  // Nothing to read: 0.
  assert.equal((await decodeWithFiveFunctions(picture('none'))).code, 0);
});

test('text by the ECI rule', () => {
  const b = (...bytes) => new Uint8Array(bytes);
  const cases = [
    ['UTF-8 without a designator', b(0xc3, 0xa9), [], 'é'],
    ['other bytes without one: ISO 8859-1', b(0xe9, 0x80), [], 'é\u0080'],
    ['code page 437', b(0x41, 0x82, 0xdb), [{ value: 0, payloadOffset: 0 }], 'Aé█'],
    ['ISO 8859-1 keeps C1 controls', b(0x80, 0xe9), [{ value: 3, payloadOffset: 0 }], '\u0080é'],
    ['ISO 8859-9', b(0x9c, 0xfd), [{ value: 11, payloadOffset: 0 }], '\u009cı'],
    ['Windows-1250', b(0x80, 0x9c), [{ value: 21, payloadOffset: 0 }], '€ś'],
    ['ISO 8859-5', b(0x85, 0xbf), [{ value: 7, payloadOffset: 0 }], '\u0085П'],
    ['two sets in turn', b(0x41, 0xe9, 0xc3, 0xa9), [{ value: 3, payloadOffset: 1 }, { value: 26, payloadOffset: 2 }], 'Aéé'],
    ['UTF-32BE', b(0, 1, 0xf6, 0x00), [{ value: 34, payloadOffset: 0 }], '\u{1f600}'],
    ['UTF-16LE', b(0x3d, 0xd8, 0x00, 0xde), [{ value: 33, payloadOffset: 0 }], '\u{1f600}'],
    ['Shift JIS', b(0x82, 0xa0, 0x5c), [{ value: 20, payloadOffset: 0 }], 'あ\\'],
    ['a designator over no bytes', b(0x41), [{ value: 899, payloadOffset: 0 }, { value: 26, payloadOffset: 0 }], 'A'],
    ['binary data', b(0x41), [{ value: 899, payloadOffset: 0 }], null],
    ['a reserved value', b(0x41), [{ value: 14, payloadOffset: 0 }], null],
    ['invalid UTF-8 under ECI 26', b(0xc3), [{ value: 26, payloadOffset: 0 }], null],
    ['not ASCII under ECI 27', b(0x80), [{ value: 27, payloadOffset: 0 }], null],
    ['a national character under ISO 646', b(0x40), [{ value: 170, payloadOffset: 0 }], null],
    ['UTF-32 cut short', b(0, 0, 0x41), [{ value: 34, payloadOffset: 0 }], null],
    ['an offset past the end', b(0x41), [{ value: 26, payloadOffset: 2 }], null],
  ];
  for (const [what, bytes, eci, text] of cases) assert.equal(payloadText(bytes, eci), text, what);
});
