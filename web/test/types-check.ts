// Uses every declaration of index.d.ts as a program would, so that tsc
// checks the declarations themselves and that they describe a usable API.
import {
  BzDecodeError, FORMATS, MAX_PIXELS, decodeBmpWithFiveFunctions, decodeWithFiveFunctions,
  defaultTimeBudgetMs, payloadText, prepare, readBarcodes, scan,
  type Format, type Result,
} from 'bzdecode';

async function use(pixels: Uint8ClampedArray, grey: Uint8Array, file: Blob): Promise<string[]> {
  await prepare();
  const formats: Format[] = ['PDF417', 'MicroPDF417'];
  const results: Result[] = await readBarcodes({ data: pixels, width: 640, height: 480 },
    { effort: 'fast', timeBudgetMs: 200, formats, maxSymbols: 4 });
  const outcome = await scan(file);
  if (outcome.status === 'timed-out') return [];
  const five = await decodeWithFiveFunctions({ data: grey, width: 10, height: 10 });
  const bmp = await decodeBmpWithFiveFunctions(grey);
  const texts = results.map((r) => `${r.format} ${r.text ?? '(binary)'} ${r.corners.topLeft.x} ${r.macro?.fileId ?? ''}`);
  texts.push(String(five.code + bmp.loadCode + MAX_PIXELS + defaultTimeBudgetMs(1, 1) + FORMATS.length));
  texts.push(payloadText(new Uint8Array([65]), [{ value: 26, payloadOffset: 0 }]) ?? '');
  try {
    await readBarcodes({ data: grey, width: 0, height: 0 });
  } catch (error) {
    if (error instanceof BzDecodeError && error.code === 'invalid-argument') texts.push(error.message);
  }
  return texts;
}

export { use };
