// Lessons: the library shipped with the page (?lesson=NAME), a lesson carried whole in a link
// (#lesson=DATA), and files the user picks. Every way ends in play(), which hands the files to
// the module and starts a run with the lesson, or says what is wrong with it.
import * as bridge from './bridge.js';
import { result, clearResults } from './results.js';
import { SCENARIO_MAX_BYTES, tooBig } from './files.js';

const $ = (id) => document.getElementById(id);
// What a lesson from a link is called in messages and in the student's result.
const LINKED = 'linked-lesson.scenario';
// How much of a link's packed lesson the unpacking is fed at a time. DEFLATE unpacks a byte to at
// most about 1,032, so a piece comes to 1 MiB at most, however the link was made.
const PIECE_BYTES = 1024;

// The lesson loaded now: its file's name, its title, its text's bytes, whether it has pictures.
let lesson = null;
export const current = () => lesson;

export function play(file, title, files) {
  clearResults();
  for (const f of files) {
    bridge.withString(f.name, (name) => bridge.withBytes(f.bytes, (at) => bridge.call('pick', name, at, f.bytes.length)));
  }
  const error = bridge.withString(file, (name) => bridge.text('play', name));
  if (error === undefined) return false;
  if (error) {
    result(error, 'failed');
    return false;
  }
  const text = files.find((f) => f.name === file);
  lesson = { file, title, bytes: text ? text.bytes : new Uint8Array(), pictures: bridge.call('pictures') > 0, demonstration: false };
  // The tab names what plays.
  document.title = `${title} · KV-20`;
  offerToGoOn();
  $('share-link').value = '';
  $('share-note').textContent = '';
  $('save-result').hidden = false;
  return true;
}

// --- A lesson's progress, kept in the browser's session across a reload. ---

// The lesson's file and text name its progress: another lesson, or this one changed, starts anew.
function progressKey(l) {
  let h = 0x811c9dc5;
  for (const b of l.bytes) h = Math.imul(h ^ b, 0x01000193) >>> 0;
  return `kv20-progress ${l.file} ${h.toString(16)}`;
}

const storage = () => {
  try {
    return window.sessionStorage;
  } catch {
    return null;  // storage refused (a privacy setting): nothing is kept
  }
};

// Where the student is (the caption on view and the inputs before it), saved at each caption.
export function keepProgress(caption) {
  // While the place kept is offered, this run from the start does not overwrite it.
  if (!lesson || lesson.demonstration || !caption || !$('resume').hidden) return;
  const progress = bridge.text('progress');
  if (!progress) return;
  try {
    storage()?.setItem(progressKey(lesson), JSON.stringify({ caption, progress }));
  } catch {}
}

export function forgetProgress() {
  if (lesson) storage()?.removeItem(progressKey(lesson));
}

function offerToGoOn() {
  $('resume').hidden = true;
  if (lesson.demonstration) return;
  let kept = null;
  try {
    kept = JSON.parse(storage()?.getItem(progressKey(lesson)) ?? 'null');
  } catch {}
  if (!kept || typeof kept.caption !== 'string' || typeof kept.progress !== 'string') return;
  // Nothing done yet: going on is starting over.
  if (kept.progress.trim().split('\n').length < 2) return;
  $('resume-said').textContent = `You were at "${kept.caption}" in this lesson.`;
  $('resume').hidden = false;
  $('resume-go').onclick = () => {
    $('resume').hidden = true;
    clearResults();
    const error = bridge.withString(kept.progress, (at) => bridge.text('resume', at));
    if (error) {
      result(`${lesson.file}: ${error}; it starts over`, 'failed');
      forgetProgress();
    }
  };
  $('resume-over').onclick = () => {
    $('resume').hidden = true;
    forgetProgress();
  };
}

// --- The library. ---

let index = null;
async function library() {
  if (!index) {
    const answer = await fetch('lessons/index.json');
    if (!answer.ok) throw new Error(`lessons/index.json: ${answer.status} ${answer.statusText}`);
    index = await answer.json();
  }
  return index;
}

// Lessons (with captions: the student does it) and demonstrations (watched) apart, each with its
// title and a line of what it teaches.
export async function listLessons() {
  const named = new URLSearchParams(location.search).get('lesson');
  try {
    for (const entry of await library()) {
      const item = document.createElement('li');
      const a = document.createElement('a');
      a.href = '?lesson=' + encodeURIComponent(entry.name);
      a.textContent = entry.title;
      if (entry.name === named) a.setAttribute('aria-current', 'page');
      const teaches = document.createElement('span');
      teaches.textContent = entry.teaches || '';
      item.append(a, teaches);
      $(entry.kind === 'demonstration' ? 'demonstrations' : 'lessons').append(item);
    }
  } catch (err) {
    $('lessons').textContent = `The lessons cannot be listed: ${err.message}`;
  }
}

export async function openNamed(name) {
  let entry;
  try {
    entry = (await library()).find((e) => e.name === name);
  } catch (err) {
    result(`The lesson "${name}" cannot be fetched: ${err.message}`, 'failed');
    return;
  }
  if (!entry) {
    result(`There is no lesson named "${name}": pick one of the lessons listed.`, 'failed');
    return;
  }
  try {
    const files = await Promise.all(entry.files.map(async (f) => {
      const answer = await fetch('lessons/' + f);
      if (!answer.ok) throw new Error(`${f}: ${answer.status} ${answer.statusText}`);
      return { name: f, bytes: new Uint8Array(await answer.arrayBuffer()) };
    }));
    if (play(entry.files[0], entry.title, files) && lesson) lesson.demonstration = entry.kind === 'demonstration';
  } catch (err) {
    result(`The lesson "${name}" cannot be fetched: ${err.message}`, 'failed');
  }
}

// --- A lesson in a link: base64url (RFC 4648 section 5, no padding) of raw DEFLATE. ---

const through = async (bytes, stream) =>
  new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());

// The bytes unpacked, or null when they come to more than SCENARIO_MAX_BYTES; throws on bytes
// that are not DEFLATE. The packed bytes go in a piece at a time and the output is counted as it
// comes, so a link of a megabyte that would unpack to a gigabyte stops within a megabyte of the
// bound (handed whole to the stream, it would unpack all of it before the count saw any).
async function inflate(bytes) {
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  let stopped = false;
  // Each write waits for its piece to be unpacked, which waits for the reading below. Once the
  // reading stops (too big, or not DEFLATE) the writes fail, as they should: nothing waits on them.
  const feeding = (async () => {
    for (let at = 0; at < bytes.length && !stopped; at += PIECE_BYTES) {
      await writer.write(bytes.subarray(at, at + PIECE_BYTES));
    }
    if (!stopped) await writer.close();
  })();
  feeding.catch(() => {});
  let parts = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > SCENARIO_MAX_BYTES) {
        stopped = true;
        parts = null;
        reader.cancel().catch(() => {});
        writer.abort().catch(() => {});
        return null;
      }
      parts.push(value);
    }
  } catch (err) {
    stopped = true;
    writer.abort().catch(() => {});
    throw err;
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function base64url(bytes) {
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes, or what is wrong with the text: { error }.
function unbase64url(data) {
  if (!data) return { error: 'the link carries no lesson: nothing follows #lesson=' };
  if (!/^[A-Za-z0-9_-]*$/.test(data)) {
    return { error: "the link's lesson is not base64url text (letters, digits, - and _)" };
  }
  // Four characters make three bytes and two or three make one or two; one alone makes none.
  if (data.length % 4 === 1) {
    return { error: "the link is cut short: its lesson's base64url text ends part way into a byte" };
  }
  const s = atob(data.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (data.length % 4)) % 4));
  return { bytes: Uint8Array.from(s, (c) => c.charCodeAt(0)) };
}

function refuse(text) {
  clearResults();
  result(`${LINKED}: ${text}`, 'failed');
}

export async function openLink(data) {
  const packed = unbase64url(data);
  if (packed.error) {
    refuse(packed.error);
    return;
  }
  let bytes;
  try {
    bytes = await inflate(packed.bytes);
  } catch {
    refuse("the link's lesson is not DEFLATE data: the link is cut short or changed");
    return;
  }
  if (!bytes) {
    refuse(`the link's lesson ${tooBig(SCENARIO_MAX_BYTES, 'a scenario')}`);
    return;
  }
  play(LINKED, 'lesson from a link', [{ name: LINKED, bytes }]);
}

export async function linkOf(bytes) {
  const data = base64url(await through(bytes, new CompressionStream('deflate-raw')));
  return `${location.origin}${location.pathname}#lesson=${data}`;
}

// "Share lesson": the link of the lesson loaded now, in #share-link and on the clipboard.
export async function share() {
  const note = $('share-note');
  $('share-link').value = '';
  if (!lesson) {
    note.textContent = 'Open a lesson first: the link carries the lesson loaded now.';
    return;
  }
  if (lesson.pictures) {
    note.textContent = `${lesson.file} compares the LCD with pictures, which a link cannot carry: ` +
      'send the file with its pictures instead.';
    return;
  }
  const link = await linkOf(lesson.bytes);
  $('share-link').value = link;
  note.textContent = `The link to ${lesson.file} (${link.length} characters).`;
  try {
    await navigator.clipboard.writeText(link);
    note.textContent += ' It is on the clipboard.';
  } catch {
    // The browser keeps the clipboard to itself here: the link stands in the field to copy.
  }
}

// The lesson the address names: #lesson=DATA, else ?lesson=NAME.
export function openFromAddress() {
  const hash = /^#lesson=(.*)$/s.exec(location.hash);
  if (hash) return openLink(hash[1]);
  const name = new URLSearchParams(location.search).get('lesson');
  if (name !== null) return openNamed(name);
  return undefined;
}
