// The page around the instrument: it draws what the module tells it (LCD, lamp, lines, state,
// captions, checks) and turns clicks, keys, the slider, the switches, files and links into the
// module's inputs. The module runs the instrument; nothing here computes what the instrument does.
import * as bridge from './bridge.js';
import { createLcd } from './lcd.js';
import { pngOf } from './png.js';
import { createPane } from './pane.js';
import { download, readPicked, oversized, isPicture, showStatus } from './files.js';
import { wireControls, showSensor } from './controls.js';
import { result, failed, clearResults, saveResult, showOutcome } from './results.js';
import * as lessons from './lessons.js';
import * as flightgear from './flightgear.js';

const $ = (id) => document.getElementById(id);
const canvas = $('lcd');
const lcd = createLcd(canvas);
const view = { state: 0, rate: 1, paused: false, recording: false, lesson: false, scenario: '', note: '', flightgear: '' };
let readyAt = 0;
let pngCount = 0;
let ended = false;
// What waits for the next animation frame: the LCD to paint, its words.
let frameDue = false;
let wordsDue = false;
let shownWords = '';
const said = { words: '', flight: false, alarm: false };

// Everything the module tells between two frames of the screen is shown once, in the next.
let scheduled = false;
function schedule() {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(() => {
    scheduled = false;
    pane.follow();
    if (frameDue) lcd.paint();
    frameDue = false;
    if (wordsDue) describe();
    wordsDue = false;
    if (pane.flushDue()) pane.flush();
  });
}
const pane = createPane($('comm'), schedule);

// The LCD's words become its text alternative. A screen reader hears them as they change,
// except the airspeed on the flight screen, which changes with every sample: that screen is
// spoken when it comes back and when its alarm starts, and read whenever the LCD is visited.
function describe() {
  if (!bridge.loaded()) return;
  const words = bridge.text('lcd_words');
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
  } else if (!speak && said.words) {
    // Words no longer on the LCD are not left where a reader may find them later.
    said.words = '';
    $('lcd-said').textContent = '';
  }
}

// The lamp's name: lit or dark while it stands still, flashing while it changes every flash's
// half (0.6 s of simulated time), named once rather than at every change; lit or dark again once
// it has stood still for two halves.
let lampSteady = null;
const lampChanges = [-1e9, -1e9];
function nameLamp(lit, atMs) {
  const lamp = $('lamp');
  lampChanges.shift();
  lampChanges.push(atMs);
  const flashing = atMs - lampChanges[0] <= 700;
  clearTimeout(lampSteady);
  lampSteady = setTimeout(() => lamp.setAttribute('aria-label', `Alarm lamp: ${lamp.dataset.lit === '1' ? 'lit' : 'dark'}`),
    1300 / (view.paused ? 1 : view.rate || 1));
  lamp.setAttribute('aria-label', flashing ? 'Alarm lamp: flashing' : `Alarm lamp: ${lit ? 'lit' : 'dark'}`);
}

function showCaption(text) {
  // A lesson's step can be tried again while its caption stands, and a reload goes on from it.
  $('try-again').hidden = !text || !lessons.current();
  if (text) setTimeout(() => lessons.keepProgress(text), 0);
  const caption = $('caption');
  if (caption.classList.contains('hint') || caption.textContent !== text) {
    caption.classList.remove('hint');
    caption.textContent = text;
  }
}

// A hint for a stuck student stands in the caption's place, marked as one in words as well as in
// looks, until the caption comes back.
function showHint(text) {
  const caption = $('caption');
  const mark = document.createElement('strong');
  mark.textContent = 'Hint: ';
  caption.replaceChildren(mark, text);
  caption.classList.add('hint');
}

const savePng = () => pngOf(lcd.frame).then((blob) => download(`kv20-lcd-${++pngCount}.png`, blob));

// What the module tells the page.
const page = {
  frame(bytes) {
    lcd.frame.set(bytes);
    frameDue = true;
    wordsDue = true;
    schedule();
  },
  lamp(lit, atMs = 0) {
    const lamp = $('lamp');
    lamp.dataset.lit = lit ? '1' : '0';
    nameLamp(lit, atMs);
  },
  line: (text) => pane.add(text),
  state(s) {
    view.state = s;
    showStatus(view);
    wordsDue = true;
    schedule();
  },
  // A scenario's inputs move the controls that stand for them; the slider follows every reading
  // the instrument is given, a ramp's on its way too.
  input(verb, value, scripted) {
    if (!scripted) return;
    const v = bridge.codes.verb;
    if (verb === v.sensor) showSensor(value);
    else if (verb === v.calibrate) $('calibrate').checked = value === 1;
    else if (verb === v.keyfast) $('keyfast').checked = value === 1;
  },
  clock(rate, paused, recording, lesson) {
    view.rate = rate;
    view.paused = paused === 1;
    view.recording = recording === 1;
    view.lesson = lesson === 1;
    showStatus(view);
  },
  check: failed,
  caption: showCaption,
  hint: showHint,
  done(passed, failedCount, outcome) {
    ended = true;
    result(`scenario: ${passed} passed, ${failedCount} failed`, failedCount ? 'failed' : 'passed');
    // A demonstration taken over was not a test of anyone.
    if (!takenOver) showOutcome(outcome, failedCount === 0);
    lessons.forgetProgress();
    $('take-over').hidden = true;
    view.scenario = '';
    delete document.body.dataset.lesson;
    showStatus(view);
  },
  // A file the run wrote whole: a recording, or the picture it ends with.
  download(name, text) {
    download(name, new Blob([text], { type: 'text/plain' }));
  },
  // The line takes its place now, in the run's order (before the summary that may follow at
  // once); its link works when the PNG is made.
  screenshot(name, bytes) {
    const copy = new Uint8Array(bytes);
    const line = result('screenshot ');
    const a = document.createElement('a');
    a.download = name.split('/').pop();
    a.textContent = a.download;
    line.append(a);
    pngOf(copy).then((blob) => {
      a.href = URL.createObjectURL(blob);
    });
  },
  // A run starts: the instrument off, the clock at zero, the pane empty, no caption.
  run(scenario) {
    pane.clear();
    lcd.frame.fill(0);
    lcd.paint();
    wordsDue = true;
    schedule();
    lampChanges.fill(-1e9);
    page.lamp(1);
    showCaption('');
    ended = false;
    takenOver = false;
    $('take-over').hidden = true;
    view.state = 0;
    view.recording = false;
    view.lesson = false;
    const lesson = lessons.current();
    view.scenario = scenario && lesson ? 'Playing ' + lesson.file : '';
    if (view.scenario) document.body.dataset.lesson = '';
    else delete document.body.dataset.lesson;
    showSensor(0);
    $('calibrate').checked = false;
    $('keyfast').checked = false;
    showStatus(view);
    if (!readyAt) {
      readyAt = performance.now();
      firstRun();
    }
  },
};

async function openFiles(files) {
  if (!bridge.ready() || !files.length) return;
  // The same file picked again after a refusal is a change the picker reports.
  $('scenario').value = '';
  const scenario = files.find((f) => !isPicture(f.name));
  if (!scenario) {
    clearResults();
    result('Pick a .scenario file (with the pictures it names).', 'failed');
    return;
  }
  // A file too big is refused before a byte of it is read: reading it whole would take the
  // tab's memory first.
  const big = oversized(files);
  if (big.length) {
    clearResults();
    for (const line of big) result(line, 'failed');
    return;
  }
  let picked;
  try {
    picked = await readPicked(files);
  } catch (err) {
    clearResults();
    result(`${scenario.name}: a picture cannot be read: ${err.message}`, 'failed');
    return;
  }
  lessons.play(scenario.name, scenario.name, picked);
}

// An input before the module has loaded reaches nothing: the status line says so.
bridge.onEarly(() => {
  view.note = 'Still loading: that input was not given';
  showStatus(view);
});

// The module has loaded and its first run has started: the lesson the address names plays. (The
// module starts its first run before its loader answers.)
let firstRun;
const firstRunStarted = new Promise((resolve) => { firstRun = resolve; });
const flightgearAsked = flightgear.wire(() => {
  view.flightgear = flightgear.statusText();
  showStatus(view);
});

function started() {
  document.body.dataset.state = 'ready';
  view.note = '';
  showStatus(view);
  lessons.openFromAddress();
  window.addEventListener('hashchange', () => lessons.openFromAddress());
  // ?flightgear=HOST:PORT, or ?flightgear alone for the server that served the page; it switches
  // the instrument on too (as --on does natively), so a tablet needs only the address.
  if (flightgearAsked !== null) {
    flightgear.connect(flightgearAsked);
    if (!lessons.current()) bridge.give('on');
  }
}

// "Try again" (or Ctrl+Z): the instrument back as it was when the caption on view began, the
// lesson on from there. What the lesson said before is said again as it replays.
function tryAgain() {
  const l = lessons.current();
  if (!l || l.demonstration || !bridge.ready()) return;
  clearResults();
  bridge.call('try_again');
}
$('try-again').addEventListener('click', tryAgain);
document.addEventListener('keydown', (e) => {
  if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 'z' || e.key === 'Z') &&
      !(e.target instanceof Element && e.target.closest('input, textarea'))) {
    e.preventDefault();
    tryAgain();
  }
});

// A demonstration is watched, not taken: an input while one plays pauses it and offers to take
// the instrument over as it is, rather than reaching the instrument and failing its checks.
let takenOver = false;
bridge.beforeInput(() => {
  const l = lessons.current();
  if (!l || !l.demonstration || ended || takenOver) return true;
  if (!view.paused) bridge.call('toggle_pause');
  const offer = $('take-over');
  offer.hidden = false;
  $('take-over-button').focus();
  return false;
});
$('watch-on').addEventListener('click', () => {
  $('take-over').hidden = true;
  if (view.paused) bridge.call('toggle_pause');
});
$('take-over-button').addEventListener('click', () => {
  takenOver = true;
  $('take-over').hidden = true;
  bridge.call('take_over');
  if (view.paused) bridge.call('toggle_pause');
  $('lcd').focus();
});

// The surface the tests and other programs read.
window.kv20 = {
  frame: lcd.pixels,
  lines: () => pane.lines.slice(),
  describe: () => canvas.getAttribute('aria-label'),
  readyMs: () => readyAt,
  // A figure for the tests: one pass of the main flight screen, in microseconds.
  passMicroseconds: (n) => bridge.call('pass_us', n),
  // The reading "airspeed V kt" chooses, for the tests.
  readingForKnots: (kt) => bridge.call('sensor_for', kt, bridge.codes.unit.kt),
};

wireControls({
  view,
  pane,
  savePng,
  openFiles,
  share: lessons.share,
  saveResult: () => { const l = lessons.current(); if (l) saveResult(l, ended); },
});
window.addEventListener('resize', lcd.fit);
lcd.fit();
showStatus(view);
lessons.listLessons();
Promise.all([bridge.load(page), firstRunStarted]).then(() => {
  showSensor(Number($('sensor').value));
  wordsDue = true;
  schedule();
  started();
});
if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
