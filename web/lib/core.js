// Loads the WebAssembly module once per page, worker or Node process and
// hands out the same instance to every call. The .wasm is found beside the
// package's own files (never fetched from elsewhere); in Node its bytes are
// read from the file and given to the module, as emscripten's web output
// would otherwise fetch() a file path.
import createBzDecodeCore from '../dist/bzdecode-core.mjs';

const WASM_URL = new URL('../dist/bzdecode-core.wasm', import.meta.url);

let loading = null;

function inNode() {
  return typeof process === 'object' && process !== null && typeof process.versions === 'object' &&
    typeof process.versions.node === 'string' && WASM_URL.protocol === 'file:';
}

async function instantiate(settings) {
  const moduleSettings = { locateFile: (name) => new URL(`../dist/${name}`, import.meta.url).href };
  if (settings.wasmBinary !== undefined) {
    moduleSettings.wasmBinary = settings.wasmBinary;
  } else if (inNode()) {
    const { readFile } = await import('node:fs/promises');
    moduleSettings.wasmBinary = await readFile(WASM_URL);
  }
  return createBzDecodeCore(moduleSettings);
}

/**
 * The module, loading it on the first call. settings.wasmBinary: the
 * .wasm's bytes, for hosts that load them their own way.
 */
export function loadCore(settings = {}) {
  if (loading === null) {
    loading = instantiate(settings).catch((error) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}

/**
 * Forgets the module after it aborted (a WebAssembly trap, such as memory
 * that could not grow): the next call loads a fresh one.
 */
export function dropCore() {
  loading = null;
}
