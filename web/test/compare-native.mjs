// Reads every picture of a folder written by `bzdecode_web_pictures set`
// through the package (the WebAssembly build), writes the lines that the
// native program wrote into native.txt in the same form (FOLDER/wasm.txt)
// and compares the two: every result code, payload byte, count, field and
// flag must be the same. The outline's corners must agree to 1e-9 of their
// size: the engine computes them through the C library's sin, cos, atan2
// and hypot, whose last bit glibc (natively) and emscripten's musl round
// differently now and then. The same last bit can move a scan line of a
// read from one side by a hair, so that a codeword is read on one build
// and left to the correction on the other: the counts of corrected and
// filled-in codewords may differ where every other field, the payload
// above all, is the same. Exit status 1 on any other difference.
//
//   node test/compare-native.mjs FOLDER
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { decodeBmpWithFiveFunctions, decodeWithFiveFunctions, scan, FORMATS } from '../index.js';
import { readPgm } from './pgm.js';

const hex = (bytes) => Buffer.from(bytes).toString('hex');
const textHex = (text) => (text === null ? '' : Buffer.from(text, 'latin1').toString('hex'));
const bits = (value) => {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, value, true);
  return view.getBigUint64(0, true).toString(16).padStart(16, '0');
};
const orMinus = (value) => (value === null ? -1 : value);

function symbolFields(r) {
  const c = r.corners;
  const fields = [FORMATS.indexOf(r.format), r.rows, r.columns, r.ecLevel, r.codewordsCorrected,
    r.erasures, r.path === 'decoder' ? 0 : 1, r.mirrored ? 1 : 0];
  for (const p of [c.topLeft, c.topRight, c.bottomRight, c.bottomLeft]) fields.push(bits(p.x), bits(p.y));
  fields.push(hex(r.payload));
  fields.push('eci' + r.eci.map((e) => `:${e.designator}/${e.value}/${e.payloadOffset}`).join(''));
  const m = r.macro;
  fields.push('macro' + (m === null ? '' : [
    '', m.segmentIndex, textHex(m.fileId), m.lastSegment ? 1 : 0, orMinus(m.segmentCount),
    textHex(m.fileName), orMinus(m.timeStamp), textHex(m.sender), textHex(m.addressee),
    orMinus(m.fileSize), orMinus(m.checksum)].join(':')));
  return fields.join(',');
}

const CORNER_FIELDS = [8, 24];  // a symbol's fields 8 ... 23 are the corners' bits
const COUNT_FIELDS = [4, 5];     // codewords corrected, codewords filled in

function bitsToDouble(text) {
  const view = new DataView(new ArrayBuffer(8));
  view.setBigUint64(0, BigInt(`0x${text}`), true);
  return view.getFloat64(0, true);
}

// 'same', 'near' (only corners differ, within the bound), 'counts' (the
// correction's counts differ too) or 'different'.
function compareLines(native, wasm) {
  if (native === wasm) return 'same';
  let verdict = 'near';
  const a = native.split('\t');
  const b = wasm.split('\t');
  if (a.length !== b.length || a.slice(0, 4).join('\t') !== b.slice(0, 4).join('\t')) return 'different';
  for (let s = 4; s < a.length; ++s) {
    const x = a[s].split(',');
    const y = b[s].split(',');
    if (x.length !== y.length) return 'different';
    for (let f = 0; f < x.length; ++f) {
      if (x[f] === y[f]) continue;
      if (COUNT_FIELDS.includes(f)) {
        verdict = 'counts';
        continue;
      }
      if (f < CORNER_FIELDS[0] || f >= CORNER_FIELDS[1]) return 'different';
      const p = bitsToDouble(x[f]);
      const q = bitsToDouble(y[f]);
      if (!(Math.abs(p - q) <= 1e-9 * Math.max(1, Math.abs(p)))) return 'different';
    }
  }
  return verdict;
}

const folder = process.argv[2];
const nativeLines = readFileSync(join(folder, 'native.txt'), 'utf8').split('\n').filter(Boolean);
const names = nativeLines.map((line) => line.split('\t')[0]);
const wasmLines = [];
for (const name of names) {
  const picture = readPgm(join(folder, `${name}.pgm`));
  const five = await decodeWithFiveFunctions(picture);
  const bmp = await decodeBmpWithFiveFunctions(new Uint8Array(readFileSync(join(folder, `${name}.bmp`))));
  // No time budget, as natively: the results depend on the picture alone.
  const read = await scan(picture, { timeBudgetMs: 0 });
  const line = [name, `five:${five.code}:${hex(five.payload)}`,
    `bmp:${bmp.loadCode}:${bmp.code}:${hex(bmp.payload)}`,
    `engine:${read.status}:${read.results.length}`, ...read.results.map(symbolFields)];
  wasmLines.push(line.join('\t'));
}
writeFileSync(join(folder, 'wasm.txt'), wasmLines.map((line) => `${line}\n`).join(''));
const counts = { same: 0, near: 0, counts: 0, different: 0 };
nativeLines.forEach((line, i) => {
  const verdict = compareLines(line, wasmLines[i]);
  counts[verdict] += 1;
  if (verdict === 'different' || verdict === 'counts') console.log(`differs: ${names[i]}\n  native ${line}\n  wasm   ${wasmLines[i]}`);
});
const read = nativeLines.filter((line) => line.includes('\tengine:ok:')).length;
console.log(`WebAssembly build: ${nativeLines.length} pictures (${read} read by the engine): ` +
  `${counts.same} exactly as natively, ${counts.near} with corners within 1e-9, ` +
  `${counts.counts} with the correction's counts apart, ${counts.different} different`);
process.exit(counts.different === 0 && nativeLines.length > 0 ? 0 : 1);
