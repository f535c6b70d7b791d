// Types of the bzdecode package (index.js).

/** The members of the PDF417 family the reader reads. */
export type Format = 'PDF417' | 'CompactPDF417' | 'MicroPDF417';
export declare const FORMATS: readonly Format[];

/** The largest picture read, in pixels (2^27, as the command-line tool). */
export declare const MAX_PIXELS: number;

/** RGBA pixels, 4 bytes each, row by row: an ImageData or anything shaped like one. */
export interface RgbaPicture {
  data: Uint8ClampedArray | Uint8Array;
  width: number;
  height: number;
}

/** Grey pixels, one byte each (0 black, 255 white), rows packed. */
export interface GreyPicture {
  data: Uint8Array;
  width: number;
  height: number;
}

/** What a read takes: pixels, or in a browser a picture file (any format it shows). */
export type PictureInput = RgbaPicture | GreyPicture | Blob;

export interface ReadOptions {
  /** How hard to look: 'normal' by default. */
  effort?: 'fast' | 'normal' | 'thorough';
  /** Milliseconds a read may take, finite, 0 for no limit; by default 1000 plus 50 per megapixel. */
  timeBudgetMs?: number;
  /** The formats looked for; all three by default. */
  formats?: readonly Format[];
  /** At most this many symbols (a whole number of at least 1); 16 by default. */
  maxSymbols?: number;
}

export interface Point {
  x: number;
  y: number;
}

/** An ECI designator met in the data, before payloadOffset bytes. */
export interface Eci {
  designator: number;
  value: number;
  payloadOffset: number;
}

/** The Macro PDF417 control block of a symbol that is one segment of a file. */
export interface Macro {
  segmentIndex: number;
  fileId: string;
  lastSegment: boolean;
  segmentCount: number | null;
  fileName: string | null;
  /** Seconds since 1970-01-01 00:00 UTC. */
  timeStamp: number | null;
  sender: string | null;
  addressee: string | null;
  fileSize: number | null;
  checksum: number | null;
}

export interface Result {
  format: Format;
  /** The decoded bytes. */
  payload: Uint8Array;
  /** The bytes as text under their ECI designators; null where that cannot be told for certain. */
  text: string | null;
  /** Outer corners in picture pixels, in reading order ("top" is row 0's side). */
  corners: { topLeft: Point; topRight: Point; bottomRight: Point; bottomLeft: Point };
  rows: number;
  /** Data columns. */
  columns: number;
  /** Error correction level. */
  ecLevel: number;
  codewordsCorrected: number;
  erasures: number;
  /** Read flipped left-right (seen from behind); corners are still in reading order. */
  mirrored: boolean;
  /** Which of the engine's paths read it. */
  path: 'decoder' | 'engine';
  eci: Eci[];
  macro: Macro | null;
}

export interface ScanOutcome {
  /** 'timed-out': the budget ran out before a symbol was read. */
  status: 'ok' | 'not-found' | 'timed-out';
  results: Result[];
}

export type ErrorCode =
  | 'invalid-argument'
  | 'invalid-option'
  | 'too-large'
  | 'unreadable-picture'
  | 'out-of-memory';

/** What the package rejects with; code says why. */
export declare class BzDecodeError extends Error {
  constructor(code: ErrorCode, message: string);
  readonly code: ErrorCode;
}

/** Reads the symbols of a picture: [] when none was read (nor in the time budget). */
export declare function readBarcodes(input: PictureInput, options?: ReadOptions): Promise<Result[]>;

/** readBarcodes, saying also how the read ended. */
export declare function scan(input: PictureInput, options?: ReadOptions): Promise<ScanOutcome>;

/** Loads the WebAssembly module now rather than on the first read; wasmBinary: its bytes, loaded your own way. */
export declare function prepare(settings?: { wasmBinary?: ArrayBuffer | Uint8Array }): Promise<void>;

/** The default budget: 1000 ms plus 50 per megapixel. */
export declare function defaultTimeBudgetMs(width: number, height: number): number;

/** A payload's text under the given ECI designators, or null (the rule of Result.text). */
export declare function payloadText(payload: Uint8Array, eci: readonly Pick<Eci, 'value' | 'payloadOffset'>[]): string | null;

/** The five functions' decoder on a picture: code 1 with the payload, 0 when nothing was read, else the library's error code. */
export declare function decodeWithFiveFunctions(
  input: PictureInput,
): Promise<{ code: number; payload: Uint8Array }>;

/** The five functions on a BMP file's bytes: the loader's code, then the decoder's. */
export declare function decodeBmpWithFiveFunctions(
  bytes: Uint8Array,
): Promise<{ loadCode: number; code: number; payload: Uint8Array }>;
