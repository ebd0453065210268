// The LCD: its 912 bytes (page after page, a bit a pixel, the lowest bit on top) painted on the
// canvas in the window's colours, a whole number of device pixels per LCD pixel.
export const WIDTH = 114;
export const HEIGHT = 64;
export const FRAME_BYTES = 912;
export const SET_RGB = [0x00, 0x00, 0x00];
export const CLEAR_RGB = [0xd4, 0xd0, 0xc8];

export const dark = (bytes, x, y) => (bytes[(y >> 3) * WIDTH + x] >> (y & 7)) & 1;

export function createLcd(canvas) {
  const frame = new Uint8Array(FRAME_BYTES);
  const lcd = canvas.getContext('2d');
  const small = document.createElement('canvas');
  small.width = WIDTH;
  small.height = HEIGHT;
  const smallCtx = small.getContext('2d');
  const image = smallCtx.createImageData(WIDTH, HEIGHT);

  function paint() {
    for (let y = 0; y < HEIGHT; ++y) {
      for (let x = 0; x < WIDTH; ++x) {
        const rgb = dark(frame, x, y) ? SET_RGB : CLEAR_RGB;
        const i = (y * WIDTH + x) * 4;
        image.data[i] = rgb[0];
        image.data[i + 1] = rgb[1];
        image.data[i + 2] = rgb[2];
        image.data[i + 3] = 255;
      }
    }
    smallCtx.putImageData(image, 0, 0);
    lcd.imageSmoothingEnabled = false;
    lcd.drawImage(small, 0, 0, canvas.width, canvas.height);
  }

  // The faceplate grows to 1.5 or 2 times its picture when the page is wide enough; the LCD's
  // canvas holds a whole number of device pixels per LCD pixel, so it stays crisp.
  function fit() {
    const room = document.documentElement.clientWidth;
    const k = room >= 1200 ? 2 : room >= 900 ? 1.5 : 1;
    document.documentElement.style.setProperty('--k', String(k));
    const scale = Math.max(1, Math.round(2 * k * (window.devicePixelRatio || 1)));
    if (canvas.width !== WIDTH * scale) {
      canvas.width = WIDTH * scale;
      canvas.height = HEIGHT * scale;
    }
    paint();
  }

  // Every pixel, dark or not, row after row: what the tests compare with the golden frames.
  const pixels = () => {
    const out = new Array(WIDTH * HEIGHT);
    for (let y = 0; y < HEIGHT; ++y) for (let x = 0; x < WIDTH; ++x) out[y * WIDTH + x] = dark(frame, x, y);
    return out;
  };

  return { frame, paint, fit, pixels };
}
