'use strict';
// The page around the instrument: it draws what the module tells it (LCD, lamp, lines, state)
// and turns clicks, keys, the slider, the switches and files into the module's inputs. The
// module runs the instrument; nothing here computes what the instrument does.
(() => {
  const WIDTH = 114;
  const HEIGHT = 64;
  const FRAME_BYTES = 912;
  const SET_RGB = [0x00, 0x00, 0x00];
  const CLEAR_RGB = [0xd4, 0xd0, 0xc8];
  // The scenario verbs and key codes, as the module numbers them.
  const VERB = { on: 0, off: 1, key: 2, calibrate: 3, keyfast: 4, sensor: 5, airspeed: 6 };
  const KEY = { push: 1, cw: 2, ccw: 3, f1: 4, f2: 5 };
  const UNIT = { mph: 0, kmh: 1, kt: 2 };
  const UNIT_WORDS = { 0: 'mph', 1: 'km/h', 2: 'knots' };
  const STATES = ['Off', 'Starting', 'On'];
  // The communications pane shows the last lines only; window.kv20.lines() keeps them all.
  const PANE_LINES = 1000;
  const CHUNK_LINES = 50;
  // Lines reach the pane in one batch per frame of the page, and at most ten batches a second:
  // at x60 a frame of its own for every line would cost the browser a quarter of a core.
  const PANE_EVERY_MS = 100;
  // Enter and Space belong to these when they have the focus; the arrows to fields and the pane.
  const CONTROLS = 'button, a[href], input, select, textarea, summary';
  const KEEP_ARROWS =
    'input:not([type=checkbox]):not([type=radio]):not([type=button]):not([type=submit]):not([type=file]), ' +
    'select, textarea, #comm';

  const $ = (id) => document.getElementById(id);
  const canvas = $('lcd');
  const lcd = canvas.getContext('2d');
  const small = document.createElement('canvas');
  small.width = WIDTH;
  small.height = HEIGHT;
  const smallCtx = small.getContext('2d');
  const image = smallCtx.createImageData(WIDTH, HEIGHT);

  let mod = null;
  const frame = new Uint8Array(FRAME_BYTES);
  const lines = [];
  const view = { state: 0, rate: 1, paused: false, recording: false, scenario: '' };
  let scenarioName = '';
  let readyAt = 0;
  let pngCount = 0;
  // What waits for the next animation frame: the LCD to paint, its words, lines for the pane.
  let frameDue = false;
  let wordsDue = false;
  let paneLines = [];
  const paneChunks = [];
  let paneCount = 0;
  // Whether the pane is at its end (the user has not scrolled back), and is to be kept there.
  let paneFollows = true;
  let paneScrollDue = false;
  let paneDue = false;
  let paneTimer = 0;
  let paneShownAt = -PANE_EVERY_MS;
  let paneTouchedAt = -Infinity;
  let paneHeld = false;
  let shownWords = '';
  const said = { words: '', flight: false, alarm: false };

  const dark = (bytes, x, y) => (bytes[(y >> 3) * WIDTH + x] >> (y & 7)) & 1;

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

  // Everything the module tells between two frames of the screen is shown once, in the next.
  let scheduled = false;
  function schedule() {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => {
      scheduled = false;
      followLines();
      if (frameDue) paint();
      frameDue = false;
      if (wordsDue) describe();
      wordsDue = false;
      if (paneDue) flushLines();
    });
  }

  // The LCD's words become its text alternative. A screen reader hears them as they change,
  // except the airspeed on the flight screen, which changes with every sample: that screen is
  // spoken when it comes back and when its alarm starts, and read whenever the LCD is visited.
  function describe() {
    if (!mod || !mod._kv20_lcd_words) return;
    const words = mod.UTF8ToString(mod._kv20_lcd_words());
    if (words === shownWords) return;
    shownWords = words;
    canvas.setAttribute('aria-label', 'LCD: ' + words);
    const flight = words.startsWith('Airspeed ');
    const alarm = flight && words.endsWith(', alarm');
    const speak = !flight || !said.flight || (alarm && !said.alarm);
    said.flight = flight;
    said.alarm = alarm;
    if (speak && words !== said.words) {
      said.words = words;
      $('lcd-said').textContent = words;
    }
  }

  // The pane's lines sit in blocks of up to CHUNK_LINES, each one text: a new batch extends the
  // last block, so the browser lays out only that block rather than the whole pane, and the
  // oldest block goes once the pane holds more than PANE_LINES.
  function flushLines() {
    paneDue = false;
    paneShownAt = performance.now();
    if (!paneLines.length) return;
    const pane = $('comm');
    const touched = new Set();
    for (const text of paneLines.slice(-PANE_LINES)) {
      let chunk = paneChunks.at(-1);
      if (!chunk || chunk.lines.length >= CHUNK_LINES) {
        chunk = { lines: [], node: document.createElement('div') };
        paneChunks.push(chunk);
        pane.append(chunk.node);
      }
      chunk.lines.push(text);
      touched.add(chunk);
      ++paneCount;
    }
    paneLines = [];
    for (const chunk of touched) chunk.node.textContent = chunk.lines.join('\n') + '\n';
    while (paneCount > PANE_LINES) {
      paneCount -= paneChunks[0].lines.length;
      paneChunks.shift().node.remove();
    }
    // The next frame takes the pane to its new end.
    paneScrollDue = paneFollows;
    if (paneScrollDue) schedule();
  }

  function schedulePane() {
    if (paneTimer || paneDue) return;
    const wait = paneShownAt + PANE_EVERY_MS - performance.now();
    if (wait <= 0) {
      paneDue = true;
      schedule();
      return;
    }
    paneTimer = setTimeout(() => {
      paneTimer = 0;
      paneDue = true;
      schedule();
    }, wait);
  }

  // Done first in a frame, while the layout is still the last frame's, so that following the
  // lines costs the browser no layout of its own.
  function followLines() {
    if (!paneScrollDue) return;
    paneScrollDue = false;
    const pane = $('comm');
    pane.scrollTop = pane.scrollHeight;
  }

  function clearPane() {
    paneLines = [];
    paneChunks.length = 0;
    paneCount = 0;
    paneFollows = true;
    paneScrollDue = false;
    $('comm').textContent = '';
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

  function showStatus() {
    const parts = [STATES[view.state], view.paused ? 'Paused' : 'x' + view.rate];
    if (view.recording) parts.push('Recording');
    if (view.scenario) parts.push(view.scenario);
    $('status').textContent = parts.join(' \u00b7 ');
    $('pause').setAttribute('aria-pressed', String(view.paused));
    $('pause').textContent = view.paused ? 'Resume' : 'Pause';
    for (const b of document.querySelectorAll('[data-rate]')) {
      b.setAttribute('aria-pressed', String(Number(b.dataset.rate) === view.rate));
    }
    const record = $('record');
    record.setAttribute('aria-pressed', String(view.recording));
    record.textContent = view.recording ? 'Stop recording' : 'Record';
  }

  // The slider speaks the airspeed it gives, in the unit picked for typing one, then its reading.
  function showSensor(reading) {
    $('sensor-value').textContent = String(reading);
    if (!mod) return;
    const s = (unit) => mod._kv20_settled_speed(reading, unit);
    $('sensor-meaning').textContent =
      `shows ${s(UNIT.mph)} mph, ${s(UNIT.kt)} kt, ${s(UNIT.kmh)} km/h`;
    const unit = Number($('unit').value);
    $('sensor').setAttribute('aria-valuetext', `${s(unit)} ${UNIT_WORDS[unit]}, reading ${reading}`);
  }

  function result(text, kind) {
    const line = document.createElement('div');
    line.textContent = text;
    if (kind) line.className = kind;
    $('results').append(line);
    return line;
  }

  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // The LCD at twice its size in the window's colours.
  function pngOf(bytes) {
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

  // What the module tells the page.
  const page = {
    frame(bytes) {
      frame.set(bytes);
      frameDue = true;
      wordsDue = true;
      schedule();
    },
    lamp(lit) {
      const lamp = $('lamp');
      lamp.dataset.lit = lit ? '1' : '0';
      lamp.setAttribute('aria-label', lit ? 'Alarm lamp: lit' : 'Alarm lamp: dark');
    },
    line(text) {
      lines.push(text);
      paneLines.push(text);
      schedulePane();
    },
    state(s) {
      view.state = s;
      showStatus();
      wordsDue = true;
      schedule();
    },
    // A scenario's inputs move the controls that stand for them.
    input(verb, value, scripted) {
      if (!scripted) return;
      if (verb === VERB.sensor || verb === VERB.airspeed) {
        $('sensor').value = String(value);
        showSensor(value);
      } else if (verb === VERB.calibrate) {
        $('calibrate').checked = value === 1;
      } else if (verb === VERB.keyfast) {
        $('keyfast').checked = value === 1;
      }
    },
    clock(rate, paused, recording) {
      view.rate = rate;
      view.paused = paused === 1;
      view.recording = recording === 1;
      showStatus();
    },
    check(text) {
      result(text, 'failed');
    },
    done(passed, failed) {
      result(`scenario: ${passed} passed, ${failed} failed`, failed ? 'failed' : 'passed');
      view.scenario = '';
      showStatus();
    },
    // A file the run wrote whole: a recording, or the picture it ends with.
    download(name, text) {
      download(name, new Blob([text], { type: 'text/plain' }));
    },
    screenshot(name, bytes) {
      const copy = new Uint8Array(bytes);
      pngOf(copy).then((blob) => {
        const line = result('screenshot ');
        const a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = name.split('/').pop();
        a.textContent = a.download;
        line.append(a);
      });
    },
    // A run starts: the instrument off, the clock at zero, the pane empty.
    run(scenario) {
      lines.length = 0;
      clearPane();
      frame.fill(0);
      paint();
      wordsDue = true;
      schedule();
      page.lamp(1);
      view.state = 0;
      view.recording = false;
      view.scenario = scenario ? 'Playing ' + scenarioName : '';
      $('sensor').value = '0';
      showSensor(0);
      $('calibrate').checked = false;
      $('keyfast').checked = false;
      showStatus();
      if (!readyAt) readyAt = performance.now();
      document.body.dataset.state = 'ready';
    },
  };

  const give = (verb, value) => {
    if (mod && mod._kv20_give) mod._kv20_give(verb, value);
  };
  const key = (k) => give(VERB.key, k);

  // As in the window, a click leaves ON and OFF without the focus, so a later Space or Enter
  // cannot switch the instrument on again and lose its settings.
  const powerClick = (verb) => (e) => {
    if (e.detail !== 0) e.currentTarget.blur();
    give(verb, 0);
  };

  function wire() {
    $('on').addEventListener('click', powerClick(VERB.on));
    $('off').addEventListener('click', powerClick(VERB.off));
    $('key-f1').addEventListener('click', () => key(KEY.f1));
    $('key-f2').addEventListener('click', () => key(KEY.f2));
    $('key-push').addEventListener('click', () => key(KEY.push));
    $('key-cw').addEventListener('click', () => key(KEY.cw));
    $('key-ccw').addEventListener('click', () => key(KEY.ccw));
    // The wheel turned away from the user turns the knob clockwise.
    $('key-push').addEventListener('wheel', (e) => {
      e.preventDefault();
      if (e.deltaY !== 0) key(e.deltaY < 0 ? KEY.cw : KEY.ccw);
    }, { passive: false });
    $('sensor').addEventListener('input', (e) => {
      const reading = Number(e.target.value);
      showSensor(reading);
      give(VERB.sensor, reading);
    });
    $('airspeed').addEventListener('submit', (e) => {
      e.preventDefault();
      const speed = Math.trunc(Number($('speed').value));
      const unit = Number($('unit').value);
      const name = $('unit').selectedOptions[0].textContent;
      if (!Number.isFinite(speed) || speed < 0) {
        $('speed-note').textContent = 'Type a whole number of ' + name + '.';
        return;
      }
      const reading = mod._kv20_sensor_for(speed, unit);
      if (reading < 0) {
        $('speed-note').textContent =
          `The sensor's full scale shows at most ${mod._kv20_settled_speed(4096, unit)} ${name}.`;
        return;
      }
      const shown = mod._kv20_settled_speed(reading, unit);
      $('speed-note').textContent = `Sensor reading ${reading}` +
        (shown !== speed ? `: the instrument cannot show ${speed} ${name} and shows ${shown} ${name}.` : '.');
      $('sensor').value = String(reading);
      showSensor(reading);
      give(VERB.sensor, reading);
    });
    $('unit').addEventListener('change', () => showSensor(Number($('sensor').value)));
    $('read-line').addEventListener('click', () => {
      $('line-said').textContent = lines.length ? 'Latest line: ' + lines.at(-1) : 'No line yet';
    });
    // The user scrolling back stops the pane following the lines; back at the end, it follows.
    // Only a scroll of the user's own counts: the oldest lines going move the pane too.
    const pane = $('comm');
    for (const type of ['wheel', 'touchmove', 'keydown', 'pointerdown']) {
      pane.addEventListener(type, () => { paneTouchedAt = performance.now(); }, { passive: true });
    }
    pane.addEventListener('pointerdown', () => { paneHeld = true; });
    document.addEventListener('pointerup', () => { paneHeld = false; });
    pane.addEventListener('scroll', () => {
      if (pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 4) paneFollows = true;
      else if (paneHeld || performance.now() - paneTouchedAt < 1000) paneFollows = false;
    }, { passive: true });
    $('calibrate').addEventListener('change', (e) => give(VERB.calibrate, e.target.checked ? 1 : 0));
    $('keyfast').addEventListener('change', (e) => give(VERB.keyfast, e.target.checked ? 1 : 0));
    $('pause').addEventListener('click', () => mod._kv20_toggle_pause());
    for (const b of document.querySelectorAll('[data-rate]')) {
      b.addEventListener('click', () => mod._kv20_set_rate(Number(b.dataset.rate)));
    }
    $('record').addEventListener('click', () => mod._kv20_record(view.recording ? 0 : 1));
    $('save-png').addEventListener('click', savePng);
    $('scenario').addEventListener('change', (e) => openFiles(Array.from(e.target.files)));
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      $('drop').classList.add('over');
    });
    document.addEventListener('dragleave', () => $('drop').classList.remove('over'));
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      $('drop').classList.remove('over');
      openFiles(Array.from(e.dataTransfer.files));
    });
    document.addEventListener('keydown', onKey);
    window.addEventListener('resize', fit);
  }

  function savePng() {
    pngOf(frame).then((blob) => download(`kv20-lcd-${++pngCount}.png`, blob));
  }

  // F1 and F2 are the instrument's wherever the focus is. Enter pushes the knob unless a control
  // has the focus (a button, a link, a field, a list, a file picker), which keeps Enter and Space
  // for itself; Right and Left turn it unless a field, a list or the pane keeps its arrows.
  function onKey(e) {
    const t = e.target instanceof Element ? e.target : document.body;
    if (e.altKey) return;
    if (e.ctrlKey || e.metaKey) {
      if (e.key === 'p' || e.key === 'P') {
        e.preventDefault();
        mod._kv20_toggle_pause();
      } else if (e.key === 's' || e.key === 'S') {
        e.preventDefault();
        savePng();
      }
      return;
    }
    let k = 0;
    if (e.key === 'F1') k = KEY.f1;
    else if (e.key === 'F2') k = KEY.f2;
    else if (e.key === 'Enter' && !t.closest(CONTROLS)) k = KEY.push;
    else if (e.key === 'ArrowRight' && !t.closest(KEEP_ARROWS)) k = KEY.cw;
    else if (e.key === 'ArrowLeft' && !t.closest(KEEP_ARROWS)) k = KEY.ccw;
    if (!k) return;
    e.preventDefault();
    key(k);
  }

  // A PNG written by a screenshot, read back as the plain PBM the module reads: the browser
  // decodes it, and each 2 x 2 block must be of one of the LCD's two colours.
  async function pbmOfPng(file) {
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

  // Strings and bytes for the module, in its memory for the length of one call. (Emscripten's
  // ccall would answer with a promise while the run loop sleeps, which is nearly always.)
  function withBytes(bytes, call) {
    const at = mod._malloc(bytes.length + 1);
    try {
      mod.HEAPU8.set(bytes, at);
      mod.HEAPU8[at + bytes.length] = 0;
      return call(at);
    } finally {
      mod._free(at);
    }
  }
  const withString = (text, call) => withBytes(new TextEncoder().encode(text), call);

  async function openFiles(files) {
    if (!mod || !files.length) return;
    const scenario = files.find((f) => !/\.(pbm|png)$/i.test(f.name));
    $('results').textContent = '';
    if (!scenario) {
      result('Pick a .scenario file (with the pictures it names).', 'failed');
      return;
    }
    try {
      // The scenario goes over as the bytes it holds, so the module reads it by the same rules
      // as the program does (a NUL, bytes that are not UTF-8).
      for (const f of files) {
        const bytes = /\.png$/i.test(f.name)
          ? new TextEncoder().encode(await pbmOfPng(f))
          : new Uint8Array(await f.arrayBuffer());
        withString(f.name, (name) => withBytes(bytes, (at) => mod._kv20_pick(name, at, bytes.length)));
      }
    } catch (err) {
      result(`${scenario.name}: a picture cannot be read: ${err.message}`, 'failed');
      return;
    }
    scenarioName = scenario.name;
    const error = withString(scenario.name, (name) => mod.UTF8ToString(mod._kv20_play(name)));
    if (error) result(error, 'failed');
    $('scenario').value = '';
  }

  // The surface the tests and other programs read.
  window.kv20 = {
    frame() {
      const out = new Array(WIDTH * HEIGHT);
      for (let y = 0; y < HEIGHT; ++y) for (let x = 0; x < WIDTH; ++x) out[y * WIDTH + x] = dark(frame, x, y);
      return out;
    },
    lines: () => lines.slice(),
    describe: () => canvas.getAttribute('aria-label'),
    readyMs: () => readyAt,
    // A figure for the tests: one pass of the main flight screen, in microseconds.
    passMicroseconds: (n) => mod._kv20_pass_us(n),
  };

  // The module's loader came first (both scripts are deferred, so they run in order).
  wire();
  fit();
  showStatus();
  createKv20({ page }).then((m) => {
    mod = m;
    showSensor(Number($('sensor').value));
    wordsDue = true;
    schedule();
  });
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
