// Reads a binary PGM (P5, maxval 255), as bzdecode_web_pictures writes
// them, into {data, width, height}.
import { readFileSync } from 'node:fs';

export function readPgm(path) {
  const bytes = readFileSync(path);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 64).toString('latin1'));
  if (header === null) throw new Error(`${path}: not an 8-bit binary PGM`);
  const width = Number(header[1]);
  const height = Number(header[2]);
  const data = new Uint8Array(bytes.buffer, bytes.byteOffset + header[0].length, width * height);
  if (data.length !== width * height) throw new Error(`${path}: cut short`);
  return { data, width, height };
}
