// Reads the buffer that the module's bzw_read writes (its layout is told
// in web/wasm/web_read.cpp) into the package's result objects.
import { payloadText } from './text.js';

export const FORMAT_NAMES = ['PDF417', 'CompactPDF417', 'MicroPDF417'];
export const STATUS_NAMES = ['ok', 'not-found', 'invalid-argument', 'out-of-memory', 'timed-out',
  'invalid-option'];

class Reader {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.at = 0;
  }
  int() { const v = this.view.getInt32(this.at, true); this.at += 4; return v; }
  uint() { const v = this.view.getUint32(this.at, true); this.at += 4; return v; }
  double() { const v = this.view.getFloat64(this.at, true); this.at += 8; return v; }
  bytesField() {
    const size = this.uint();
    if (this.at + size > this.bytes.length) throw new RangeError('result buffer cut short');
    const out = this.bytes.slice(this.at, this.at + size);
    this.at += size;
    return out;
  }
  // Each byte of a control block's string as the character of its value
  // (they are text compaction's, ASCII).
  string() {
    let text = '';
    for (const b of this.bytesField()) text += String.fromCharCode(b);
    return text;
  }
}

function readMacro(r) {
  const present = r.int() === 1;
  const segmentIndex = r.int();
  const lastSegment = r.int() === 1;
  const segmentCount = r.int();
  const checksum = r.int();
  const timeStamp = r.double();
  const fileSize = r.double();
  const fileId = r.string();
  const fileName = r.string();
  const sender = r.string();
  const addressee = r.string();
  if (!present) return null;
  const orNull = (n) => (n < 0 ? null : n);
  return {
    segmentIndex,
    fileId,
    lastSegment,
    segmentCount: orNull(segmentCount),
    fileName: fileName === '' ? null : fileName,
    timeStamp: orNull(timeStamp),
    sender: sender === '' ? null : sender,
    addressee: addressee === '' ? null : addressee,
    fileSize: orNull(fileSize),
    checksum: orNull(checksum),
  };
}

function readResult(r) {
  const format = FORMAT_NAMES[r.int()] ?? 'PDF417';
  const rows = r.int();
  const columns = r.int();
  const ecLevel = r.int();
  const codewordsCorrected = r.int();
  const erasures = r.int();
  const path = r.int() === 0 ? 'decoder' : 'engine';
  const mirrored = r.int() === 1;
  const points = [];
  for (let i = 0; i < 4; ++i) points.push({ x: r.double(), y: r.double() });
  const payload = r.bytesField();
  const eciCount = r.uint();
  const eci = [];
  for (let i = 0; i < eciCount; ++i) {
    eci.push({ designator: r.uint(), value: r.uint(), payloadOffset: r.uint() });
  }
  const macro = readMacro(r);
  return {
    format,
    payload,
    text: payloadText(payload, eci),
    corners: { topLeft: points[0], topRight: points[1], bottomRight: points[2], bottomLeft: points[3] },
    rows,
    columns,
    ecLevel,
    codewordsCorrected,
    erasures,
    mirrored,
    path,
    eci,
    macro,
  };
}

/**
 * @param {Uint8Array} bytes a copy of the module's buffer
 * @returns {{status: string, results: object[]}}
 */
export function parseReadBuffer(bytes) {
  const r = new Reader(bytes);
  const status = STATUS_NAMES[r.int()] ?? 'not-found';
  const count = r.int();
  const results = [];
  for (let i = 0; i < count; ++i) results.push(readResult(r));
  return { status, results };
}
