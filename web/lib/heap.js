// Pictures into the module's memory.
import { BzDecodeError } from './input.js';

// RGBA goes into the module this many pixels at a time, each part made
// grey there: the module then holds the grey picture and one part, never
// the whole RGBA.
export const RGBA_PART_PIXELS = 1 << 18;

/**
 * Copies a picture of picturePixels into the module's memory as grey and
 * gives its address; the caller frees it.
 */
export function copyIn(core, picture) {
  const { data } = picture;
  const pixels = picture.width * picture.height;
  const at = core._malloc(pixels);
  if (at === 0) throw new BzDecodeError('out-of-memory', 'no memory for the picture');
  if (!picture.rgba) {
    core.HEAPU8.set(data, at);
    return at;
  }
  const part = core._malloc(4 * Math.min(pixels, RGBA_PART_PIXELS));
  if (part === 0) {
    core._free(at);
    throw new BzDecodeError('out-of-memory', 'no memory for the picture');
  }
  for (let from = 0; from < pixels; from += RGBA_PART_PIXELS) {
    const count = Math.min(RGBA_PART_PIXELS, pixels - from);
    core.HEAPU8.set(data.subarray(4 * from, 4 * (from + count)), part);
    core._bzw_grey_of_rgba(part, at + from, count);
  }
  core._free(part);
  return at;
}
