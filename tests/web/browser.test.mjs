// The page in headless Chromium, served by python3's http.server, both started and stopped here.
// Each test loads the page afresh. A failing frame comparison prints both frames as text. The
// page's figures (size, load time, a pass against native, processor use while on) are printed at
// the end: they are measurements, not checks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, readdirSync, existsSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { readPbm, framePbm, frameText, expectFrame, differing } from './frames.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = process.env.KV20_SITE || path.join(root, 'build-web/site');
const native = process.env.KV20_NATIVE_SCENARIO || path.join(root, 'build/tools/kv20_scenario');
const nativePass = process.env.KV20_NATIVE_PASS || path.join(root, 'build/tools/kv20_pass_time');
const golden = (name) => readPbm(path.join(root, 'tests/golden', name + '.pbm'));
const tmp = mkdtempSync(path.join(os.tmpdir(), 'kv20-web-'));
const figures = [];

let server;
let browser;
let base;

const freePort = () =>
  new Promise((resolve, reject) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });

before(async () => {
  const port = await freePort();
  server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site], {
    stdio: 'ignore',
  });
  base = `http://127.0.0.1:${port}/`;
  for (let i = 0; ; ++i) {
    try {
      if ((await fetch(base)).ok) break;
    } catch {}
    if (i > 100) throw new Error('the page server did not start');
    await new Promise((r) => setTimeout(r, 50));
  }
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: mkdtempSync(path.join(tmp, 'profile-')),
    args: [
      '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic',
    ],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  if (figures.length) console.log('\nfigures of the web page:\n' + figures.map((f) => '  ' + f).join('\n'));
});

async function open(downloads) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  if (downloads) {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  await page.goto(base, { waitUntil: 'load' });
  await page.waitForSelector('body[data-state="ready"]', { timeout: 10000 });
  return page;
}

const frameOf = (page) => page.evaluate(() => window.kv20.frame());
const describe = (page) => page.evaluate(() => window.kv20.describe());
const click = async (page, name) => (await page.locator(`::-p-aria(${name})`)).click();

// Waits until the frame equals the golden one; on time-out fails with both frames drawn.
async function expectScreen(page, name, ms = 8000) {
  const want = golden(name);
  const end = Date.now() + ms;
  let got;
  do {
    got = await frameOf(page);
    if (differing(got, want) === 0) return;
    await new Promise((r) => setTimeout(r, 20));
  } while (Date.now() < end);
  expectFrame(got, want, `the LCD against ${name}`);
}

async function expectDescribed(page, text, ms = 5000) {
  try {
    await page.waitForFunction((t) => window.kv20.describe() === t, { timeout: ms, polling: 10 }, text);
  } catch {
    assert.fail(`the LCD should read "${text}", reads "${await describe(page)}"\n${frameText(await frameOf(page))}`);
  }
}

async function waitForFile(folder, pattern, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const found = readdirSync(folder).find((f) => pattern.test(f));
    if (found && statSync(path.join(folder, found)).size > 0) return path.join(folder, found);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no download matching ${pattern} in ${folder}`);
}

test('ON shows the splash and then the native main screen', async () => {
  const page = await open();
  assert.equal(await page.$eval('#lamp', (e) => e.dataset.lit), '1');
  await click(page, 'ON');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Starting'));
  await expectScreen(page, 'main_rest');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('On'));
  assert.equal(await describe(page), 'Airspeed 0 mph');
  assert.equal(await page.$eval('#lamp', (e) => e.dataset.lit), '0');
  await click(page, 'OFF');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Off'));
  await page.close();
});

test('the knob and the F keys by click, by keyboard and by the wheel', async () => {
  const page = await open();
  await click(page, 'x60');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  await click(page, 'Push');
  await expectDescribed(page, 'LCD: main menu');
  // The first item goes back to the flight screen.
  await page.keyboard.press('Enter');
  await expectScreen(page, 'main_rest');
  await page.keyboard.press('ArrowLeft');
  await expectDescribed(page, 'LCD: maximum airspeed');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  await click(page, 'Clockwise');
  await expectDescribed(page, 'LCD: maximum airspeed');
  await click(page, 'F2');
  await expectScreen(page, 'main_rest');
  await click(page, 'F1');
  await expectDescribed(page, 'LCD: start or stop the flight');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  await page.keyboard.press('F2');
  await expectDescribed(page, 'LCD: reset the distance');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  await click(page, 'Anticlockwise');
  await expectDescribed(page, 'LCD: maximum airspeed');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  // The wheel over the knob turns it.
  await page.hover('#key-push');
  await page.mouse.wheel({ deltaY: -100 });
  await expectDescribed(page, 'LCD: maximum airspeed');
  await page.close();
});

test('an airspeed typed in mph sets the slider and reaches the telemetry', async () => {
  const page = await open();
  await click(page, 'x60');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  await page.select('#unit', '0');
  await page.$eval('#speed', (e) => { e.value = '100'; });
  await click(page, 'Set');
  assert.equal(await page.$eval('#sensor', (e) => e.value), '668');
  assert.equal(await page.$eval('#sensor-value', (e) => e.textContent), '668');
  // 100 mph is 0x64 in the record.
  await page.waitForFunction(() => window.kv20.lines().at(-1) === 'FF 5 1 80 64 0 64', { timeout: 10000 });
  await expectDescribed(page, 'Airspeed 100 mph');
  // The slider itself, moved by the keyboard: End is the full scale.
  await page.focus('#sensor');
  await page.keyboard.press('End');
  assert.equal(await page.$eval('#sensor-value', (e) => e.textContent), '4096');
  await page.waitForFunction(() => window.kv20.lines().at(-1) === 'FF 5 1 80 F7 0 F7', { timeout: 10000 });
  assert.match(await page.$eval('#comm', (e) => e.textContent), /FF 5 1 80 F7 0 F7\n$/);
  await page.close();
});

test('a scenario file with its picture plays, shows a failed check and the summary', async () => {
  const folder = mkdtempSync(path.join(tmp, 'scenario-'));
  const file = path.join(folder, 'lesson.scenario');
  writeFileSync(
    file,
    [
      '0 on',
      '3 expect-screen main_rest.pbm',
      '3 airspeed 100 mph',
      '10 expect-line FF 5 1 80 64 0 64',
      '10 expect-lamp lit   # it is dark: this one fails',
      '',
    ].join('\n'),
  );
  writeFileSync(path.join(folder, 'main_rest.pbm'), readFileSync(path.join(root, 'tests/golden/main_rest.pbm')));
  const page = await open();
  await click(page, 'x60');
  const input = await page.$('#scenario');
  await input.uploadFile(file, path.join(folder, 'main_rest.pbm'));
  await page.waitForFunction(() => /scenario: \d+ passed/.test(document.getElementById('results').textContent), {
    timeout: 15000,
  });
  const results = await page.$eval('#results', (e) => e.textContent);
  assert.match(results, /lesson\.scenario:5: expected the lamp lit, got dark/);
  assert.match(results, /scenario: 2 passed, 1 failed/);
  // The slider followed the scenario's airspeed.
  assert.equal(await page.$eval('#sensor', (e) => e.value), '668');
  // A bad file is refused with its line.
  writeFileSync(file, '0 on\n1 wiggle\n');
  await input.uploadFile(file);
  await page.waitForFunction(() => /lesson\.scenario:2: /.test(document.getElementById('results').textContent));
  await page.close();
});

test('a recorded session downloads and replays natively the same', async () => {
  const downloads = mkdtempSync(path.join(tmp, 'downloads-'));
  const page = await open(downloads);
  await click(page, 'x60');
  await click(page, 'Record');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  await page.$eval('#speed', (e) => { e.value = '80'; });
  await click(page, 'Set');
  await page.waitForFunction(() => window.kv20.lines().length >= 3);
  await page.click('label:has(#keyfast)');
  await page.keyboard.press('ArrowLeft');
  await expectDescribed(page, 'LCD: maximum airspeed');
  await click(page, 'Stop recording');
  const end = await frameOf(page);
  const saved = await waitForFile(downloads, /^kv20-recording\.scenario$/);
  await waitForFile(downloads, /^kv20-recording-end\.pbm$/);
  const text = readFileSync(saved, 'utf8');
  assert.match(text, / expect-line FF 5 1 80 /);
  assert.match(text, / expect-screen kv20-recording-end\.pbm\n$/);
  // The download checks the last line and the end screen, as the program's own recording does;
  // the page's frame is checked here too, as a picture of its own.
  const last = text.trim().split('\n').at(-1).split(' ')[0];
  writeFileSync(path.join(downloads, 'end.pbm'), framePbm(end));
  writeFileSync(saved, text + `${last} expect-screen end.pbm\n`);
  if (!existsSync(native)) assert.fail(`the native runner ${native} is not built`);
  const replay = spawnSync(native, [saved], { encoding: 'utf8' });
  assert.equal(replay.status, 0, replay.stdout + replay.stderr + '\n' + text);
  assert.match(replay.stdout, /scenario: 3 passed, 0 failed/);
  // The LCD as a PNG: twice its size.
  await click(page, 'Save LCD as PNG');
  const png = readFileSync(await waitForFile(downloads, /^kv20-lcd-1\.png$/));
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [228, 128]);
  await page.close();
});

test('the page fits a 360 pixel wide screen and answers touch', async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(base, { waitUntil: 'load' });
  await page.waitForSelector('body[data-state="ready"]');
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(wide <= 360, `the page is ${wide} px wide`);
  // Six device pixels for each LCD pixel.
  assert.deepEqual(await page.$eval('#lcd', (c) => [c.width, c.height]), [684, 384]);
  await page.tap('#on');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Starting'));
  await page.close();
});

test('figures: size, load to first frame, a pass against native, processor use while on', async () => {
  const gz = (f) => gzipSync(readFileSync(path.join(site, f)), { level: 9 }).length;
  figures.push(`kv20.wasm + kv20.js gzipped: ${((gz('kv20.wasm') + gz('kv20.js')) / 1024).toFixed(1)} KiB ` +
    `(${gz('kv20.wasm')} + ${gz('kv20.js')} bytes)`);
  const loads = [];
  for (let i = 0; i < 7; ++i) {
    const page = await open();
    loads.push(await page.evaluate(() => window.kv20.readyMs()));
    await page.close();
  }
  loads.sort((a, b) => a - b);
  figures.push(`load to first frame (blank LCD drawn by the running module), median of 7: ` +
    `${loads[3].toFixed(0)} ms (from ${loads[0].toFixed(0)} to ${loads[6].toFixed(0)} ms)`);
  const page = await open();
  const browserUs = await page.evaluate(() => {
    const runs = [];
    for (let i = 0; i < 5; ++i) runs.push(window.kv20.passMicroseconds(20000));
    return runs.sort((a, b) => a - b)[2];
  });
  let line = `one pass of the main flight screen in the browser: ${browserUs.toFixed(2)} µs`;
  if (existsSync(nativePass)) {
    const runs = [];
    for (let i = 0; i < 5; ++i) runs.push(Number(spawnSync(nativePass, ['20000'], { encoding: 'utf8' }).stdout));
    const nativeUs = runs.sort((a, b) => a - b)[2];
    line += `, native ${nativeUs.toFixed(2)} µs: ${(browserUs / nativeUs).toFixed(2)}x`;
  }
  figures.push(line);
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  const busy = async () => (await page.metrics()).TaskDuration;
  const t0 = await busy();
  const w0 = Date.now();
  await new Promise((r) => setTimeout(r, 5000));
  const share = ((await busy()) - t0) / ((Date.now() - w0) / 1000);
  figures.push(`the page's main thread while on and idle, over 5 s: ${(share * 100).toFixed(2)} % of a core`);
  await page.close();
});
