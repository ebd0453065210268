// The lesson every host plays alike (tests/hosts/every-host.scenario), played by the module under
// node as the page plays it: the picked files handed over as bytes, recorded from the start. It
// must come to what the program's headless player comes to: the same failed check and counts,
// the same recording and end picture, and the screenshot of the same LCD.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, copyFileSync, existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { frameOfBytes, readPbm, differing } from './frames.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = process.env.KV20_SITE || path.join(root, 'build-web/site');
const program = process.env.KV20_NATIVE_PROGRAM || path.join(root, 'build/kv20');
const lesson = path.join(root, 'tests/hosts');
const files = ['every-host.scenario', 'main.pbm', 'menu.pbm'];
const require = createRequire(import.meta.url);

function playNatively() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'kv20-every-host-'));
  for (const f of files) copyFileSync(path.join(lesson, f), path.join(dir, f));
  if (!existsSync(program)) assert.fail(`the program ${program} is not built`);
  const run = spawnSync(program, ['--headless', '--run', 'every-host.scenario', '--record', 'kv20-recording.scenario'],
    { cwd: dir, encoding: 'utf8' });
  return {
    status: run.status,
    stdout: run.stdout,
    recording: readFileSync(path.join(dir, 'kv20-recording.scenario'), 'utf8'),
    endPicture: readFileSync(path.join(dir, 'kv20-recording-end.pbm'), 'utf8'),
  };
}

async function playInModule(name = 'every-host.scenario', record = true) {
  const seen = { checks: [], captions: [], hints: [], done: null, screenshots: [], downloads: {}, runs: 0 };
  const page = {
    frame() {}, lamp() {}, line() {}, state() {}, input() {}, clock() {},
    check: (text) => seen.checks.push(text),
    caption: (text) => seen.captions.push(text),
    hint: (text) => seen.hints.push(text),
    // The recording stops where the lesson ends, as the program's player stops there: the clock
    // rests on the time of the last step, so it ends at once. Paused, the module then sets no
    // timer, so node can end.
    done: (passed, failed) => {
      seen.done = { passed, failed };
      if (!record) return;
      mod._kv20_record(0);
      mod._kv20_toggle_pause();
    },
    download: (name, text) => { seen.downloads[name] = text; },
    screenshot: (name, bytes) => seen.screenshots.push({ name, frame: frameOfBytes(bytes) }),
    run: () => { seen.runs += 1; },
  };
  const createKv20 = require(path.join(site, 'kv20.js'));
  let mod = null;
  mod = await createKv20({ page, wasmBinary: readFileSync(path.join(site, 'kv20.wasm')) });
  const until = async (what, cond) => {
    const end = Date.now() + 20000;
    while (!cond()) {
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
      await new Promise((r) => setTimeout(r, 5));
    }
  };
  const withBytes = (bytes, call) => {
    const at = mod._malloc(bytes.length + 1);
    try {
      mod.HEAPU8.set(bytes, at);
      mod.HEAPU8[at + bytes.length] = 0;
      return call(at, bytes.length);
    } finally {
      mod._free(at);
    }
  };
  await until('the first run', () => seen.runs === 1);
  for (const f of [name, ...files.slice(1)]) {
    withBytes(new TextEncoder().encode(f), (name) =>
      withBytes(readFileSync(path.join(lesson, f)), (at, n) => mod._kv20_pick(name, at, n)));
  }
  const answer = withBytes(new TextEncoder().encode(name), (at) => mod.UTF8ToString(mod._kv20_play(at)));
  assert.equal(answer, '');
  await until('the lesson run', () => seen.runs === 2);
  if (!record) {
    await until('the end of the lesson', () => seen.done !== null);
    mod._kv20_toggle_pause();
    return seen;
  }
  mod._kv20_set_rate(200);
  mod._kv20_record(1);
  await until('the end of the lesson', () => seen.done !== null);
  await until('the recording', () => 'kv20-recording-end.pbm' in seen.downloads);
  return seen;
}

test('the page plays a lesson as the program does', async () => {
  const native = playNatively();
  assert.equal(native.status, 1, native.stdout);
  const page = await playInModule();
  assert.match(native.stdout, new RegExp(`scenario: ${page.done.passed} passed, ${page.done.failed} failed`));
  assert.deepEqual(page.done, { passed: 3, failed: 1 });
  assert.equal(page.checks.length, 1);
  // The captions as the lesson gives them, the one under the hint back once its wait is met, the
  // last one clearing it.
  const climb = 'Out of the menu, and watch the airspeed climb to 70.';
  assert.deepEqual(page.captions, ['Wait for the main screen, then push the knob twice.', climb, climb, '']);
  assert.deepEqual(page.hints, ['It climbs by itself for a few seconds.']);
  assert.match(native.stdout, /:14: hint shown at 9 while line 15 waited: It climbs by itself for a few seconds\.\n/);
  assert.ok(native.stdout.startsWith(page.checks[0] + '\n'), native.stdout + '\n' + page.checks[0]);
  assert.equal(page.downloads['kv20-recording.scenario'], native.recording);
  assert.equal(page.downloads['kv20-recording-end.pbm'], native.endPicture);
  assert.equal(page.screenshots.length, 1);
  assert.equal(page.screenshots[0].name, 'shot.png');
  assert.equal(differing(page.screenshots[0].frame, readPbm(path.join(lesson, 'menu.pbm'))), 0);
});

// A file with no step is played the moment it starts, as the program's player says at once.
test('the page ends a lesson with no step at once', async () => {
  for (const name of ['empty.scenario', 'comment-only.scenario']) {
    const page = await playInModule(name, false);
    assert.deepEqual(page.done, { passed: 0, failed: 0 }, name);
    assert.deepEqual(page.checks, [], name);
  }
});
