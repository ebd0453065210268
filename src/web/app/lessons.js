// Lessons: the library shipped with the page (?lesson=NAME), a lesson carried whole in a link
// (#lesson=DATA), and files the user picks. Every way ends in play(), which hands the files to
// the module and starts a run with the lesson, or says what is wrong with it.
import * as bridge from './bridge.js';
import { result, clearResults } from './results.js';

const $ = (id) => document.getElementById(id);
// What a lesson from a link is called in messages and in the student's result.
const LINKED = 'linked-lesson.scenario';
// The largest scenario file the program reads. A link of a few kilobytes can unpack to a thousand
// times its size, so the unpacking stops there rather than at the end of the page's memory.
const LESSON_MAX_BYTES = 8 << 20;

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
  lesson = { file, title, bytes: text ? text.bytes : new Uint8Array(), pictures: bridge.call('pictures') > 0 };
  $('share-link').value = '';
  $('share-note').textContent = '';
  $('save-result').hidden = false;
  return true;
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

export async function listLessons() {
  const list = $('lessons');
  const named = new URLSearchParams(location.search).get('lesson');
  try {
    for (const entry of await library()) {
      const item = document.createElement('li');
      const a = document.createElement('a');
      a.href = '?lesson=' + encodeURIComponent(entry.name);
      a.textContent = entry.title;
      if (entry.name === named) a.setAttribute('aria-current', 'page');
      item.append(a);
      list.append(item);
    }
  } catch (err) {
    list.textContent = `The lessons cannot be listed: ${err.message}`;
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
    play(entry.files[0], entry.title, files);
  } catch (err) {
    result(`The lesson "${name}" cannot be fetched: ${err.message}`, 'failed');
  }
}

// --- A lesson in a link: base64url (RFC 4648 section 5, no padding) of raw DEFLATE. ---

const through = async (bytes, stream) =>
  new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());

// The bytes unpacked, or null when they come to more than LESSON_MAX_BYTES; throws on bytes that
// are not DEFLATE.
async function inflate(bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > LESSON_MAX_BYTES) {
      reader.cancel().catch(() => {});
      return null;
    }
    parts.push(value);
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

// The bytes, or undefined for text that is not base64url.
function unbase64url(data) {
  if (!/^[A-Za-z0-9_-]*$/.test(data) || data.length % 4 === 1) return undefined;
  const s = atob(data.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (data.length % 4)) % 4));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

export async function openLink(data) {
  const packed = unbase64url(data);
  if (!packed || !packed.length) {
    clearResults();
    result(`${LINKED}: the link's lesson is not base64url text (letters, digits, - and _)`, 'failed');
    return;
  }
  let bytes;
  try {
    bytes = await inflate(packed);
  } catch {
    clearResults();
    result(`${LINKED}: the link's lesson is not DEFLATE data: the link is cut short or changed`, 'failed');
    return;
  }
  if (!bytes) {
    clearResults();
    result(`${LINKED}: the link's lesson is larger than ${LESSON_MAX_BYTES >> 20} MiB, the most read from a scenario`, 'failed');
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
