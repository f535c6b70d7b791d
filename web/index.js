// bzdecode: reads PDF417, compact PDF417 and MicroPDF417 symbols in the
// browser (page or Web Worker) and in Node, through the reader engine
// compiled to WebAssembly. See index.d.ts for the contract of each export.
import { loadCore, dropCore } from './lib/core.js';
import { copyIn } from './lib/heap.js';
import { BzDecodeError, MAX_PIXELS, picturePixels } from './lib/input.js';
import { FORMAT_NAMES, parseReadBuffer } from './lib/results.js';
import { payloadText } from './lib/text.js';

export { BzDecodeError, MAX_PIXELS, payloadText };
export const FORMATS = Object.freeze([...FORMAT_NAMES]);
const EFFORTS = ['fast', 'normal', 'thorough'];

/** Loads the module now rather than on the first read. */
export async function prepare(settings) {
  await loadCore(settings);
}

/** The command-line tool's budget: 1 s plus 50 ms per megapixel. */
export function defaultTimeBudgetMs(width, height) {
  return 1000 + (50 * width * height) / 1e6;
}

function engineOptions(options, width, height) {
  const effort = EFFORTS.indexOf(options.effort ?? 'normal');
  if (effort < 0) {
    throw new BzDecodeError('invalid-option', `effort must be one of ${EFFORTS.join(', ')}`);
  }
  const budget = options.timeBudgetMs ?? defaultTimeBudgetMs(width, height);
  if (typeof budget !== 'number' || !Number.isFinite(budget) || budget < 0) {
    throw new BzDecodeError('invalid-option', 'timeBudgetMs must be a finite number of at least 0 (0: no limit)');
  }
  const maxSymbols = options.maxSymbols ?? 16;
  if (!Number.isInteger(maxSymbols) || maxSymbols < 1) {
    throw new BzDecodeError('invalid-option', 'maxSymbols must be a whole number of at least 1');
  }
  const names = options.formats ?? FORMAT_NAMES;
  let formats = 0;
  for (const name of names) {
    const index = FORMAT_NAMES.indexOf(name);
    if (index < 0) {
      throw new BzDecodeError('invalid-option', `unknown format ${JSON.stringify(name)}: one of ${FORMAT_NAMES.join(', ')}`);
    }
    formats |= 1 << index;
  }
  if (formats === 0) throw new BzDecodeError('invalid-option', 'formats must name at least one format');
  return { effort, budget, maxSymbols: Math.min(maxSymbols, 0x7fffffff), formats };
}

// Runs work(core) and turns a trap of the module (memory that could not
// grow, above all) into an error, with a fresh module for the next call.
function guarded(core, work) {
  try {
    return work(core);
  } catch (error) {
    if (error instanceof WebAssembly.RuntimeError || /abort/i.test(String(error?.message))) {
      dropCore();
      throw new BzDecodeError('out-of-memory',
        `the reader stopped (${error.message}); the picture may be too large for this device's memory`);
    }
    throw error;
  }
}

/**
 * Reads the symbols of a picture and says how the read ended.
 * @returns {Promise<{status: 'ok' | 'not-found' | 'timed-out', results: object[]}>}
 */
export async function scan(input, options = {}) {
  const picture = await picturePixels(input);
  const { width, height } = picture;
  const settings = engineOptions(options, width, height);
  const core = await loadCore();
  const ended = guarded(core, () => {
    const pixels = copyIn(core, picture);
    const sizeAt = core._malloc(4);
    try {
      const buffer = core._bzw_read(pixels, width, height, settings.effort, settings.budget,
        settings.maxSymbols, settings.formats, sizeAt);
      if (buffer === 0) throw new BzDecodeError('out-of-memory', 'no memory for the results');
      const size = core.HEAPU32[sizeAt >>> 2];
      const bytes = core.HEAPU8.slice(buffer, buffer + size);
      core._bzw_free(buffer);
      return parseReadBuffer(bytes);
    } finally {
      core._free(sizeAt);
      core._free(pixels);
    }
  });
  if (ended.status === 'out-of-memory') throw new BzDecodeError('out-of-memory', 'the reader ran out of memory');
  if (ended.status === 'invalid-argument' || ended.status === 'invalid-option') {
    throw new BzDecodeError(ended.status, `the reader refused the ${ended.status === 'invalid-option' ? 'options' : 'picture'}`);
  }
  return ended;
}

/** Reads the symbols of a picture: [] when none was read. */
export async function readBarcodes(input, options = {}) {
  return (await scan(input, options)).results;
}

// The five functions' record in the module's memory.
function recordLayout(core) {
  const at = core._malloc(24);
  core._bzw_record_layout(at);
  const [size, image, width, height, data, dataLength] = core.HEAP32.slice(at >>> 2, (at >>> 2) + 6);
  core._free(at);
  return { size, image, width, height, data, dataLength };
}

function decodeRecord(core, layout, record) {
  const code = core._BzPDF417Decode(record);
  const length = code === 1 ? core.HEAP32[(record + layout.dataLength) >>> 2] : 0;
  const payload = core.HEAPU8.slice(record + layout.data, record + layout.data + length);
  return { code, payload };
}

/**
 * The five functions' decoder on a picture (BzPDF417Init, the host's
 * pixels, BzPDF417Decode): code 1 with the payload, 0 when nothing was
 * read, else the library's error code.
 */
export async function decodeWithFiveFunctions(input) {
  const picture = await picturePixels(input);
  const { width, height } = picture;
  const core = await loadCore();
  return guarded(core, () => {
    const layout = recordLayout(core);
    const record = core._malloc(layout.size);
    const pixels = copyIn(core, picture);
    try {
      core._BzPDF417Init(record);
      core.HEAP32[(record + layout.image) >>> 2] = pixels;
      core.HEAP32[(record + layout.width) >>> 2] = width;
      core.HEAP32[(record + layout.height) >>> 2] = height;
      const result = decodeRecord(core, layout, record);
      core._BzPDF417Init(record);  // the pixels are ours to free, not the library's
      return result;
    } finally {
      core._free(pixels);
      core._free(record);
    }
  });
}

/**
 * The five functions on a BMP file's bytes (BzLoadBmpfile, then
 * BzPDF417Decode when it loaded): loadCode is the loader's result.
 */
export async function decodeBmpWithFiveFunctions(bytes) {
  if (!(bytes instanceof Uint8Array)) throw new BzDecodeError('invalid-argument', 'pass the file as a Uint8Array');
  const core = await loadCore();
  return guarded(core, () => {
    const layout = recordLayout(core);
    const record = core._malloc(layout.size);
    const name = '/picture.bmp';
    const nameAt = core._malloc(name.length + 1);
    core.HEAPU8.set(new TextEncoder().encode(name + '\0'), nameAt);
    core.FS.writeFile(name, bytes);
    try {
      core._BzPDF417Init(record);
      const loadCode = core._BzLoadBmpfile(nameAt, record);
      const result = loadCode === 1 ? decodeRecord(core, layout, record) : { code: 0, payload: new Uint8Array(0) };
      core._BzPDF417MemoryFree(record);
      return { loadCode, ...result };
    } finally {
      core.FS.unlink(name);
      core._free(nameAt);
      core._free(record);
    }
  });
}
