// Turns what a caller hands readBarcodes into one packed picture, grey or
// RGBA; RGBA becomes grey by the rule of the command-line tool: the mean
// of red, green and blue, truncated, with transparent pixels laid over
// white.

/** No picture of more pixels is read: the command-line tool's cap. */
export const MAX_PIXELS = 134217728;

export class BzDecodeError extends Error {
  /** @param {string} code @param {string} message */
  constructor(code, message) {
    super(message);
    this.name = 'BzDecodeError';
    this.code = code;
  }
}

function checkSize(width, height) {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0) {
    throw new BzDecodeError('invalid-argument',
      `width and height must be whole numbers above 0 (got ${width} x ${height})`);
  }
  if (width * height > MAX_PIXELS) {
    throw new BzDecodeError('too-large',
      `the picture has ${width * height} pixels; at most ${MAX_PIXELS} are read: scale it down`);
  }
}

/**
 * The rule itself, in JavaScript: the module's bzw_grey_of_rgba does the
 * same inside WebAssembly (the reads use that one; the tests hold them to
 * each other).
 */
export function greyOfRgba(rgba, width, height) {
  const grey = new Uint8Array(width * height);
  for (let i = 0, p = 0; i < grey.length; ++i, p += 4) {
    const mean = ((rgba[p] + rgba[p + 1] + rgba[p + 2]) / 3) | 0;
    const alpha = rgba[p + 3];
    grey[i] = alpha === 255 ? mean : ((mean * alpha + 255 * (255 - alpha) + 127) / 255) | 0;
  }
  return grey;
}

// A picture file decoded by the browser (any format it shows), as RGBA.
async function pixelsOfBlob(blob) {
  if (typeof createImageBitmap !== 'function' || typeof OffscreenCanvas !== 'function') {
    throw new BzDecodeError('invalid-argument',
      'a Blob or File is decoded by the browser (createImageBitmap); elsewhere pass pixels: ' +
      '{data, width, height}');
  }
  let bitmap;
  try {
    bitmap = await createImageBitmap(blob);
  } catch (error) {
    throw new BzDecodeError('unreadable-picture', `the file is not a picture this browser can open (${error.message ?? error})`);
  }
  try {
    checkSize(bitmap.width, bitmap.height);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height);
  } finally {
    bitmap.close();
  }
}

/**
 * The picture's pixels as given: grey (one byte each) or RGBA (four),
 * checked, Blobs decoded; RGBA is made grey when it is copied into the
 * module.
 * @returns {Promise<{data: Uint8Array, width: number, height: number, rgba: boolean}>}
 */
export async function picturePixels(input) {
  if (input === null || typeof input !== 'object') {
    throw new BzDecodeError('invalid-argument',
      'pass an ImageData-like {data, width, height}, a grey Uint8Array with width and height, or a Blob');
  }
  if (typeof Blob === 'function' && input instanceof Blob) input = await pixelsOfBlob(input);
  const { data, width, height } = input;
  checkSize(width, height);
  if (!ArrayBuffer.isView(data) || !(data instanceof Uint8Array || data instanceof Uint8ClampedArray)) {
    throw new BzDecodeError('invalid-argument', 'data must be a Uint8Array or Uint8ClampedArray');
  }
  const pixels = width * height;
  const bytes = new Uint8Array(data.buffer, data.byteOffset, data.length);
  if (data.length === pixels) return { data: bytes, width, height, rgba: false };
  if (data.length === 4 * pixels) return { data: bytes, width, height, rgba: true };
  throw new BzDecodeError('invalid-argument',
    `data holds ${data.length} bytes: a ${width} x ${height} picture takes ${pixels} (grey) or ` +
    `${4 * pixels} (RGBA)`);
}
