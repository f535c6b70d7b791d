// The payload as text, by the rule the command-line tool and the Python
// module follow: bytes before the first ECI designator (all of them where
// there is none) as UTF-8 where they are valid UTF-8, otherwise each byte
// the ISO 8859-1 character of its value; each designator's bytes, up to the
// next one, in the character set it names. null where the text cannot be
// told for certain: binary data (ECI 899), a value not in the table, a set
// this runtime's TextDecoder does not have, bytes not valid in their set.

// Code page 437's characters for bytes 0x80 to 0xFF (below 0x80 it is ASCII).
const CP437_HIGH =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

// How each ECI value's bytes become text: [kind, TextDecoder label].
// 'iso': an ISO 8859 set, whose bytes 0x80 to 0x9F are the C1 controls of
// their value; the rest goes through TextDecoder (for -9 and -11 through
// Windows code pages 1254 and 874, which TextDecoder reads those labels as
// and which agree with them there; -1 is taken byte for byte). 'single':
// a Windows code page. Either way the text must hold one character a byte:
// some runtimes' decoders (Node 20's windows-1252) drop bytes they do not
// map instead of throwing, and such text is not to be trusted.
const ECI_SETS = new Map([
  [0, ['cp437']], [1, ['latin1']], [2, ['cp437']], [3, ['latin1']],
  [4, ['iso', 'iso-8859-2']], [5, ['iso', 'iso-8859-3']],
  [6, ['iso', 'iso-8859-4']], [7, ['iso', 'iso-8859-5']],
  [8, ['iso', 'iso-8859-6']], [9, ['iso', 'iso-8859-7']],
  [10, ['iso', 'iso-8859-8']], [11, ['iso', 'windows-1254']],
  [12, ['iso', 'iso-8859-10']], [13, ['iso', 'windows-874']],
  [15, ['iso', 'iso-8859-13']], [16, ['iso', 'iso-8859-14']],
  [17, ['iso', 'iso-8859-15']], [18, ['iso', 'iso-8859-16']],
  [20, ['decoder', 'shift_jis']], [21, ['single', 'windows-1250']],
  [22, ['single', 'windows-1251']], [23, ['single', 'windows-1252']],
  [24, ['single', 'windows-1256']], [25, ['decoder', 'utf-16be']],
  [26, ['decoder', 'utf-8']], [27, ['ascii']], [28, ['decoder', 'big5']],
  [29, ['decoder', 'gbk']], [30, ['decoder', 'euc-kr']], [31, ['decoder', 'gbk']],
  [32, ['decoder', 'gb18030']], [33, ['decoder', 'utf-16le']],
  [34, ['utf32', 'be']], [35, ['utf32', 'le']],
  [170, ['invariant']], [899, ['binary']],
]);

// The ASCII characters that ISO/IEC 646's national versions may replace.
const VARIANT = new Set('#$@[\\]^`{|}~'.split('').map((c) => c.charCodeAt(0)));

// A TextDecoder that throws on bytes its set lacks; null when this runtime
// has no decoder of that label (Node's small-ICU builds lack some).
function strictDecoder(label) {
  try {
    return new TextDecoder(label, { fatal: true, ignoreBOM: true });
  } catch {
    return null;
  }
}

function latin1(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return text;
}

function decodeStrict(label, bytes) {
  const decoder = strictDecoder(label);
  if (decoder === null) return null;
  try {
    return decoder.decode(bytes);
  } catch {
    return null;
  }
}

// A single-byte set's text: one character a byte, or null.
function decodeSingle(label, bytes) {
  const text = decodeStrict(label, bytes);
  return text !== null && text.length === bytes.length ? text : null;
}

function utf32(bytes, bigEndian) {
  if (bytes.length % 4 !== 0) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let text = '';
  for (let i = 0; i < bytes.length; i += 4) {
    const point = view.getUint32(i, !bigEndian);
    if (point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return null;
    text += String.fromCodePoint(point);
  }
  return text;
}

// The bytes in the set of one ECI value, or null.
function setText(value, bytes) {
  const set = ECI_SETS.get(value);
  if (set === undefined) return null;
  const [kind, label] = set;
  switch (kind) {
    case 'latin1':
      return latin1(bytes);
    case 'cp437': {
      let text = '';
      for (const b of bytes) text += b < 0x80 ? String.fromCharCode(b) : CP437_HIGH[b - 0x80];
      return text;
    }
    case 'ascii':
    case 'invariant':
      for (const b of bytes) if (b >= 0x80 || (kind === 'invariant' && VARIANT.has(b))) return null;
      return latin1(bytes);
    case 'iso': {
      let text = '';
      for (let i = 0; i < bytes.length; ) {
        let end = i;
        while (end < bytes.length && (bytes[end] < 0x80 || bytes[end] >= 0xa0)) ++end;
        if (end > i) {
          const part = decodeSingle(label, bytes.subarray(i, end));
          if (part === null) return null;
          text += part;
        }
        if (end < bytes.length) text += String.fromCharCode(bytes[end++]);
        i = end;
      }
      return text;
    }
    case 'single':
      return decodeSingle(label, bytes);
    case 'utf32':
      return utf32(bytes, label === 'be');
    case 'decoder':
      return decodeStrict(label, bytes);
    default:  // binary data
      return null;
  }
}

// Text without a designator: UTF-8 where valid, else ISO 8859-1.
function defaultText(bytes) {
  const text = decodeStrict('utf-8', bytes);
  return text !== null ? text : latin1(bytes);
}

/**
 * The payload's text under its ECI designators ({value, payloadOffset}
 * each, in order), or null.
 * @param {Uint8Array} payload
 * @param {{value: number, payloadOffset: number}[]} eci
 * @returns {string | null}
 */
export function payloadText(payload, eci) {
  const first = eci.length === 0 ? payload.length : eci[0].payloadOffset;
  if (first > payload.length) return null;
  let text = defaultText(payload.subarray(0, first));
  for (let k = 0; k < eci.length; ++k) {
    const start = eci[k].payloadOffset;
    const end = k + 1 < eci.length ? eci[k + 1].payloadOffset : payload.length;
    if (end < start || end > payload.length) return null;
    // A designator over no bytes (another follows at once) says nothing.
    if (start === end) continue;
    const part = setText(eci[k].value, payload.subarray(start, end));
    if (part === null) return null;
    text += part;
  }
  return text;
}
