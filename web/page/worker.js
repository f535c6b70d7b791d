// Reads pictures off the page's thread, so that the page never stalls:
// {id, file} (a Blob, decoded here) or {id, pixels: {data, width, height}}
// with {effort} in, {id, status, results, milliseconds} or {id, error} out.
import { prepare, scan } from '../index.js';

const ready = prepare();
ready.then(() => self.postMessage({ ready: true }),
  (error) => self.postMessage({ ready: false, error: { code: 'load', message: String(error?.message ?? error) } }));

self.onmessage = async ({ data: request }) => {
  const { id, file, pixels, effort } = request;
  try {
    await ready;
    const began = performance.now();
    const outcome = await scan(file ?? pixels, { effort });
    const milliseconds = performance.now() - began;
    self.postMessage({ id, status: outcome.status, results: outcome.results, milliseconds });
  } catch (error) {
    self.postMessage({ id, error: { code: error?.code ?? 'error', message: String(error?.message ?? error) } });
  }
};
