// The module under node: switched on, its splash and the main screen after it must be the native
// golden frames. The wasm bytes are handed to the loader, which would otherwise fetch them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { frameOfBytes, readPbm, expectFrame, differing } from './frames.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = process.env.KV20_SITE || path.join(root, 'build-web/site');
const golden = (name) => readPbm(path.join(root, 'tests/golden', name + '.pbm'));
const require = createRequire(import.meta.url);

async function startModule() {
  const frames = [];
  const lines = [];
  const state = { power: 0, runs: 0 };
  const page = {
    frame: (bytes) => frames.push(frameOfBytes(bytes)),
    lamp() {},
    line: (text) => lines.push(text),
    state: (s) => { state.power = s; },
    input() {},
    clock() {},
    check() {},
    done() {},
    download() {},
    screenshot() {},
    run: () => { state.runs += 1; },
  };
  const createKv20 = require(path.join(site, 'kv20.js'));
  const mod = await createKv20({ page, wasmBinary: readFileSync(path.join(site, 'kv20.wasm')) });
  return { mod, frames, lines, state };
}

const until = async (what, cond, ms = 10000) => {
  const end = Date.now() + ms;
  while (!cond()) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 5));
  }
};

test('the splash and the main screen equal the native golden frames', async () => {
  const { mod, frames, lines, state } = await startModule();
  await until('the first run', () => state.runs === 1);
  mod._kv20_set_rate(60);
  mod._kv20_give(0, 0); // ON
  await until('the instrument on', () => state.power === 2);
  await until('a settled main screen', () => differing(frames.at(-1), golden('main_rest')) === 0, 3000)
    .catch(() => expectFrame(frames.at(-1), golden('main_rest'), 'after the splash'));
  // The page hears only of frames that changed, so the golden splash frames must come in this
  // order among them, the first one first, and the main screen right after the splash.
  expectFrame(frames[0], golden('splash_01'), 'the first splash frame');
  let at = 0;
  for (const name of ['splash_15', 'splash_40', 'splash_80', 'main_rest']) {
    const want = golden(name);
    const found = frames.findIndex((f, i) => i > at && differing(f, want) === 0);
    if (found < 0) expectFrame(frames[Math.min(at + 1, frames.length - 1)], want, `${name} after frame ${at}`);
    at = found;
  }
  // One second of the clock at x60 is a few real milliseconds: the telemetry lines come.
  await until('a telemetry line', () => lines.length > 0);
  assert.equal(lines[0], 'FF 5 1 80 0 0 0');
  mod._kv20_give(1, 0); // OFF
  await until('the instrument off', () => state.power === 0);
  // Paused and off, the module sets no timer, so node can end.
  mod._kv20_toggle_pause();
});
