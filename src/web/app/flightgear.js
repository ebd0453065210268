// The airspeed of an aircraft flown in FlightGear, live: FlightGear started with --httpd=PORT
// answers a WebSocket at /PropertyListener and, once asked, sends a JSON message at each change of
// a property. Each value is taken as the native program's UDP link takes a datagram (the module's
// own rule): rounded to whole knots, the reading "airspeed V kt" chooses, a bad value counted and
// ignored, and only a new reading given to the instrument.
import * as bridge from './bridge.js';

const NODE = '/instrumentation/airspeed-indicator/indicated-speed-kt';
const LOST_AFTER_MS = 2000;
const FIRST_PAUSE_MS = 1000;
const LONGEST_PAUSE_MS = 30000;

const $ = (id) => document.getElementById(id);

let socket = null;
let address = '';
let pause = FIRST_PAUSE_MS;
let retry = null;
let lost = null;
let fresh = true;
let times = [];
const ignored = new Map();
let tell = () => {};

// What the status line says of the link: "" when there is none.
let status = '';
export const statusText = () => status;
// Tells the field and the status line only what changed: at tens of values a second the words
// mostly stay, and writing them again would lay the page out again each time.
let said = null;
function say(text) {
  const bad = [...ignored].map(([why, n]) => `${n} ${why}`).join(', ');
  const note = text ? `${text}${bad ? ` (ignored: ${bad})` : ''}` : '';
  if (text === status && note === said) return;
  status = text;
  said = note;
  $('fg-note').textContent = note;
  tell();
}

function ignore(why) {
  ignored.set(why, (ignored.get(why) || 0) + 1);
  say(status);
}

function value(message) {
  let data;
  try {
    data = JSON.parse(message);
  } catch {
    return ignore('not the expected message');
  }
  if (!data || typeof data !== 'object' || data.path !== NODE) return ignore('not the expected message');
  // FlightGear sends a double as a JSON number; its "nan" and "inf" come as text.
  const knots = typeof data.value === 'string' && /^[-+]?(nan|inf)/i.test(data.value)
    ? Number(data.value.replace(/^([-+]?)inf.*/i, '$1Infinity')) : data.value;
  if (typeof knots !== 'number') return ignore('not the expected message');
  // The module takes the value by the native links' rule and gives a new reading to the bench.
  const wrong = bridge.text('live_knots', knots, fresh ? 1 : 0);
  if (wrong === undefined) return;
  if (wrong) return ignore(wrong);
  fresh = false;
  const now = performance.now();
  times = times.filter((t) => now - t < 1000);
  times.push(now);
  clearTimeout(lost);
  lost = setTimeout(() => say('FlightGear: lost'), LOST_AFTER_MS);
  say(`FlightGear: ${times.length}/s`);
}

function open() {
  clearTimeout(retry);
  let ws;
  try {
    ws = new WebSocket(`ws://${address}/PropertyListener`);
  } catch (err) {
    say(`FlightGear: cannot connect to ${address}: ${err.message}`);
    return;
  }
  socket = ws;
  say('FlightGear: waiting');
  ws.addEventListener('open', () => {
    pause = FIRST_PAUSE_MS;
    ws.send(JSON.stringify({ command: 'addListener', node: NODE }));
  });
  ws.addEventListener('message', (e) => { if (typeof e.data === 'string') value(e.data); else ignore('not the expected message'); });
  ws.addEventListener('close', () => {
    if (socket !== ws) return;
    clearTimeout(lost);
    const s = Math.round(pause / 1000);
    say(`FlightGear: lost, connecting again in ${s} s`);
    retry = setTimeout(open, pause);
    pause = Math.min(pause * 2, LONGEST_PAUSE_MS);
  });
}

// HOST:PORT of FlightGear's web server; empty: the page's own (a page FlightGear serves).
export function connect(hostPort) {
  if (socket) {
    const old = socket;
    socket = null;
    old.close();
  }
  clearTimeout(retry);
  clearTimeout(lost);
  ignored.clear();
  fresh = true;
  pause = FIRST_PAUSE_MS;
  address = hostPort || location.host;
  if (!/^[A-Za-z0-9.\-]+:\d{1,5}$|^\[[0-9A-Fa-f:.]+\]:\d{1,5}$/.test(address)) {
    say(`FlightGear: "${address}" is not HOST:PORT`);
    return;
  }
  if (location.protocol === 'https:') {
    say('FlightGear: a page served over https cannot reach ws://; open the page over http');
    return;
  }
  open();
}

export function wire(onStatus) {
  tell = onStatus;
  $('flightgear').addEventListener('submit', (e) => {
    e.preventDefault();
    connect($('fg-address').value.trim());
  });
  const asked = new URLSearchParams(location.search).get('flightgear');
  if (asked !== null) {
    $('fg-address').value = asked || location.host;
    return asked;
  }
  return null;
}
