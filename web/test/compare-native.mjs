// Reads every picture of a folder written by `bzdecode_web_pictures set`
// through the package (the WebAssembly build), writes the lines that the
// native program wrote into native.txt in the same form (FOLDER/wasm.txt)
// and requires the two to be the same line for line: every result code,
// payload byte, count, field and flag, and the outline's corners to the
// last bit (the engine's geometry runs on functions of its own, from
// arithmetic that rounds alike everywhere, not on the C library's sin,
// cos, atan2 and hypot). Exit status 1 on any difference.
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
let differing = 0;
nativeLines.forEach((line, i) => {
  if (line === wasmLines[i]) return;
  differing += 1;
  console.log(`differs: ${names[i]}\n  native ${line}\n  wasm   ${wasmLines[i]}`);
});
const read = nativeLines.filter((line) => line.includes('\tengine:ok:')).length;
console.log(`WebAssembly build: ${nativeLines.length} pictures (${read} read by the engine): ` +
  `${nativeLines.length - differing} exactly as natively, ${differing} different`);
process.exit(differing === 0 && nativeLines.length > 0 ? 0 : 1);
