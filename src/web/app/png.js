// The LCD as a PNG: twice its size in the window's colours, as the program's screenshots are.
import { WIDTH, HEIGHT, dark } from './lcd.js';

export function pngOf(bytes) {
  const c = document.createElement('canvas');
  c.width = WIDTH * 2;
  c.height = HEIGHT * 2;
  const g = c.getContext('2d');
  g.fillStyle = '#d4d0c8';
  g.fillRect(0, 0, c.width, c.height);
  g.fillStyle = '#000000';
  for (let y = 0; y < HEIGHT; ++y)
    for (let x = 0; x < WIDTH; ++x) if (dark(bytes, x, y)) g.fillRect(2 * x, 2 * y, 2, 2);
  return new Promise((resolve) => c.toBlob(resolve, 'image/png'));
}
