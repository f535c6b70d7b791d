// Run from a fresh folder into which the packed package was installed
// (npm install bzdecode-VERSION.tgz): reads a picture from Node through
// the package as a user would import it, by its name.
//
//   node installed-check.mjs PAGE_PICTURES
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { decodeBmpWithFiveFunctions, readBarcodes } from 'bzdecode';
import { readPgm } from './pgm.js';

const folder = process.argv[2];
const expected = JSON.parse(readFileSync(join(folder, 'expected.json'), 'utf8'));
const [result, ...more] = await readBarcodes(readPgm(join(folder, 'turned.pgm')));
const five = await decodeBmpWithFiveFunctions(new Uint8Array(readFileSync(join(folder, 'upright.bmp'))));
const hex = (bytes) => Buffer.from(bytes).toString('hex');
const good = result !== undefined && more.length === 0 && hex(result.payload) === expected.turned.payloadHex &&
  five.code === 1 && hex(five.payload) === expected.upright.payloadHex;
console.log(good ? `installed package: read "${result.text}" (${result.format}) and, through the five functions, the upright BMP`
  : `installed package read ${JSON.stringify(result?.text)} and five functions code ${five.code}: wrong`);
process.exit(good ? 0 : 1);
