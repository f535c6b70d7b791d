// The package beside zxing-wasm (npm, PDF417 and MicroPDF417, its .wasm
// loaded from node_modules) in one Node process, on the same pictures:
// the read-rate scenes that `bzdecode_web_pictures set FOLDER N SEED`
// writes (each reader is handed the same RGBA pixels). Prints per category
// the symbols each reads exactly (and wrong payloads), the median time
// ratio over the pictures both read, and both .wasm files' sizes.
//
//   node bench/side-by-side.mjs FOLDER
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { gzipSync } from 'node:zlib';
import { prepareZXingModule, readBarcodes as zxingRead } from 'zxing-wasm/reader';
import { readBarcodes, prepare } from '../index.js';
import { readPgm } from '../test/pgm.js';

const folder = process.argv[2];
const require = createRequire(import.meta.url);
const zxingWasmPath = require.resolve('zxing-wasm/reader/zxing_reader.wasm');
const ourWasmPath = new URL('../dist/bzdecode-core.wasm', import.meta.url);

await prepareZXingModule({ overrides: { wasmBinary: readFileSync(zxingWasmPath) }, fireImmediately: true });
await prepare();
const zxingOptions = { formats: ['PDF417', 'MicroPDF417'] };

const rgbaOf = ({ data, width, height }) => {
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0, p = 0; i < data.length; ++i, p += 4) {
    rgba[p] = rgba[p + 1] = rgba[p + 2] = data[i];
    rgba[p + 3] = 255;
  }
  return { data: rgba, width, height };
};

async function timed(read) {
  const began = performance.now();
  const payloads = await read();
  return { payloads, ms: performance.now() - began };
}

const readers = {
  bzdecode: async (picture) => (await readBarcodes(picture)).map((r) => Buffer.from(r.payload).toString('hex')),
  'zxing-wasm': async (picture) => (await zxingRead(picture, zxingOptions)).filter((r) => r.isValid)
    .map((r) => Buffer.from(r.bytes).toString('hex')),
};

const lines = readFileSync(join(folder, 'truth.txt'), 'utf8').split('\n').filter(Boolean);
const byCategory = new Map();
const ratios = [];
const times = { bzdecode: [], 'zxing-wasm': [] };
for (const line of lines) {
  const [name, category, list] = line.split('\t');
  const truth = list ? list.split(',') : [];
  const picture = rgbaOf(readPgm(join(folder, `${name}.pgm`)));
  const row = byCategory.get(category) ?? { symbols: 0, bzdecode: { exact: 0, wrong: 0 }, 'zxing-wasm': { exact: 0, wrong: 0 } };
  row.symbols += truth.length;
  const outcome = {};
  for (const [reader, read] of Object.entries(readers)) {
    // One read to warm up the picture's path, then the timed one.
    await read(picture);
    const { payloads, ms } = await timed(() => read(picture));
    const exact = new Set(payloads.filter((p) => truth.includes(p)));
    row[reader].exact += exact.size;
    row[reader].wrong += payloads.filter((p) => !truth.includes(p)).length;
    outcome[reader] = { read: exact.size > 0, ms };
    times[reader].push(ms);
  }
  if (outcome.bzdecode.read && outcome['zxing-wasm'].read) ratios.push(outcome.bzdecode.ms / outcome['zxing-wasm'].ms);
  byCategory.set(category, row);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const percent = (n, d) => (d === 0 ? '-' : `${((100 * n) / d).toFixed(0)} %`);
console.log(`| category | symbols | bzdecode | zxing-wasm |`);
console.log(`|---|---|---|---|`);
const total = { symbols: 0, bzdecode: 0, 'zxing-wasm': 0 };
let atLeast = true;
for (const [category, row] of byCategory) {
  const cell = (reader) => (row.symbols > 0 ? percent(row[reader].exact, row.symbols) : '-') +
    (row[reader].wrong ? ` (${row[reader].wrong} other)` : '');
  console.log(`| ${category} | ${row.symbols} | ${cell('bzdecode')} | ${cell('zxing-wasm')} |`);
  total.symbols += row.symbols;
  total.bzdecode += row.bzdecode.exact;
  total['zxing-wasm'] += row['zxing-wasm'].exact;
  if (row.bzdecode.exact < row['zxing-wasm'].exact) atLeast = false;
}
console.log(`| all | ${total.symbols} | ${percent(total.bzdecode, total.symbols)} | ${percent(total['zxing-wasm'], total.symbols)} |`);
console.log(`\nread rate at least zxing-wasm's in every category: ${atLeast ? 'yes' : 'NO'}`);
console.log(`median time ratio bzdecode / zxing-wasm over the ${ratios.length} pictures both read: ${median(ratios).toFixed(3)}`);
console.log(`median ms per picture, all ${lines.length}: bzdecode ${median(times.bzdecode).toFixed(1)}, zxing-wasm ${median(times['zxing-wasm']).toFixed(1)}`);
for (const [reader, path] of [['bzdecode', ourWasmPath], ['zxing-wasm', zxingWasmPath]]) {
  const bytes = readFileSync(path);
  console.log(`${reader} .wasm: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzip'd`);
}
