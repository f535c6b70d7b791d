// The scanning page: pictures from a file, a drop, a paste or the camera go
// to a Web Worker that reads them; each symbol's outline is drawn on the
// picture and its payload shown as text and hex, with its macro fields and
// the time the read took.
const $ = (id) => document.getElementById(id);
const canvas = $('picture');
const video = $('video');
const status = $('status');
const resultsList = $('results');
const OUTLINE = 'rgb(255, 0, 200)';
const FORMAT_LABELS = { PDF417: 'PDF417', CompactPDF417: 'Compact PDF417', MicroPDF417: 'MicroPDF417' };

const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
let nextId = 1;
const pending = new Map();
let workerReady = false;

worker.onmessage = ({ data }) => {
  if ('ready' in data) {
    workerReady = data.ready;
    setStatus(data.ready ? 'Ready: open a picture or start the camera.' : `The reader did not load: ${data.error.message}`,
      data.ready ? 'ready' : 'error');
    return;
  }
  const resolve = pending.get(data.id);
  pending.delete(data.id);
  if (resolve) resolve(data);
};

function read(message, transfer = []) {
  const id = nextId++;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({ id, effort: $('effort').value, ...message }, transfer);
  });
}

function setStatus(text, state) {
  status.textContent = text;
  status.dataset.state = state;
}

const hexOf = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');

function drawOutlines(results) {
  const context = canvas.getContext('2d');
  context.lineWidth = Math.max(3, Math.round(Math.max(canvas.width, canvas.height) / 200));
  context.strokeStyle = OUTLINE;
  context.lineJoin = 'round';
  for (const { corners: c } of results) {
    context.beginPath();
    context.moveTo(c.topLeft.x, c.topLeft.y);
    context.lineTo(c.topRight.x, c.topRight.y);
    context.lineTo(c.bottomRight.x, c.bottomRight.y);
    context.lineTo(c.bottomLeft.x, c.bottomLeft.y);
    context.closePath();
    context.stroke();
  }
}

function macroRows(macro) {
  const rows = [['Segment', `${macro.segmentIndex + 1}${macro.segmentCount !== null ? ` of ${macro.segmentCount}` : ''}${macro.lastSegment ? ' (last)' : ''}`],
    ['File id', macro.fileId]];
  const optional = [['File name', macro.fileName], ['Sender', macro.sender], ['Addressee', macro.addressee],
    ['File size', macro.fileSize], ['Checksum', macro.checksum],
    ['Time stamp', macro.timeStamp === null ? null : new Date(macro.timeStamp * 1000).toISOString()]];
  return rows.concat(optional.filter(([, value]) => value !== null));
}

function showResults(results) {
  resultsList.replaceChildren();
  for (const result of results) {
    const item = $('result-template').content.firstElementChild.cloneNode(true);
    item.querySelector('.format').textContent = FORMAT_LABELS[result.format] ?? result.format;
    item.querySelector('.shape').textContent =
      `${result.rows} rows, ${result.columns} columns, level ${result.ecLevel}${result.mirrored ? ', mirrored' : ''}`;
    item.querySelector('.text').textContent = result.text ?? '(no text: binary data or an unknown character set)';
    item.querySelector('.hex').textContent = hexOf(result.payload);
    item.querySelector('.copy').addEventListener('click', async (event) => {
      await navigator.clipboard.writeText(result.text ?? hexOf(result.payload));
      event.target.textContent = 'Copied';
    });
    if (result.macro !== null) {
      const table = item.querySelector('.macro');
      table.hidden = false;
      for (const [name, value] of macroRows(result.macro)) {
        const row = table.tBodies[0].insertRow();
        row.appendChild(document.createElement('th')).textContent = name;
        row.insertCell().textContent = String(value);
      }
    }
    resultsList.appendChild(item);
  }
}

function report(answer, what) {
  if (answer.error) {
    setStatus(`Cannot read ${what}: ${answer.error.message}`, 'error');
    return false;
  }
  const time = `${answer.milliseconds.toFixed(0)} ms`;
  if (answer.results.length === 0) {
    setStatus(answer.status === 'timed-out' ? `No symbol read in the time allowed (${time}).`
      : `No symbol found in ${what} (${time}).`, 'none');
    return false;
  }
  const count = answer.results.length === 1 ? '1 symbol' : `${answer.results.length} symbols`;
  setStatus(`Read ${count} in ${time}.`, 'read');
  showResults(answer.results);
  drawOutlines(answer.results);
  return true;
}

async function openPicture(file) {
  if (!file) return;
  stopCamera();
  let bitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    setStatus(`${file.name || 'The pasted file'} is not a picture this browser can open.`, 'error');
    return;
  }
  video.hidden = true;
  canvas.hidden = false;
  $('hint').hidden = true;
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext('2d').drawImage(bitmap, 0, 0);
  bitmap.close();
  resultsList.replaceChildren();
  setStatus('Reading…', 'busy');
  report(await read({ file }), file.name || 'the picture');
}

// ---- The camera ------------------------------------------------------------

let stream = null;

function stopCamera() {
  if (stream === null) return;
  for (const track of stream.getTracks()) track.stop();
  stream = null;
  video.hidden = true;
  $('stop').hidden = true;
  $('camera').hidden = false;
}

async function startCamera() {
  if (!navigator.mediaDevices?.getUserMedia) {
    setStatus('This browser gives no camera here: the camera needs HTTPS or localhost.', 'error');
    return;
  }
  try {
    stream = await navigator.mediaDevices.getUserMedia({
      video: { facingMode: { ideal: 'environment' }, width: { ideal: 1920 }, height: { ideal: 1080 } }, audio: false,
    });
  } catch (error) {
    setStatus(`No camera: ${error.message}`, 'error');
    return;
  }
  video.srcObject = stream;
  await video.play();
  video.hidden = false;
  canvas.hidden = true;
  $('hint').hidden = true;
  $('camera').hidden = true;
  $('stop').hidden = false;
  resultsList.replaceChildren();
  setStatus('Looking for a symbol…', 'busy');
  scanFrames(stream);
}

// One frame at a time: the next is taken once the worker has answered.
async function scanFrames(own) {
  const frame = document.createElement('canvas');
  while (stream === own) {
    if (video.readyState < 2 || video.videoWidth === 0) {
      await new Promise((resolve) => video.addEventListener('loadeddata', resolve, { once: true }));
      continue;
    }
    frame.width = video.videoWidth;
    frame.height = video.videoHeight;
    const context = frame.getContext('2d', { willReadFrequently: true });
    context.drawImage(video, 0, 0);
    const pixels = context.getImageData(0, 0, frame.width, frame.height);
    const answer = await read({ pixels: { data: pixels.data, width: pixels.width, height: pixels.height } },
      [pixels.data.buffer]);
    if (stream !== own) return;
    if (answer.results?.length) {
      canvas.width = frame.width;
      canvas.height = frame.height;
      canvas.getContext('2d').drawImage(frame, 0, 0);
      stopCamera();
      canvas.hidden = false;
      report(answer, 'the camera picture');
      return;
    }
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
}

// ---- Wiring ----------------------------------------------------------------

$('file').addEventListener('change', (event) => openPicture(event.target.files[0]));
$('camera').addEventListener('click', startCamera);
$('stop').addEventListener('click', () => {
  stopCamera();
  setStatus(workerReady ? 'Ready.' : status.textContent, 'ready');
});
const drop = $('drop');
drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  openPicture(event.dataTransfer.files[0]);
});
document.addEventListener('paste', (event) => {
  const file = Array.from(event.clipboardData?.files ?? []).find((f) => f.type.startsWith('image/'));
  if (file) openPicture(file);
});

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('./sw.js').then(() => navigator.serviceWorker.ready)
    .then(() => { $('offline').hidden = false; }, () => {});
}
