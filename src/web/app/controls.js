// The page's controls and keys, each turned into one input of the module.
import * as bridge from './bridge.js';

const $ = (id) => document.getElementById(id);
const UNIT_WORDS = { mph: 'mph', kmh: 'km/h', kt: 'knots' };
// Enter and Space belong to these when they have the focus; the arrows to fields and the pane.
const CONTROLS = 'button, a[href], input, select, textarea, summary';
const KEEP_ARROWS =
  'input:not([type=checkbox]):not([type=radio]):not([type=button]):not([type=submit]):not([type=file]), ' +
  'select, textarea, #comm';

const key = (name) => bridge.give('key', name);
const unitCode = () => bridge.codes.unit[$('unit').value];

// The slider speaks the airspeed it gives, in the unit picked for typing one, then its reading.
export function showSensor(reading) {
  $('sensor').value = String(reading);
  $('sensor-value').textContent = String(reading);
  if (!bridge.loaded()) return;
  const s = (unit) => bridge.call('settled_speed', reading, bridge.codes.unit[unit]);
  $('sensor-meaning').textContent = `shows ${s('mph')} mph, ${s('kt')} kt, ${s('kmh')} km/h`;
  const unit = $('unit').value;
  $('sensor').setAttribute('aria-valuetext', `${s(unit)} ${UNIT_WORDS[unit]}, reading ${reading}`);
}

// What is wrong with the airspeed typed, as the field's own checks find it: the browser refuses
// such an entry before the form is sent, so the note must say why, not what an entry before
// it came to.
function speedRefused() {
  const field = $('speed');
  const unit = $('unit').selectedOptions[0].textContent;
  const v = field.validity;
  $('speed-note').textContent =
    v.valueMissing ? `Type an airspeed in ${unit}: the field is empty.`
      : v.badInput ? `Type the airspeed as a number of ${unit}.`
        : v.rangeUnderflow || v.rangeOverflow ? `Type an airspeed from ${field.min} to ${field.max} ${unit}.`
          : v.stepMismatch ? `Type a whole number of ${unit}.`
            : field.validationMessage;
}

function setAirspeed(e) {
  e.preventDefault();
  if (!$('speed').checkValidity()) return;
  if (!bridge.ready()) return;
  const speed = Number($('speed').value);
  const unit = unitCode();
  const name = $('unit').selectedOptions[0].textContent;
  const reading = bridge.call('sensor_for', speed, unit);
  if (reading < 0) {
    $('speed-note').textContent =
      `The sensor's full scale shows at most ${bridge.call('settled_speed', 4096, unit)} ${name}.`;
    return;
  }
  const shown = bridge.call('settled_speed', reading, unit);
  $('speed-note').textContent = `Sensor reading ${reading}` +
    (shown !== speed ? `: the instrument cannot show ${speed} ${name} and shows ${shown} ${name}.` : '.');
  showSensor(reading);
  bridge.give('sensor', reading);
}

// F1 and F2 are the instrument's wherever the focus is. Enter pushes the knob unless a control
// has the focus (a button, a link, a field, a list, a file picker), which keeps Enter and Space
// for itself; Right and Left turn it unless a field, a list or the pane keeps its arrows.
function onKey(e, savePng) {
  const t = e.target instanceof Element ? e.target : document.body;
  if (e.altKey) return;
  if (e.ctrlKey || e.metaKey) {
    if (e.key === 'p' || e.key === 'P') {
      e.preventDefault();
      bridge.call('toggle_pause');
    } else if (e.key === 's' || e.key === 'S') {
      e.preventDefault();
      savePng();
    }
    return;
  }
  let k = '';
  if (e.key === 'F1') k = 'f1';
  else if (e.key === 'F2') k = 'f2';
  else if (e.key === 'Enter' && !t.closest(CONTROLS)) k = 'push';
  else if (e.key === 'ArrowRight' && !t.closest(KEEP_ARROWS)) k = 'cw';
  else if (e.key === 'ArrowLeft' && !t.closest(KEEP_ARROWS)) k = 'ccw';
  if (!k) return;
  e.preventDefault();
  key(k);
}

export function wireControls({ view, pane, savePng, openFiles, share, saveResult }) {
  // As in the window, a click leaves ON and OFF without the focus, so a later Space or Enter
  // cannot switch the instrument on again and lose its settings.
  const power = (verb) => (e) => {
    if (e.detail !== 0) e.currentTarget.blur();
    bridge.give(verb);
  };
  $('on').addEventListener('click', power('on'));
  $('off').addEventListener('click', power('off'));
  for (const k of ['f1', 'f2', 'push', 'cw', 'ccw']) $('key-' + k).addEventListener('click', () => key(k));
  // The wheel turned away from the user turns the knob clockwise.
  $('key-push').addEventListener('wheel', (e) => {
    e.preventDefault();
    if (e.deltaY !== 0) key(e.deltaY < 0 ? 'cw' : 'ccw');
  }, { passive: false });
  $('sensor').addEventListener('input', (e) => {
    const reading = Number(e.target.value);
    showSensor(reading);
    bridge.give('sensor', reading);
  });
  // By keyboard, steps a pilot thinks in: Shift with an arrow one mph, knot or km/h of the unit
  // picked, Page Up and Page Down ten; the plain arrows keep the single reading.
  $('sensor').addEventListener('keydown', (e) => {
    const up = e.key === 'ArrowUp' || e.key === 'ArrowRight' || e.key === 'PageUp';
    const down = e.key === 'ArrowDown' || e.key === 'ArrowLeft' || e.key === 'PageDown';
    const by = e.key.startsWith('Page') ? 10 : e.shiftKey ? 1 : 0;
    if (!by || !(up || down) || !bridge.ready()) return;
    e.preventDefault();
    const unit = unitCode();
    const speed = bridge.call('settled_speed', Number(e.target.value), unit) + (up ? by : -by);
    const found = speed <= 0 ? 0 : bridge.call('sensor_for', speed, unit);
    const reading = found < 0 ? 4096 : found;
    showSensor(reading);
    bridge.give('sensor', reading);
  });
  $('airspeed').addEventListener('submit', setAirspeed);
  $('speed').addEventListener('invalid', speedRefused);
  $('speed').addEventListener('input', () => { $('speed-note').textContent = ''; });
  $('unit').addEventListener('change', () => showSensor(Number($('sensor').value)));
  $('read-line').addEventListener('click', () => {
    $('line-said').textContent = pane.lines.length ? 'Latest line: ' + pane.lines.at(-1) : 'No line yet';
  });
  $('calibrate').addEventListener('change', (e) => bridge.give('calibrate', e.target.checked ? 1 : 0));
  $('keyfast').addEventListener('change', (e) => bridge.give('keyfast', e.target.checked ? 1 : 0));
  $('pause').addEventListener('click', () => bridge.call('toggle_pause'));
  for (const b of document.querySelectorAll('[data-rate]')) {
    b.addEventListener('click', () => bridge.call('set_rate', Number(b.dataset.rate)));
  }
  $('record').addEventListener('click', () => bridge.call('record', view.recording ? 0 : 1));
  // A lesson made by doing it: each caption given becomes a say step of that moment.
  $('record-lesson').addEventListener('click', () => bridge.call('lesson', view.lesson ? 0 : 1));
  // What a lesson file cannot hold is left out as it is typed or pasted, and the note says so:
  // control characters (C0, DEL, C1) and halves of characters; a tab is a blank.
  $('caption-text').addEventListener('input', (e) => {
    const field = e.target;
    const typed = field.value.replace(/\t/g, ' ');
    const kept = typed.replace(/[\u0000-\u001f\u007f-\u009f]|\p{Cs}/gu, '');
    const dropped = [...typed].length - [...kept].length;
    if (kept !== field.value) {
      const at = Math.max(0, (field.selectionStart ?? kept.length) - (field.value.length - kept.length));
      field.value = kept;
      field.setSelectionRange(at, at);
    }
    $('caption-note').textContent = dropped > 0
      ? `Left out ${dropped} control character${dropped === 1 ? '' : 's'}: a lesson's caption holds printable text only.`
      : '';
  });
  $('lesson-caption').addEventListener('submit', (e) => {
    e.preventDefault();
    const field = $('caption-text');
    bridge.withString(field.value, (at) => bridge.call('lesson_caption', at));
    field.value = '';
    $('caption-note').textContent = '';
    // Back to the instrument: the next Enter pushes the knob rather than clearing the caption.
    $('lcd').focus();
  });
  $('save-png').addEventListener('click', savePng);
  $('share').addEventListener('click', share);
  $('save-result').addEventListener('click', saveResult);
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
  document.addEventListener('keydown', (e) => onKey(e, savePng));
}
