// Frames as the page's surface gives them (7296 numbers, 1 = dark, row by row) and as the golden
// PBM files hold them, with a text picture of a frame for failure messages.
import { readFileSync } from 'node:fs';

export const WIDTH = 114;
export const HEIGHT = 64;

export function frameOfBytes(bytes) {
  const out = new Array(WIDTH * HEIGHT);
  for (let y = 0; y < HEIGHT; ++y)
    for (let x = 0; x < WIDTH; ++x) out[y * WIDTH + x] = (bytes[(y >> 3) * WIDTH + x] >> (y & 7)) & 1;
  return out;
}

// Plain (P1) PBM only: the golden frames are kept so.
export function readPbm(path) {
  const text = readFileSync(path, 'latin1').replace(/#[^\n]*/g, ' ');
  const fields = text.trim().split(/\s+/);
  if (fields[0] !== 'P1') throw new Error(`${path}: not a plain PBM`);
  const [w, h] = [Number(fields[1]), Number(fields[2])];
  if (w !== WIDTH || h !== HEIGHT) throw new Error(`${path}: ${w} x ${h}, not ${WIDTH} x ${HEIGHT}`);
  const bits = fields.slice(3).join('');
  if (bits.length !== WIDTH * HEIGHT) throw new Error(`${path}: ${bits.length} pixels`);
  return Array.from(bits, (c) => (c === '1' ? 1 : 0));
}

export function framePbm(frame) {
  const rows = [];
  for (let y = 0; y < HEIGHT; ++y) rows.push(frame.slice(y * WIDTH, (y + 1) * WIDTH).join(''));
  return `P1\n${WIDTH} ${HEIGHT}\n${rows.join('\n')}\n`;
}

export function frameText(frame) {
  const rows = [];
  for (let y = 0; y < HEIGHT; ++y) {
    rows.push(frame.slice(y * WIDTH, (y + 1) * WIDTH).map((p) => (p ? '#' : '.')).join(''));
  }
  return rows.join('\n');
}

export function differing(a, b) {
  let n = 0;
  for (let i = 0; i < WIDTH * HEIGHT; ++i) if (a[i] !== b[i]) ++n;
  return n;
}

// Throws with both frames drawn when they differ.
export function expectFrame(actual, expected, what) {
  const n = differing(actual, expected);
  if (n === 0) return;
  throw new Error(`${what}: ${n} pixels differ\nexpected:\n${frameText(expected)}\ngot:\n${frameText(actual)}`);
}
