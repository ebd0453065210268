// Files in and out: what the user picks or drops, downloads, and the status line.
import { pbmOfPng } from './pbm.js';

const $ = (id) => document.getElementById(id);
const STATES = ['Off', 'Starting', 'On'];

export function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// The most the page reads of a picked scenario and of a picture, the program's bounds. The page
// holds a file whole in memory, so its size is checked before a byte of it is read.
export const SCENARIO_MAX_BYTES = 8 << 20;
export const PICTURE_MAX_BYTES = 1 << 20;
export const isPicture = (name) => /\.(pbm|png)$/i.test(name);

// The words for a file, picked or linked, over its bound, as the program says them.
export const tooBig = (max, what) => `is larger than ${max >> 20} MiB, the most the page reads from ${what}`;

// What is wrong with the size of each picked or dropped file, by its File.size alone: a line
// each, empty when all of them can be read.
export function oversized(files) {
  return files.flatMap((f) => {
    const [max, what] = isPicture(f.name) ? [PICTURE_MAX_BYTES, 'a picture'] : [SCENARIO_MAX_BYTES, 'a scenario'];
    return f.size > max ? [`${f.name}: ${tooBig(max, what)}`] : [];
  });
}

// The picked or dropped files as the module takes them: a scenario as the bytes it holds (so the
// module reads it by the same rules as the program: a NUL, bytes that are not UTF-8), a PNG
// screenshot turned into the PBM it stands for. Throws what cannot be read.
export async function readPicked(files) {
  const out = [];
  for (const f of files) {
    const bytes = /\.png$/i.test(f.name)
      ? new TextEncoder().encode(await pbmOfPng(f))
      : new Uint8Array(await f.arrayBuffer());
    out.push({ name: f.name, bytes });
  }
  return out;
}

export function showStatus(view) {
  const parts = [STATES[view.state], view.paused ? 'Paused' : 'x' + view.rate];
  if (view.recording) parts.push('Recording');
  if (view.lesson) parts.push('Recording a lesson');
  if (view.scenario) parts.push(view.scenario);
  if (view.flightgear) parts.push(view.flightgear);
  if (view.note) parts.push(view.note);
  $('status').textContent = parts.join(' \u00b7 ');
  $('pause').setAttribute('aria-pressed', String(view.paused));
  $('pause').textContent = view.paused ? 'Resume' : 'Pause';
  for (const b of document.querySelectorAll('[data-rate]')) {
    b.setAttribute('aria-pressed', String(Number(b.dataset.rate) === view.rate));
  }
  const record = $('record');
  record.setAttribute('aria-pressed', String(view.recording));
  record.textContent = view.recording ? 'Stop recording' : 'Record';
  const lesson = $('record-lesson');
  lesson.setAttribute('aria-pressed', String(view.lesson));
  lesson.textContent = view.lesson ? 'Stop lesson' : 'Record lesson';
  $('lesson-caption').hidden = !view.lesson;
}
