// A PNG written by a screenshot, read back as the plain PBM the module reads: the browser
// decodes it, and each 2 x 2 block must be of one of the LCD's two colours.
import { WIDTH, HEIGHT, SET_RGB, CLEAR_RGB } from './lcd.js';

export async function pbmOfPng(file) {
  const bitmap = await createImageBitmap(file);
  if (bitmap.width !== WIDTH * 2 || bitmap.height !== HEIGHT * 2) {
    throw new Error(`the PNG is ${bitmap.width} x ${bitmap.height} pixels, not the 228 x 128 of a screenshot`);
  }
  const c = document.createElement('canvas');
  c.width = bitmap.width;
  c.height = bitmap.height;
  const g = c.getContext('2d');
  g.drawImage(bitmap, 0, 0);
  const px = g.getImageData(0, 0, c.width, c.height).data;
  const rows = [];
  for (let y = 0; y < HEIGHT; ++y) {
    let row = '';
    for (let x = 0; x < WIDTH; ++x) {
      const i = (2 * y * c.width + 2 * x) * 4;
      const rgb = [px[i], px[i + 1], px[i + 2]];
      const set = rgb.every((v, n) => v === SET_RGB[n]);
      if (!set && !rgb.every((v, n) => v === CLEAR_RGB[n])) {
        throw new Error(`pixel (${2 * x},${2 * y}) is neither of the LCD's two colours`);
      }
      row += set ? '1' : '0';
    }
    rows.push(row);
  }
  return `P1\n${WIDTH} ${HEIGHT}\n${rows.join('\n')}\n`;
}
