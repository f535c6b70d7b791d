// The scanning page in Debian's chromium (headless, driven by
// playwright-core; nothing downloads a browser): pictures through the file
// input, the camera through chromium's fake capture playing camera.y4m,
// and a read after reloading offline. The pictures and what the native
// build reads in them come from `bzdecode_web_pictures page`
// (BZDECODE_WEB_PICTURES); CHROMIUM names the browser (/usr/bin/chromium).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const folder = process.env.BZDECODE_WEB_PICTURES;
if (!folder) throw new Error('set BZDECODE_WEB_PICTURES to a folder of `bzdecode_web_pictures page`');
const expected = JSON.parse(readFileSync(join(folder, 'expected.json'), 'utf8'));
const WAIT = { timeout: 90_000 };

let server;
let browser;
let context;
let page;

before(async () => {
  server = await serve(fileURLToPath(new URL('..', import.meta.url)));
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
      `--use-file-for-fake-video-capture=${join(folder, 'camera.y4m')}`,
    ],
  });
  context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  await context.grantPermissions(['camera'], { origin: server.url });
  page = await context.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(`${server.url}/page/`);
  await page.waitForFunction(() => document.getElementById('status').dataset.state === 'ready', null, WAIT);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Runs start() and waits until the page has said how the read ended.
async function outcomeOf(start) {
  await page.evaluate(() => { document.getElementById('status').dataset.state = 'waiting'; });
  await start();
  await page.waitForFunction(() => ['read', 'none', 'error'].includes(document.getElementById('status').dataset.state), null, WAIT);
  return page.evaluate(() => ({
    state: document.getElementById('status').dataset.state,
    status: document.getElementById('status').textContent,
    results: Array.from(document.querySelectorAll('#results .result'), (item) => ({
      format: item.querySelector('.format').textContent,
      text: item.querySelector('.text').textContent,
      hex: item.querySelector('.hex').textContent.replaceAll(' ', ''),
      macro: Object.fromEntries(Array.from(item.querySelectorAll('.macro tr'),
        (row) => [row.cells[0].textContent, row.cells[1].textContent])),
    })),
  }));
}

const openFile = (name) => outcomeOf(() => page.setInputFiles('#file', join(folder, `${name}.bmp`)));

// Where the outline colour is in a screenshot of the picture's canvas: for
// each point (picture pixels), whether an outline pixel lies within radius.
async function outlineNear(points, radius) {
  const shot = await page.locator('#picture').screenshot();
  return page.evaluate(async ({ png, points, radius }) => {
    const canvas = document.getElementById('picture');
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const scratch = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = scratch.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const scale = width / canvas.width;
    const outline = (x, y) => {
      const i = 4 * (y * width + x);
      return data[i] > 200 && data[i + 1] < 90 && data[i + 2] > 140;
    };
    const anywhere = () => {
      for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) if (outline(x, y)) return true;
      return false;
    };
    return {
      near: points.map(([px, py]) => {
        const cx = Math.round(px * scale);
        const cy = Math.round(py * scale);
        for (let y = Math.max(0, cy - radius); y <= Math.min(height - 1, cy + radius); ++y) {
          for (let x = Math.max(0, cx - radius); x <= Math.min(width - 1, cx + radius); ++x) if (outline(x, y)) return true;
        }
        return false;
      }),
      anywhere: anywhere(),
    };
  }, { png: shot.toString('base64'), points, radius });
}

// The midpoints of the symbol's four edges, and its centre.
function edgePoints(corners) {
  const mid = (a, b) => [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
  const edges = corners.map((c, k) => mid(c, corners[(k + 1) % 4]));
  const centre = corners.reduce((s, c) => [s[0] + c[0] / 4, s[1] + c[1] / 4], [0, 0]);
  return { edges, centre };
}

test('pictures through the file input: payload shown and outline drawn on the symbol', async () => {
  const labels = { upright: 'PDF417', turned: 'PDF417', photo: 'PDF417', compact: 'Compact PDF417', micro: 'MicroPDF417' };
  for (const name of ['upright', 'turned', 'photo', 'compact', 'micro']) {
    const truth = expected[name];
    const seen = await openFile(name);
    if (!truth.readNatively) {
      // This build's engine does not read it natively: nor may the page.
      assert.equal(seen.state, 'none', `${name}: ${seen.status}`);
      console.log(`# ${name}: not read by this build's engine, natively nor here`);
      continue;
    }
    assert.equal(seen.state, 'read', `${name}: ${seen.status}`);
    assert.deepEqual(seen.results.map((r) => r.hex), [truth.payloadHex], name);
    assert.equal(seen.results[0].format, labels[name]);
    assert.equal(seen.results[0].text, Buffer.from(truth.payloadHex, 'hex').toString('latin1'));
    assert.match(seen.status, /^Read 1 symbol in \d+ ms\.$/);
    const { edges, centre } = edgePoints(truth.corners);
    const drawn = await outlineNear([...edges, centre], 7);
    assert.deepEqual(drawn.near, [true, true, true, true, false], `${name}: outline at the four edges, not inside`);
  }
});

test('text through the ECI designator, macro fields', async () => {
  const eci = await openFile('eci');
  assert.equal(eci.state, 'read', eci.status);
  assert.equal(eci.results[0].text, 'Привет PDF417');
  assert.equal(eci.results[0].hex, expected.eci.payloadHex);
  const macro = await openFile('macro');
  assert.equal(macro.state, 'read', macro.status);
  assert.deepEqual(macro.results[0].macro, { Segment: '2 of 3', 'File id': '017' });
});

test('a picture without a symbol: said so, nothing drawn', async () => {
  const seen = await openFile('none');
  assert.equal(seen.state, 'none', seen.status);
  assert.match(seen.status, /^No symbol found in none\.bmp \(\d+ ms\)\.$/);
  assert.deepEqual(seen.results, []);
  assert.equal((await outlineNear([], 0)).anywhere, false);
});

test('the package on a page\'s own thread: a File and an ImageData', async () => {
  const bytes = readFileSync(join(folder, 'photo.bmp')).toString('base64');
  const seen = await page.evaluate(async (b64) => {
    const { readBarcodes } = await import('/index.js');
    const file = new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'photo.bmp', { type: 'image/bmp' });
    const fromFile = await readBarcodes(file);
    const bitmap = await createImageBitmap(file);
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const fromPixels = await readBarcodes(context.getImageData(0, 0, bitmap.width, bitmap.height));
    const hex = (r) => Array.from(r.payload, (b) => b.toString(16).padStart(2, '0')).join('');
    return { file: fromFile.map(hex), pixels: fromPixels.map(hex) };
  }, bytes);
  assert.deepEqual(seen, { file: [expected.photo.payloadHex], pixels: [expected.photo.payloadHex] });
});

test('the camera (chromium\'s fake capture of a test picture)', async () => {
  const seen = await outcomeOf(() => page.click('#camera'));
  assert.equal(seen.state, 'read', seen.status);
  assert.deepEqual(seen.results.map((r) => r.hex), [expected.upright.payloadHex]);
  assert.equal(await page.locator('#video').isHidden(), true, 'the camera is stopped once a symbol is read');
});

test('offline: reloaded without a network, the page still reads', async () => {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, WAIT);
  await context.setOffline(true);
  try {
    await page.reload();
    await page.waitForFunction(() => document.getElementById('status').dataset.state === 'ready', null, WAIT);
    // The network is really gone: what the page did not cache cannot be had.
    const probe = await page.evaluate(() => fetch('/not-cached').then(() => 'fetched', () => 'failed'));
    assert.equal(probe, 'failed');
    const seen = await openFile('turned');
    assert.equal(seen.state, 'read', seen.status);
    assert.deepEqual(seen.results.map((r) => r.hex), [expected.turned.payloadHex]);
  } finally {
    await context.setOffline(false);
  }
});
