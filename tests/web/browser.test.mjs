// The page in headless Chromium, served by python3's http.server, both started and stopped here.
// Each test loads the page afresh. A failing frame comparison prints both frames as text. The
// page's figures (size, load time, a pass against native, processor use while on and at x60) are
// printed at the end; those with a goal are checked against it too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, readdirSync, existsSync, statSync, truncateSync } from 'node:fs';
import { gzipSync, inflateRawSync, deflateRawSync, createDeflateRaw } from 'node:zlib';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import puppeteer from 'puppeteer-core';
import { readPbm, framePbm, frameText, expectFrame, differing } from './frames.mjs';
import { readPng } from './png.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = process.env.KV20_SITE || path.join(root, 'build-web/site');
const native = process.env.KV20_NATIVE_SCENARIO || path.join(root, 'build/tools/kv20_scenario');
const nativePass = process.env.KV20_NATIVE_PASS || path.join(root, 'build/tools/kv20_pass_time');
const golden = (name) => readPbm(path.join(root, 'tests/golden', name + '.pbm'));
const tmp = mkdtempSync(path.join(os.tmpdir(), 'kv20-web-'));
const figures = [];
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
// The goals the page is held to.
const SIZE_GOAL_KIB = 75;
const X60_SHARE_GOAL = 0.2;
const X60_LINES_GOAL = 0.95;
const PANE_LINES = 1000;
const PHONE = { width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LANDSCAPE = { width: 740, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const WIDE = { width: 1280, height: 800 };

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

// The page keeps a strict content security policy; anything it refuses fails the test that
// opened the page (see cspRefusals).
async function open(downloads, viewport = { width: 1000, height: 800 }, { bypassCsp = false, at = '' } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (bypassCsp) await page.setBypassCSP(true);
  await page.evaluateOnNewDocument(() => {
    window.cspRefusals = [];
    document.addEventListener('securitypolicyviolation', (e) =>
      window.cspRefusals.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  if (downloads) {
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  await page.goto(base + at, { waitUntil: 'load' });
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

// The LCD's text alternative: exactly a text, or matching a pattern.
async function expectDescribed(page, text, ms = 5000) {
  const [source, flags] = text instanceof RegExp ? [text.source, text.flags] : [null, null];
  try {
    await page.waitForFunction(
      (t, s, f) => (s !== null ? new RegExp(s, f).test(window.kv20.describe()) : window.kv20.describe() === t),
      { timeout: ms, polling: 10 }, text instanceof RegExp ? '' : text, source, flags);
  } catch {
    assert.fail(`the LCD should read "${text}", reads "${await describe(page)}"\n${frameText(await frameOf(page))}`);
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
  await expectDescribed(page, 'LCD: Airspeed 0 mph');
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
  await expectDescribed(page, 'LCD: MAIN MENU: EXIT MENU');
  // The first item goes back to the flight screen.
  await page.keyboard.press('Enter');
  await expectScreen(page, 'main_rest');
  await page.keyboard.press('ArrowLeft');
  await expectDescribed(page, 'LCD: MAX AIRSPEED: 0 mph, F1: RESET');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  await click(page, 'Clockwise');
  await expectDescribed(page, 'LCD: MAX AIRSPEED: 0 mph, F1: RESET');
  await click(page, 'F2');
  await expectScreen(page, 'main_rest');
  await click(page, 'F1');
  await expectDescribed(page, 'LCD: START FLIGHT, F1: START');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  await page.keyboard.press('F2');
  await expectDescribed(page, 'LCD: RESET AIR DISTANCE COUNTER?, F1: RESET');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  await click(page, 'Anticlockwise');
  await expectDescribed(page, 'LCD: MAX AIRSPEED: 0 mph, F1: RESET');
  await page.keyboard.press('F2');
  await expectScreen(page, 'main_rest');
  // The wheel over the knob turns it.
  await page.hover('#key-push');
  await page.mouse.wheel({ deltaY: -100 });
  await expectDescribed(page, 'LCD: MAX AIRSPEED: 0 mph, F1: RESET');
  await page.close();
});

test('an airspeed typed in mph sets the slider and reaches the telemetry', async () => {
  const page = await open();
  await click(page, 'x60');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  await page.select('#unit', 'mph');
  await page.$eval('#speed', (e) => { e.value = '100'; });
  await click(page, 'Set');
  assert.equal(await page.$eval('#sensor', (e) => e.value), '668');
  assert.equal(await page.$eval('#sensor-value', (e) => e.textContent), '668');
  // 100 mph is 0x64 in the record.
  await page.waitForFunction(() => window.kv20.lines().at(-1) === 'FF 5 1 80 64 0 64', { timeout: 10000 });
  await expectDescribed(page, 'LCD: Airspeed 100 mph, alarm');
  // By keyboard in a pilot's steps: Shift with an arrow one mph, Page Up and Down ten.
  await page.focus('#sensor');
  const shownSpeed = () => page.$eval('#sensor', (e) => e.getAttribute('aria-valuetext').split(' ')[0]);
  for (const [keys, speed] of [[['Shift', 'ArrowUp'], '101'], [['PageUp'], '111'], [['PageDown'], '101'],
    [['Shift', 'ArrowLeft'], '100'], [['Shift', 'ArrowDown'], '99']]) {
    for (const k of keys) await page.keyboard.down(k);
    for (const k of keys.reverse()) await page.keyboard.up(k);
    assert.equal(await shownSpeed(), speed, keys.join('+'));
  }
  // The slider itself, moved by the keyboard: End is the full scale.
  await page.focus('#sensor');
  await page.keyboard.press('End');
  assert.equal(await page.$eval('#sensor-value', (e) => e.textContent), '4096');
  await page.waitForFunction(() => window.kv20.lines().at(-1) === 'FF 5 1 80 F7 0 F7', { timeout: 10000 });
  // The pane shows it too, from the next frame of the page on.
  await page.waitForFunction(() => /FF 5 1 80 F7 0 F7\n$/.test(document.getElementById('comm').textContent));
  await page.close();
});

test('a scenario file with its picture plays, lists its failed check and saves the result', async () => {
  const downloads = mkdtempSync(path.join(tmp, 'result-'));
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
  const page = await open(downloads);
  await click(page, 'x60');
  const input = await page.$('#scenario');
  await input.uploadFile(file, path.join(folder, 'main_rest.pbm'));
  await page.waitForFunction(() => /scenario: \d+ passed/.test(document.getElementById('results').textContent), {
    timeout: 15000,
  });
  const results = await page.$eval('#results', (e) => e.textContent);
  assert.match(results, /lesson\.scenario:5: expected the lamp lit, got dark/);
  assert.match(results, /scenario: 2 passed, 1 failed/);
  // The failed check is an item of its own: in a sentence, then in its details where, what was
  // expected, what was shown.
  assert.deepEqual(await page.$$eval('#failures li', (li) => li.map((e) =>
    [e.querySelector('p').textContent, e.querySelector('details').textContent])),
  [['The alarm lamp was not lit when it should be.', 'Detailslesson.scenario:5: expected the lamp lit, got dark']]);
  assert.equal(await page.$eval('#failures li strong', (e) => e.textContent), 'lesson.scenario:5');
  // The slider followed the scenario's airspeed.
  assert.equal(await page.$eval('#sensor', (e) => e.value), '668');
  // The student's result: the lesson, the date, every check.
  await click(page, 'Save result');
  const saved = readFileSync(await waitForFile(downloads, /^lesson-result\.txt$/), 'utf8');
  assert.match(saved, /^Lesson: lesson\.scenario$/m);
  assert.match(saved, /^Date: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/m);
  assert.match(saved, /^Checks: 2 passed, 1 failed$/m);
  assert.deepEqual(saved.split('\n').filter((l) => /^(passed|FAILED) /.test(l)), [
    'passed  lesson.scenario:2  expect-screen',
    'passed  lesson.scenario:4  expect-line',
    'FAILED  lesson.scenario:5  expect-lamp: expected the lamp lit, got dark',
  ]);
  // A bad file is refused with its line.
  writeFileSync(file, '0 on\n1 wiggle\n');
  await input.uploadFile(file);
  await page.waitForFunction(() => /lesson\.scenario:2: /.test(document.getElementById('results').textContent));
  await page.close();
});

// Records the name of every picked file the page starts to read, by whichever way it reads.
const spyOnReads = (page) => page.evaluate(() => {
  window.readFiles = [];
  const note = (f) => { if (f instanceof File) window.readFiles.push(f.name); };
  for (const m of ['arrayBuffer', 'text', 'stream', 'slice']) {
    const own = Blob.prototype[m];
    Blob.prototype[m] = function (...args) { note(this); return own.apply(this, args); };
  }
  for (const m of ['readAsArrayBuffer', 'readAsText', 'readAsDataURL', 'readAsBinaryString']) {
    const own = FileReader.prototype[m];
    FileReader.prototype[m] = function (f, ...args) { note(f); return own.call(this, f, ...args); };
  }
  const bitmap = window.createImageBitmap;
  window.createImageBitmap = function (f, ...args) { note(f); return bitmap.call(this, f, ...args); };
});

test('a picked file too big for the page is refused before it is read, with its name and bound', async () => {
  const folder = mkdtempSync(path.join(tmp, 'big-'));
  // Sparse where the file system allows: the sizes are what counts, not the bytes.
  const file = (name, size) => {
    const at = path.join(folder, name);
    writeFileSync(at, '');
    truncateSync(at, size);
    return at;
  };
  const good = path.join(folder, 'good.scenario');
  writeFileSync(good, '0 on\n3 expect-screen rest.pbm\n');
  const rest = path.join(folder, 'rest.pbm');
  writeFileSync(rest, readFileSync(path.join(root, 'tests/golden/main_rest.pbm')));
  const scenarioBound = 'is larger than 8 MiB, the most the page reads from a scenario';
  const pictureBound = 'is larger than 1 MiB, the most the page reads from a picture';
  const cases = [
    // The size that aborted the module after a minute and 3.2 GB.
    [[file('huge.scenario', 1.5e9)], [`huge.scenario: ${scenarioBound}`]],
    [[file('edge.scenario', (8 << 20) + 1)], [`edge.scenario: ${scenarioBound}`]],
    [[file('notes.txt', (8 << 20) + 1)], [`notes.txt: ${scenarioBound}`]],
    [[good, file('rest.png', (1 << 20) + 1)], [`rest.png: ${pictureBound}`]],
    [[good, file('rest.pbm', (1 << 20) + 1)], [`rest.pbm: ${pictureBound}`]],
    [[file('huge.scenario', 1.5e9), file('rest.png', (1 << 20) + 1)],
      [`huge.scenario: ${scenarioBound}`, `rest.png: ${pictureBound}`]],
  ];
  const page = await open();
  await spyOnReads(page);
  const input = await page.$('#scenario');
  for (const [files, lines] of cases) {
    await page.evaluate(() => { window.readFiles = []; });
    await input.uploadFile(...files);
    await page.waitForFunction((n) => document.querySelectorAll('#results > div').length === n, { timeout: 5000 },
      lines.length).catch(() => {});
    const names = files.map((f) => path.basename(f)).join(' ');
    assert.deepEqual(await page.$$eval('#results > div', (ds) => ds.map((d) => d.textContent)), lines, names);
    assert.deepEqual(await page.evaluate(() => window.readFiles), [], `${names}: read, though refused`);
  }
  // A file at the bound is read (the module says what is wrong with 8 MiB of NULs), and the
  // pick within bounds after the refusals plays: the spy sees reads, the refusals kept nothing.
  await page.evaluate(() => { window.readFiles = []; });
  await input.uploadFile(file('edge.scenario', 8 << 20));
  await page.waitForFunction(() => document.querySelectorAll('#results > div').length === 1, { timeout: 10000 });
  assert.doesNotMatch(await results(page), /larger than/);
  assert.deepEqual(await page.evaluate(() => window.readFiles), ['edge.scenario']);
  writeFileSync(rest, readFileSync(path.join(root, 'tests/golden/main_rest.pbm')));
  await page.evaluate(() => { window.readFiles = []; });
  await click(page, 'x60');
  await input.uploadFile(good, rest);
  await page.waitForFunction(() => /scenario: 1 passed, 0 failed/.test(document.getElementById('results').textContent),
    { timeout: 15000 });
  assert.deepEqual((await page.evaluate(() => window.readFiles)).sort(), ['good.scenario', 'rest.pbm']);
  await page.close();
});

test('screenshot links are listed in the run\'s order, before the summary line', async () => {
  const folder = mkdtempSync(path.join(tmp, 'shots-'));
  const file = path.join(folder, 'shots.scenario');
  // The summary comes in the same step as the last screenshot: the order cannot wait for the PNG.
  writeFileSync(file, '0 on\n2 screenshot first.png\n3 screenshot second.png\n');
  const downloads = mkdtempSync(path.join(tmp, 'shots-down-'));
  const page = await open(downloads);
  await click(page, 'x60');
  await (await page.$('#scenario')).uploadFile(file);
  await page.waitForFunction(() => /scenario: 0 passed, 0 failed/.test(document.getElementById('results').textContent),
    { timeout: 15000 });
  await page.waitForFunction(() => Array.from(document.querySelectorAll('#results a')).every((a) => a.href), { timeout: 5000 });
  assert.deepEqual(await page.$$eval('#results > div', (ds) => ds.map((d) => d.textContent)),
    ['screenshot first.png', 'screenshot second.png', 'scenario: 0 passed, 0 failed']);
  const links = await page.$$eval('#results a', (as) => as.map((a) => [a.download, a.href.split(':')[0]]));
  assert.deepEqual(links, [['first.png', 'blob'], ['second.png', 'blob']]);
  // A link downloads the PNG of the LCD its step saw.
  await (await page.$('#results a')).click();
  const png = readPng(readFileSync(await waitForFile(downloads, /^first\.png$/)));
  assert.deepEqual([png.width, png.height], [228, 128]);
  await page.close();
});

// A lesson as the page's address carries it: base64url of raw DEFLATE.
const linkOf = (text) => '#lesson=' + deflateRawSync(Buffer.from(text)).toString('base64url');
const results = (page) => page.$eval('#results', (e) => e.textContent);
const caption = (page) => page.$eval('#caption', (e) => e.textContent);
const waitCaption = (page, text, ms = 15000) =>
  page.waitForFunction((t) => document.getElementById('caption').textContent === t, { timeout: ms }, text);

test("a lesson's captions show under the LCD, and its wait holds until the student's key", async () => {
  const lesson = ['0 on', '3 say Push the knob.', '3 wait-text EXIT within 300', '3 say Well done.', '30 say', ''];
  const downloads = mkdtempSync(path.join(tmp, 'again-'));
  const page = await open(downloads, undefined, { at: linkOf(lesson.join('\n')) });
  await click(page, 'x10');
  await waitCaption(page, 'Push the knob.');
  assert.equal(await page.$eval('#caption', (e) => e.getAttribute('aria-live')), 'polite');
  // Under the LCD, as wide as the faceplate.
  const [lcd, under] = await page.$$eval('#lcd, #caption', (es) => es.map((e) => e.getBoundingClientRect().toJSON()));
  assert.ok(under.top >= lcd.bottom && under.top - lcd.bottom < 200, `the caption at ${under.top}, the LCD ends at ${lcd.bottom}`);
  // Seconds of simulated time on, the wait still holds the lesson and its caption.
  await sleep(400);
  assert.equal(await caption(page), 'Push the knob.');
  await click(page, 'Push');
  await waitCaption(page, 'Well done.');
  await waitCaption(page, '');
  await page.waitForFunction(() => /scenario: 1 passed, 0 failed/.test(document.getElementById('results').textContent));
  await page.close();
});

test('a stuck student sees the hint after its time, marked, and the caption again once done', async () => {
  const lesson = ['0 on', '3 say Push the knob.', '3 hint 20 Press the knob in the middle of the face.',
    '3 wait-text EXIT within 300', '3 say Well done.', ''];
  const downloads = mkdtempSync(path.join(tmp, 'again-'));
  const page = await open(downloads, undefined, { at: linkOf(lesson.join('\n')) });
  await click(page, 'x10');
  await waitCaption(page, 'Push the knob.');
  // 20 s of waiting: 2 s at x10.
  await waitCaption(page, 'Hint: Press the knob in the middle of the face.');
  assert.equal(await page.$eval('#caption', (e) => [e.className, e.firstChild.tagName].join(' ')), 'hint STRONG');
  await click(page, 'Push');
  await waitCaption(page, 'Well done.');
  assert.equal(await page.$eval('#caption', (e) => e.className), '');
  await page.waitForFunction(() => /scenario: 1 passed, 0 failed/.test(document.getElementById('results').textContent));
  await page.close();
});

test('the outcome stands under the last caption, in view at 1280 and at 360 pixels, and each failure speaks to the student', async () => {
  const lesson = ['0 on', '3 say Push the knob to open the main menu.', '3 wait-text EXIT within 5',
    '3 say Well done.', ''];
  for (const [size, viewport] of [['1280', WIDE], ['360', PHONE]]) {
    for (const push of [true, false]) {
      const page = await open(null, viewport, { at: linkOf(lesson.join('\n')) });
      await click(page, 'x10');
      await waitCaption(page, 'Push the knob to open the main menu.');
      if (push) await click(page, 'Push');
      await page.waitForSelector('#outcome:not([hidden])', { timeout: 15000 });
      const outcome = await page.$eval('#outcome', (e) => e.textContent);
      const what = `${size} px, ${push ? 'passed' : 'failed'}`;
      // The last caption stays with it: never alone after a failure.
      assert.equal(await caption(page), 'Well done.', what);
      if (push) {
        assert.equal(outcome, 'Lesson passed: 1 of 1 checks', what);
      } else {
        assert.equal(outcome, 'Lesson ended: 0 of 1 checks passed, first problem at step "Push the knob to open the main menu." What went wrong', what);
        const [sentence, details] = await page.$eval('#failures li', (li) =>
          [li.querySelector('p').textContent, li.querySelector('details').textContent]);
        assert.equal(sentence, 'At "Push the knob to open the main menu.", the lesson waited 5 s for "EXIT"; the screen showed Airspeed 0 mph.', what);
        assert.match(details, /^Details.*:3: waited 5 s in vain: expected the text "EXIT"/, what);
        await page.waitForFunction((t) => document.getElementById('failure-said').textContent === t, {}, sentence);
        assert.equal(await page.$eval('#outcome a', (a) => a.getAttribute('href')), '#failures');
      }
      // In view without scrolling.
      const box = await page.$eval('#outcome', (e) => e.getBoundingClientRect().toJSON());
      assert.ok(box.top > -1 && box.bottom < viewport.height + 1, `${what}: the outcome at ${box.top} to ${box.bottom} of ${viewport.height}`);
      await page.close();
    }
  }
});

test('"Try again" puts the instrument back as it was when the caption began, and the step can then be done', async () => {
  const lesson = ['0 on', '3 say Push the knob.', '3 wait-text EXIT within 60', '3 say Turn to FLIGHT LOG and push.',
    '3 wait-text VIEW LOG within 60', '3 say Done.', ''];
  const downloads = mkdtempSync(path.join(tmp, 'again-'));
  const page = await open(downloads, undefined, { at: linkOf(lesson.join('\n')) });
  await click(page, 'x10');
  await waitCaption(page, 'Push the knob.');
  await click(page, 'Push');
  await waitCaption(page, 'Turn to FLIGHT LOG and push.');
  await expectDescribed(page, 'LCD: MAIN MENU: EXIT MENU');
  const then = await frameOf(page);
  // The wrong way: the menu closes, and no turn can now do what the caption asks.
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  await expectDescribed(page, /^LCD: Airspeed/);
  await click(page, 'Try again');
  await waitCaption(page, 'Turn to FLIGHT LOG and push.');
  await expectDescribed(page, 'LCD: MAIN MENU: EXIT MENU');
  assert.equal(differing(await frameOf(page), then), 0);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await waitCaption(page, 'Done.');
  await page.waitForSelector('#outcome:not([hidden])');
  assert.equal(await page.$eval('#outcome', (e) => e.textContent), 'Lesson passed after trying again: 2 of 2 checks');
  assert.equal(await page.$$eval('#failures li', (li) => li.length), 0);
  // The saved result counts the attempts of the check tried again.
  await click(page, 'Save result');
  const saved = readFileSync(await waitForFile(downloads, /-result\.txt$/), 'utf8');
  assert.match(saved, /^passed  \S+:3  wait-text$/m);
  assert.match(saved, /^passed after trying again \(2 attempts\)  \S+:5  wait-text$/m);
  await page.close();
});

test('a reload mid-lesson offers to go on from the last caption, replayed to it, or to start over', async () => {
  const page = await open(null, undefined, { at: '?lesson=take-off-speed' });
  await click(page, 'x10');
  await waitCaption(page, 'Push the knob to open the main menu.');
  await click(page, 'Push');
  await waitCaption(page, 'Turn the knob one step clockwise to FLIGHT LOG, and push it.');
  await expectDescribed(page, 'LCD: MAIN MENU: EXIT MENU');
  const then = await frameOf(page);
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#resume:not([hidden])');
  assert.equal(await page.$eval('#resume-said', (e) => e.textContent),
    'You were at "Turn the knob one step clockwise to FLIGHT LOG, and push it." in this lesson.');
  await click(page, 'Go on from there');
  await waitCaption(page, 'Turn the knob one step clockwise to FLIGHT LOG, and push it.');
  await expectDescribed(page, 'LCD: MAIN MENU: EXIT MENU');
  assert.equal(differing(await frameOf(page), then), 0);
  // Started over, the place is forgotten: a reload then offers nothing.
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#resume:not([hidden])');
  await click(page, 'Start over');
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('body[data-state="ready"]');
  await waitCaption(page, 'Push the knob to open the main menu.');
  assert.equal(await page.$eval('#resume', (e) => e.hidden), true);
  await page.close();
});

// A stand-in for FlightGear's web server: a WebSocket at /PropertyListener (RFC 6455 handshake,
// unmasked text frames out, the page's masked frames read back), on a port of its own.
async function fakeFlightGear() {
  const { createServer: httpServer } = await import('node:http');
  const { createHash } = await import('node:crypto');
  const heard = [];
  const sockets = [];
  const server = httpServer((req, res) => res.writeHead(404).end());
  server.on('upgrade', (req, socket) => {
    if (req.url !== '/PropertyListener') return socket.destroy();
    const accept = createHash('sha1').update(req.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.on('data', (b) => {
      if ((b[0] & 0x0f) !== 1) return;
      const n = b[1] & 0x7f;
      const mask = b.subarray(2, 6);
      heard.push(Buffer.from(b.subarray(6, 6 + n).map((x, i) => x ^ mask[i % 4])).toString());
    });
    socket.on('error', () => {});
    sockets.push(socket);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const send = (text) => {
    const body = Buffer.from(text);
    const head = body.length < 126 ? Buffer.from([0x81, body.length]) : Buffer.from([0x81, 126, body.length >> 8, body.length & 255]);
    sockets.at(-1).write(Buffer.concat([head, body]));
  };
  return { port: server.address().port, heard, sockets, send, close: () => { sockets.forEach((s) => s.destroy()); server.close(); } };
}

test('?flightgear=HOST:PORT takes the airspeed from FlightGear\'s web server as the native link does, and says how it goes', async () => {
  const fg = await fakeFlightGear();
  const page = await open(null, undefined, { at: `?flightgear=127.0.0.1:${fg.port}` });
  const status = () => page.$eval('#status', (e) => e.textContent);
  await page.waitForFunction(() => /FlightGear: waiting/.test(document.getElementById('status').textContent));
  // The address alone switches the instrument on, as --on does natively.
  await page.waitForFunction(() => /^(Starting|On) /.test(document.getElementById('status').textContent));
  const node = '/instrumentation/airspeed-indicator/indicated-speed-kt';
  for (let i = 0; i < 100 && !fg.heard.length; ++i) await sleep(50);
  assert.deepEqual(fg.heard.map((t) => JSON.parse(t)), [{ command: 'addListener', node }]);
  const message = (value) => JSON.stringify({ path: node, name: 'indicated-speed-kt', value, type: 'double', index: 0, ts: 2, nChildren: 0 });
  fg.send(message(104.226451));
  // 104 kt, as "airspeed 104 kt" chooses it.
  const expected = await page.evaluate(() => window.kv20.readingForKnots(104));
  await page.waitForFunction((r) => document.getElementById('sensor').value === String(r), {}, expected);
  assert.match(await status(), /FlightGear: 1\/s/);
  // What the native link ignores is ignored and counted, and the reading stays.
  for (const bad of ['{"not json', message('nan'), message(-3), message(2000), JSON.stringify({ path: '/other', value: 5 })]) fg.send(bad);
  await page.waitForFunction(() => /ignored: .*not the expected message/.test(document.getElementById('fg-note').textContent));
  assert.equal(await page.$eval('#fg-note', (e) => e.textContent.replace(/^FlightGear: [^(]*/, '')),
    '(ignored: 2 not the expected message, 1 not finite, 1 negative, 1 too large)');
  assert.equal(await page.$eval('#sensor', (e) => e.value), String(expected));
  // Two seconds without a value: lost. The connection closed: tried again after a pause.
  await page.waitForFunction(() => /FlightGear: lost/.test(document.getElementById('status').textContent), { timeout: 5000 });
  fg.sockets.at(-1).destroy();
  await page.waitForFunction(() => /FlightGear: lost, connecting again in 1 s/.test(document.getElementById('status').textContent));
  for (let i = 0; i < 60 && fg.heard.length < 2; ++i) await sleep(50);
  assert.equal(fg.heard.length, 2, 'the page asked again once connected again');
  fg.close();
  await page.close();
});

test('the page says what to do first, and the lessons are one tap from the top on a phone', async () => {
  const page = await open(null, PHONE);
  assert.equal(await page.$eval('#first-step', (e) => e.textContent), 'Choose a lesson, or press ON to explore.');
  const heading = await page.$eval('h1', (e) => e.getBoundingClientRect().toJSON());
  assert.ok(heading.bottom <= 740 && heading.height > 0, 'the heading is seen at the top');
  await page.tap('#first-step a');
  await page.waitForFunction(() => {
    const r = document.querySelector('#lessons a').getBoundingClientRect();
    return r.top >= 0 && r.bottom <= window.innerHeight;
  });
  await page.close();
});

test('a demonstration is watched: an input pauses it and offers to take over, and taking over keeps the instrument', async () => {
  const page = await open(null, undefined, { at: '?lesson=first-flight' });
  await click(page, 'x10');
  await page.waitForFunction(() => /Airspeed/.test(window.kv20.describe()), { timeout: 15000 });
  await click(page, 'Push');
  await page.waitForSelector('#take-over:not([hidden])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'take-over-button');
  assert.match(await page.$eval('#status', (e) => e.textContent), /Paused/);
  await click(page, 'Go on watching');
  await page.waitForFunction(() => !/Paused/.test(document.getElementById('status').textContent));
  await click(page, 'F1');
  await page.waitForSelector('#take-over:not([hidden])');
  const before = await describe(page);
  await click(page, 'Take over');
  await page.waitForFunction(() => /scenario: \d+ passed, 0 failed/.test(document.getElementById('results').textContent));
  assert.equal(await page.$eval('#outcome', (e) => e.hidden), true);
  // Not started afresh: the flight screen as the demonstration left it.
  assert.match(before, /^LCD: Airspeed \d+ mph/);
  assert.match(await describe(page), /^LCD: Airspeed \d+ mph/);
  // The instrument is the user's now: the knob opens the menu.
  await click(page, 'Push');
  await expectDescribed(page, /MAIN MENU/);
  await page.close();
});

test('the lessons shipped with the page are listed and open from ?lesson=NAME', async () => {
  const page = await open(null, undefined, { at: '?lesson=take-off-speed' });
  await click(page, 'x10');
  await waitCaption(page, 'Push the knob to open the main menu.');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^On · x10 · Playing take-off-speed\.scenario$/);
  const listed = await page.$$eval('#lessons a, #demonstrations a', (as) => as.map((a) => [a.getAttribute('href'), a.textContent]));
  const examples = readdirSync(path.join(root, 'examples')).filter((f) => f.endsWith('.scenario')).sort();
  assert.deepEqual(listed.map(([href]) => href).sort(), examples.map((f) => '?lesson=' + f.replace(/\.scenario$/, '')));
  assert.deepEqual(listed.find(([href]) => href === '?lesson=high-speed-alarm'), ['?lesson=high-speed-alarm', 'The high-speed alarm']);
  // Lessons and demonstrations apart, each with a line of what it teaches; the tab names the lesson.
  const kinds = await page.$$eval('#lessons a, #demonstrations a', (as) =>
    as.map((a) => [a.closest('ul').id, a.getAttribute('href'), a.nextElementSibling.textContent.length > 20]));
  assert.deepEqual(kinds.filter(([, , teaches]) => !teaches), []);
  assert.deepEqual(kinds.filter(([list]) => list === 'lessons').map(([, href]) => href),
    ['?lesson=high-speed-alarm', '?lesson=take-off-speed']);
  assert.equal(await page.title(), 'Setting the take-off speed · KV-20');
  // The student's part, by the keys: the first wait goes on to the next caption.
  await click(page, 'Push');
  await waitCaption(page, 'Turn the knob one step clockwise to FLIGHT LOG, and push it.');
  // A lesson with pictures plays too (its pictures came with it): no message.
  await page.goto(base + '?lesson=menu-tour');
  await page.waitForFunction(() => /Playing menu-tour\.scenario/.test(document.getElementById('status').textContent));
  assert.equal(await results(page), '');
  // An unknown name says so, and the instrument still answers.
  await page.goto(base + '?lesson=no-such-lesson');
  await page.waitForFunction(() => /no lesson named "no-such-lesson"/.test(document.getElementById('results').textContent));
  await click(page, 'ON');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Starting'));
  await page.close();
});

test('"Share lesson" makes a link that opens the same lesson, and refuses one with pictures', async () => {
  const page = await open();
  const links = {};
  for (const name of ['take-off-speed', 'high-speed-alarm']) {
    await page.goto(base + '?lesson=' + name);
    await page.waitForFunction((n) => document.getElementById('status').textContent.endsWith(`Playing ${n}.scenario`), {}, name);
    await click(page, 'Share lesson');
    await page.waitForFunction(() => document.getElementById('share-link').value !== '');
    const link = await page.$eval('#share-link', (e) => e.value);
    assert.ok(link.startsWith(base + '#lesson='), link);
    assert.match(link, /#lesson=[A-Za-z0-9_-]+$/);
    assert.equal(inflateRawSync(Buffer.from(link.split('#lesson=')[1], 'base64url')).toString(),
      readFileSync(path.join(root, `examples/${name}.scenario`), 'utf8'));
    links[name] = link;
  }
  figures.push('lesson links (DATA, whole link): ' + Object.entries(links)
    .map(([n, l]) => `${n} ${l.split('#lesson=')[1].length} and ${l.length} characters`).join(', ') + ` from ${base}`);
  const link = links['take-off-speed'];
  const other = await browser.newPage();
  await other.goto(link);
  await other.waitForFunction(() => /Playing linked-lesson\.scenario/.test(document.getElementById('status').textContent));
  await waitCaption(other, 'Push the knob to open the main menu.');
  await other.close();
  // A lesson that compares the LCD with pictures cannot travel in a link.
  await page.goto(base + 'index.html?lesson=menu-tour');
  await page.waitForFunction(() => /Playing menu-tour/.test(document.getElementById('status').textContent));
  await click(page, 'Share lesson');
  await page.waitForFunction(() => /cannot carry/.test(document.getElementById('share-note').textContent));
  assert.equal(await page.$eval('#share-link', (e) => e.value), '');
  await page.close();
});

// A link cut after its first 4n+1 characters of DATA.
const cut = (link) => {
  const data = link.slice('#lesson='.length);
  return '#lesson=' + data.slice(0, data.length - ((data.length - 1) % 4));
};

test('a bad #lesson= link says what is wrong and leaves the page usable', async () => {
  const cases = [
    ['#lesson=no%20spaces!', /linked-lesson\.scenario: the link's lesson is not base64url/],
    ['#lesson=', /linked-lesson\.scenario: the link carries no lesson: nothing follows #lesson=/],
    ['#lesson=AAAA', /linked-lesson\.scenario: the link's lesson is not DEFLATE data/],
    [linkOf('0 on\n1 wiggle\n'), /^linked-lesson\.scenario:2: /],
    // Pictures cannot come in a link; who opened it can only ask the author for the files.
    [linkOf('0 on\n3 expect-screen main.pbm\n'), /^linked-lesson\.scenario:2: picture main\.pbm: not sent with the link: a link carries a lesson's text alone; ask its author for the lesson's files, or for a lesson without pictures/],
    // Cut after 4n+1 characters, every one of them base64url: one character alone makes no byte.
    [cut(linkOf('0 on\n3 say Push the knob.\n')), /^linked-lesson\.scenario: the link is cut short: its lesson's base64url text ends part way into a byte$/],
    // A few kilobytes of link that would unpack to more than the largest scenario file.
    ['#lesson=' + deflateRawSync(Buffer.alloc((8 << 20) + 1, 0x20)).toString('base64url'),
      /^linked-lesson\.scenario: the link's lesson is larger than 8 MiB, the most the page reads from a scenario$/],
  ];
  for (const [at, message] of cases) {
    const page = await open(null, undefined, { at: 'index.html' + at });
    await page.waitForFunction((s, f) => new RegExp(s, f).test(document.getElementById('results').textContent),
      { timeout: 5000 }, message.source, message.flags).catch(async () =>
      assert.fail(`${at}: "${await results(page)}" should match ${message}`));
    await click(page, 'ON');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Starting'));
    await page.close();
  }
});

// The raw DEFLATE of `size` bytes of one value, made a few MiB at a time, as base64url.
async function bombData(size, byte) {
  const z = createDeflateRaw({ level: 9 });
  const out = [];
  z.on('data', (d) => out.push(d));
  const ended = new Promise((resolve, reject) => { z.on('end', resolve); z.on('error', reject); });
  const block = Buffer.alloc(4 << 20, byte);
  for (let n = 0; n < size; n += block.length) {
    if (!z.write(block.subarray(0, Math.min(block.length, size - n)))) await new Promise((r) => z.once('drain', r));
  }
  z.end();
  await ended;
  return Buffer.concat(out).toString('base64url');
}

test('a link that unpacks to 1.2 GiB is refused at the bound, the heap under 64 MB', async () => {
  // The very link that took the tab to 1.44 GB: 1,200 MiB of '#', 1,630,674 characters.
  const data = await bombData(1200 << 20, 0x23);
  assert.equal(data.length, 1630674);
  const page = await open();
  const cdp = await page.createCDPSession();
  // The heap and what its ArrayBuffers hold outside it: the unpacked pieces are ArrayBuffers.
  const heap = async () => {
    const { JSHeapUsedSize } = await page.metrics();
    const { backingStorageSize = 0 } = await cdp.send('Runtime.getHeapUsage');
    return JSHeapUsedSize + backingStorageSize;
  };
  let peak = await heap();
  let watching = true;
  const watch = (async () => {
    while (watching) {
      peak = Math.max(peak, await heap());
      await sleep(10);
    }
  })();
  const before = peak;
  // In the page: when the unpacking starts, when the message comes.
  await page.evaluate(() => {
    window.linkTimes = {};
    const Unpacking = window.DecompressionStream;
    window.DecompressionStream = class extends Unpacking {
      constructor(...args) {
        window.linkTimes.link ??= performance.now();
        super(...args);
      }
    };
    new MutationObserver(() => { window.linkTimes.message ??= performance.now(); })
      .observe(document.getElementById('results'), { childList: true });
  });
  const start = Date.now();
  await page.evaluate((d) => { location.hash = '#lesson=' + d; }, data);
  const message = /^linked-lesson\.scenario: the link's lesson is larger than 8 MiB, the most the page reads from a scenario$/;
  let took;
  let after;
  try {
    await page.waitForFunction((s) => new RegExp(s).test(document.getElementById('results').textContent),
      { timeout: 60000, polling: 20 }, message.source).catch(async () => assert.fail(`"${await results(page)}" should match ${message}`));
    took = Date.now() - start;
    after = await heap();
  } finally {
    watching = false;
    await watch;
  }
  peak = Math.max(peak, after);
  const mb = (n) => (n / 1e6).toFixed(1);
  const { link, message: said } = await page.evaluate(() => window.linkTimes);
  figures.push(`a 1.2 GiB link (${data.length} characters): its message ${(said - link).toFixed(1)} ms after ` +
    `the unpacking started (${took} ms after the test set the address); JS heap with ArrayBuffers ${mb(before)} MB before, ` +
    `${mb(after)} MB after the message, ${mb(peak)} MB at most sampled`);
  assert.ok(after < 64e6, `the heap is ${mb(after)} MB after the message`);
  assert.ok(peak < 64e6, `the heap came to ${mb(peak)} MB while unpacking`);
  // The page goes on.
  await click(page, 'ON');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Starting'));
  await page.close();
});

test('a click before the module has loaded is ignored, says so, and throws nothing', async () => {
  // A context of its own, where no service worker answers for the module from its cache.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The module's bytes are held back until the click has been made.
  let release;
  const held = new Promise((r) => { release = r; });
  await page.setRequestInterception(true);
  page.on('request', async (request) => {
    if (request.url().endsWith('kv20.wasm')) await held;
    request.continue();
  });
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.kv20 !== undefined);
  for (const id of ['on', 'key-push', 'pause', 'share']) await page.click('#' + id);
  await page.$eval('#speed', (e) => { e.value = '100'; });
  await click(page, 'Set');
  assert.match(await page.$eval('#status', (e) => e.textContent), /Still loading: that input was not given/);
  release();
  await page.waitForSelector('body[data-state="ready"]', { timeout: 10000 });
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'Off · x1');
  await click(page, 'ON');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Starting'));
  assert.deepEqual(errors, []);
  await context.close();
});

test("during a scripted ramp the slider follows the reading the instrument is given", async () => {
  const page = await open(null, undefined, { at: linkOf('0 on\n3 airspeed 90 mph over 10\n') });
  await click(page, 'x10');
  await page.waitForFunction(() => document.getElementById('sensor').value !== '0', { timeout: 10000, polling: 5 });
  const seen = await page.evaluate(async () => {
    const out = [];
    const end = performance.now() + 3000;
    while (performance.now() < end) {
      const v = Number(document.getElementById('sensor').value);
      if (out.at(-1) !== v) out.push(v);
      await new Promise((r) => setTimeout(r, 5));
    }
    return out;
  });
  // What 90 mph comes to, by the airspeed field.
  await page.$eval('#speed', (e) => { e.value = '90'; });
  await click(page, 'Set');
  const end = Number((await page.$eval('#speed-note', (e) => e.textContent)).match(/^Sensor reading (\d+)/)[1]);
  assert.equal(seen.at(-1), end, seen.join(' '));
  assert.ok(seen.length >= 10, `the slider stood at ${seen.join(' ')}`);
  assert.deepEqual(seen, [...seen].sort((a, b) => a - b), 'it only climbs');
  await page.close();
});

test("the airspeed field's note says why an entry is refused, and an empty field sets nothing", async () => {
  const page = await open();
  await click(page, 'x60');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  await page.select('#unit', 'mph');
  for (const [typed, note] of [
    ['100', /^Sensor reading 668\.$/],
    ['', /^Type an airspeed in mph: the field is empty\.$/],
    ['1001', /^Type an airspeed from 0 to 1000 mph\.$/],
    ['12.5', /^Type a whole number of mph\.$/],
    ['-3', /^Type an airspeed from 0 to 1000 mph\.$/],
  ]) {
    await page.$eval('#speed', (e, v) => { e.value = v; }, typed);
    await click(page, 'Set');
    const said = await page.$eval('#speed-note', (e) => e.textContent);
    assert.match(said, note, `typed "${typed}"`);
    // Only the good entry moved the slider; the refused ones left it.
    assert.equal(await page.$eval('#sensor', (e) => e.value), '668', `typed "${typed}"`);
  }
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
  await expectDescribed(page, /^LCD: MAX AIRSPEED: \d+ mph, F1: RESET$/);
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

test('a lesson recorded in the page by doing it passes natively with its own student', async () => {
  const downloads = mkdtempSync(path.join(tmp, 'made-'));
  const page = await open(downloads);
  await click(page, 'x10');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  await click(page, 'Record lesson');
  await page.waitForSelector('#lesson-caption:not([hidden])');
  await page.type('#caption-text', 'Push the knob to open the main menu.');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#caption', (e) => e.textContent), 'Push the knob to open the main menu.');
  // A caption given hands the keys back to the instrument: Enter is the knob's push again.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'lcd');
  await page.keyboard.press('Enter');
  await expectDescribed(page, /MAIN MENU/);
  await page.keyboard.press('ArrowRight');
  await expectDescribed(page, /FLIGHT LOG/);
  // A caption pasted with control characters: they are left out as it comes, and the note says so.
  await page.focus('#caption-text');
  await page.evaluate(() => document.execCommand('insertText', false, 'Now\u0007 push\u0085 it.\u001b'));
  assert.equal(await page.$eval('#caption-text', (e) => e.value), 'Now push it.');
  assert.equal(await page.$eval('#caption-note', (e) => e.textContent),
    "Left out 3 control characters: a lesson's caption holds printable text only.");
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#caption-note', (e) => e.textContent), '');
  await click(page, 'Stop lesson');
  const lesson = await waitForFile(downloads, /^kv20-lesson\.scenario$/);
  const student = await waitForFile(downloads, /^kv20-lesson\.student$/);
  const text = readFileSync(lesson, 'utf8');
  assert.match(text, /^[\d.]+ on$/m);
  assert.match(text, / say Push the knob to open the main menu\.\n/);
  assert.match(text, / wait-text MAIN MENU within 120\n/);
  assert.match(text, / say Now push it\.\n/);
  // Each input after the lesson's caption or wait before it: "after LINE +D INPUT".
  assert.deepEqual(readFileSync(student, 'utf8').split('\n').filter((l) => /^after \d+ \+[\d.]+ /.test(l))
    .map((l) => l.split(' ').slice(3).join(' ')), ['key push', 'key cw']);
  if (!existsSync(native)) assert.fail(`the native runner ${native} is not built`);
  const played = spawnSync(native, [lesson, '--student', student], { encoding: 'utf8' });
  assert.equal(played.status, 0, played.stdout + played.stderr + '\n' + text);
  assert.match(played.stdout, /scenario: [2-9] passed, 0 failed/);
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

test('Enter or Space on a focused control presses it and leaves the LCD alone', async () => {
  const downloads = mkdtempSync(path.join(tmp, 'keys-'));
  const page = await open(downloads);
  await click(page, 'x60');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  const pressed = (sel) => page.$eval(sel, (e) => e.getAttribute('aria-pressed'));
  // Each control with the key that presses it, what it does, and the LCD's words after it: never
  // the main menu, which a push of the knob would open.
  const cases = [
    { sel: '#key-f1', key: 'Enter', words: 'LCD: START FLIGHT, F1: START', back: 'F2' },
    { sel: '#key-cw', key: 'Enter', words: 'LCD: MAX AIRSPEED: 0 mph, F1: RESET', back: 'F2' },
    { sel: '#key-ccw', key: 'Space', words: 'LCD: MAX AIRSPEED: 0 mph, F1: RESET', back: 'F2' },
    { sel: '[data-rate="10"]', key: 'Enter', done: async () => assert.equal(await pressed('[data-rate="10"]'), 'true') },
    { sel: '[data-rate="60"]', key: 'Space', done: async () => assert.equal(await pressed('[data-rate="60"]'), 'true') },
    { sel: '#pause', key: 'Enter', done: async () => assert.equal(await pressed('#pause'), 'true') },
    { sel: '#pause', key: 'Enter', done: async () => assert.equal(await pressed('#pause'), 'false') },
    { sel: '#airspeed button[type=submit]', key: 'Enter',
      done: () => page.waitForFunction(() => /^Sensor reading 668/.test(document.getElementById('speed-note').textContent)) },
    { sel: '#save-png', key: 'Enter', done: () => waitForFile(downloads, /^kv20-lcd-1\.png$/) },
    { sel: '#read-line', key: 'Enter',
      done: () => page.waitForFunction(() => /^Latest line: FF 5 1 80 /.test(document.getElementById('line-said').textContent)) },
  ];
  for (const c of cases) {
    await page.focus(c.sel);
    await page.keyboard.press(c.key);
    if (c.words) await expectDescribed(page, c.words);
    if (c.done) await c.done();
    await sleep(300);
    assert.doesNotMatch(await describe(page), /MAIN MENU/, `${c.key} on ${c.sel}`);
    if (c.back) {
      await page.keyboard.press(c.back);
      await expectDescribed(page, /^LCD: Airspeed \d+ mph/);
    }
  }
  // On the page itself Enter is the knob's push: the first acknowledges the alarm that 100 mph
  // raised, the second opens the menu.
  await page.evaluate(() => document.activeElement.blur());
  await expectDescribed(page, 'LCD: Airspeed 100 mph, alarm');
  await page.keyboard.press('Enter');
  await expectDescribed(page, 'LCD: Airspeed 100 mph');
  await page.keyboard.press('Enter');
  await expectDescribed(page, 'LCD: MAIN MENU: EXIT MENU');
  assert.deepEqual(await page.evaluate(() => window.cspRefusals), []);
  await page.close();
});

test('after a click on ON, Space and Enter do not switch the instrument on again', async () => {
  const page = await open();
  await click(page, 'x60');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
  await page.keyboard.press('ArrowRight');
  await expectDescribed(page, 'LCD: MAX AIRSPEED: 0 mph, F1: RESET');
  await page.keyboard.press('Space');
  await sleep(1000);
  // A restart would show the splash and then the flight screen.
  await expectDescribed(page, 'LCD: MAX AIRSPEED: 0 mph, F1: RESET');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^On/);
  await click(page, 'OFF');
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
  await page.close();
});

test("the LCD's words: the flight screen, the main menu, a list, a value edited, the alarm", async () => {
  const page = await open();
  // Every change of what is said to a screen reader, counted.
  await page.evaluate(() => {
    window.spoken = [];
    new MutationObserver(() => window.spoken.push(document.getElementById('lcd-said').textContent))
      .observe(document.getElementById('lcd-said'), { childList: true, characterData: true, subtree: true });
  });
  assert.equal(await describe(page), 'LCD: blank');
  await click(page, 'x60');
  await click(page, 'ON');
  await expectScreen(page, 'main_rest');
  await expectDescribed(page, 'LCD: Airspeed 0 mph');
  const steps = [
    ['Enter', 'LCD: MAIN MENU: EXIT MENU'],
    ['ArrowRight', 'LCD: MAIN MENU: FLIGHT LOG'],
    ['Enter', 'LCD: FLIGHT LOG: DONE'],
    ['ArrowRight', 'LCD: FLIGHT LOG: VIEW LOG'],
    ['ArrowRight', 'LCD: FLIGHT LOG: ERASE LOG'],
    ['ArrowRight', 'LCD: FLIGHT LOG: HOUR FRACT: MIN'],
    ['Enter', 'LCD: FLIGHT LOG: HOUR FRACT: MIN, editing'],
    ['ArrowRight', 'LCD: FLIGHT LOG: HOUR FRACT: DEC, editing'],
    ['Enter', 'LCD: FLIGHT LOG: HOUR FRACT: DEC'],
  ];
  for (const [key, words] of steps) {
    await page.keyboard.press(key);
    await expectDescribed(page, words);
  }
  // Read aloud once each, and politely; the pane and the slider are not live regions.
  await page.waitForFunction(() => window.spoken.at(-1) === 'FLIGHT LOG: HOUR FRACT: DEC');
  for (const [, words] of steps) {
    assert.equal((await page.evaluate(() => window.spoken)).filter((w) => 'LCD: ' + w === words).length, 1, words);
  }
  assert.equal(await page.$eval('#lcd-said', (e) => e.getAttribute('aria-live')), 'polite');
  const live = await page.$$eval('[aria-live], [role=log], [role=status], output', (es) => es.map((e) => e.id));
  assert.deepEqual(live.filter((id) => ['comm', 'sensor-value'].includes(id)), []);
  // Back to the flight screen by the list's DONE and the menu's EXIT.
  for (const [key, words] of [
    ['ArrowLeft', 'LCD: FLIGHT LOG: ERASE LOG'], ['ArrowLeft', 'LCD: FLIGHT LOG: VIEW LOG'],
    ['ArrowLeft', 'LCD: FLIGHT LOG: DONE'], ['Enter', 'LCD: MAIN MENU: FLIGHT LOG'],
    // A two-line item: its marker is not read as a letter.
    ['ArrowRight', 'LCD: MAIN MENU: DISPLAY SETUP'], ['ArrowLeft', 'LCD: MAIN MENU: FLIGHT LOG'],
    ['ArrowLeft', 'LCD: MAIN MENU: EXIT MENU'], ['Enter', 'LCD: Airspeed 0 mph'],
  ]) {
    await page.keyboard.press(key);
    await expectDescribed(page, words);
  }
  // The alarm: 100 mph is above the high alarm's 80. It is said once when it starts, though the
  // figures blink and the samples come.
  await page.select('#unit', 'mph');
  await page.$eval('#speed', (e) => { e.value = '100'; });
  await click(page, 'Set');
  assert.equal(await page.$eval('#sensor', (e) => e.getAttribute('aria-valuetext')), '100 mph, reading 668');
  await expectDescribed(page, 'LCD: Airspeed 100 mph, alarm');
  // The lamp is named as flashing, not lit and dark in turn.
  await page.waitForFunction(() => document.getElementById('lamp').getAttribute('aria-label') === 'Alarm lamp: flashing');
  await sleep(3000);
  assert.equal(await page.$eval('#lamp', (e) => e.getAttribute('aria-label')), 'Alarm lamp: flashing');
  const spoken = await page.evaluate(() => window.spoken);
  assert.equal(spoken.filter((w) => w.includes('alarm')).length, 1, spoken.join(' | '));
  // Once the airspeed it names has moved on, the paragraph is cleared rather than left stale.
  const [paragraph, label] = await page.evaluate(() =>
    [document.getElementById('lcd-said').textContent, document.getElementById('lcd').getAttribute('aria-label')]);
  assert.ok(paragraph === '' || 'LCD: ' + paragraph === label, `"${paragraph}" while the LCD is "${label}"`);
  await page.close();
});

test('the focus is visible on every control reached by Tab', async () => {
  const page = await open();
  const seen = [];
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Tab');
    const f = await page.evaluate(() => {
      const e = document.activeElement;
      if (e === document.body) return null;
      const style = getComputedStyle(e);
      return { name: e.id || e.textContent.trim() || e.tagName, outline: style.outlineStyle, width: parseFloat(style.outlineWidth) };
    });
    if (!f || seen.some((s) => s.name === f.name)) break;
    seen.push(f);
  }
  assert.ok(seen.length >= 20, `Tab reached ${seen.map((s) => s.name).join(', ')}`);
  assert.deepEqual(seen.filter((f) => f.outline === 'none' || f.width < 2).map((f) => f.name), []);
  // The LCD's ring stands out at least 3:1 from the faceplate's bezel around it (#48474c), and its
  // inner ring from the LCD's light panel (#c8c8c8).
  await page.focus('#key-f1');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const ring = await page.$eval('#lcd', (e) => e === document.activeElement && [getComputedStyle(e).outlineColor, getComputedStyle(e).boxShadow]);
  assert.ok(ring, 'Shift+Tab from F1 reaches the LCD');
  const luminance = (css) => {
    const [r, g, b] = css.match(/\d+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  assert.ok(contrast(ring[0], 'rgb(72, 71, 76)') >= 3, `the ring ${ring[0]} against the bezel`);
  assert.ok(contrast(ring[1], 'rgb(200, 200, 200)') >= 3, `the inner ring ${ring[1]} against the panel`);
  await page.close();
});

// axe-core in the page, on the whole document.
async function axe(page) {
  await page.addScriptTag({ path: axeSource });
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
}

test('axe-core finds no violation: off, on, in a menu, at 1280 and at 360 pixels', async () => {
  for (const [name, viewport] of [['1280 px', WIDE], ['360 px', PHONE]]) {
    const page = await open(null, viewport, { bypassCsp: true });
    const found = [];
    const check = async (state) => found.push(...(await axe(page)).map((v) => `${name}, ${state}: ${v}`));
    await check('off');
    await click(page, 'x60');
    await click(page, 'ON');
    await expectScreen(page, 'main_rest');
    await check('on');
    await page.keyboard.press('Enter');
    await expectDescribed(page, 'LCD: MAIN MENU: EXIT MENU');
    await check('in the main menu');
    // A lesson from a link with its caption, a failed check and the result to save.
    await page.goto(base + linkOf('0 on\n0 say Push the knob.\n0 expect-text NOTHING SUCH\n1 wait-text EXIT within 60\n'));
    await waitCaption(page, 'Push the knob.');
    await page.waitForSelector('#failures li');
    await check('a lesson with a caption and a failed check');
    assert.deepEqual(found, []);
    await page.close();
  }
  figures.push('axe-core 4.14.1: no violation off, on, in the main menu and in a lesson at 1280 and 360 px');
});

// Where a finger lands for each control: its own box, or its label's for a check box.
const targets = () =>
  Array.from(document.querySelectorAll('button, a[href], input, select, textarea, [tabindex]'))
    .filter((e) => e.getClientRects().length && !e.closest('.sr-only'))
    .map((e) => {
      const box = (e.type === 'checkbox' ? e.closest('label') : e).getBoundingClientRect();
      return {
        name: e.id || e.getAttribute('aria-label') || e.textContent.trim() || e.outerHTML.slice(0, 40),
        x: box.left + window.scrollX, y: box.top + window.scrollY, width: box.width, height: box.height,
      };
    });

test('every control is at least 44 by 44 pixels on a 360 pixel wide phone', async () => {
  const page = await open(null, PHONE);
  const small = (await page.evaluate(targets)).filter((t) => t.width < 44 || t.height < 44);
  assert.deepEqual(small.map((t) => `${t.name}: ${t.width.toFixed(0)} x ${t.height.toFixed(0)}`), []);
  await page.close();
});

test('on a phone on its side nothing is covered, and ON and OFF are on the first screen', async () => {
  const page = await open(null, LANDSCAPE);
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(wide <= LANDSCAPE.width, `the page is ${wide} px wide`);
  for (const id of ['on', 'off', 'key-cw', 'key-ccw', 'key-f1', 'key-push', 'key-f2']) {
    const box = await page.$eval('#' + id, (e) => e.getBoundingClientRect().toJSON());
    assert.ok(box.top >= 0 && box.bottom <= LANDSCAPE.height, `#${id} reaches from ${box.top} to ${box.bottom}`);
  }
  // Each control scrolled to the middle of the screen is what a tap at its centre reaches.
  const covered = await page.evaluate(async () => {
    const out = [];
    for (const e of document.querySelectorAll('button, input, select, canvas, #comm')) {
      if (!e.getClientRects().length) continue;
      e.scrollIntoView({ block: 'center', inline: 'center' });
      await new Promise((r) => requestAnimationFrame(r));
      const b = e.getBoundingClientRect();
      const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
      if (!(hit === e || e.contains(hit) || hit?.contains?.(e) || (hit && hit === e.closest('label')))) {
        out.push(`${e.id || e.textContent.trim()} under ${hit?.tagName}#${hit?.id}`);
      }
    }
    return out;
  });
  assert.deepEqual(covered, []);
  await page.tap('#on');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Starting'));
  await page.close();
});

test('the faceplate is drawn crisp on a dense screen, round, without white corners', async () => {
  const page = await open(null, { ...WIDE, deviceScaleFactor: 2 });
  await page.waitForFunction(() => document.querySelector('#faceplate img').complete);
  // The picture's own pixels (naturalWidth is corrected by the density the page declares).
  const img = await page.$eval('#faceplate img', async (e) => {
    const own = new Image();
    own.src = e.currentSrc;
    await own.decode();
    return { natural: own.naturalWidth, shown: e.getBoundingClientRect().width };
  });
  assert.equal(img.shown, 620);
  assert.ok(img.natural >= img.shown * 2, `a ${img.natural} pixel picture for ${img.shown * 2} device pixels`);
  // The corners of the faceplate show the page's background.
  const box = await page.$eval('#faceplate', (e) => e.getBoundingClientRect().toJSON());
  const shot = readPng(await page.screenshot({ clip: { x: box.x, y: box.y, width: box.width, height: box.height } }));
  const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const [r, g, b] = background.match(/\d+/g).map(Number);
  const last = shot.width - 1;
  for (const [x, y] of [[2, 2], [last - 2, 2], [2, last - 2], [last - 2, last - 2], [40, 40]]) {
    assert.deepEqual(shot.rgb(x, y), [r, g, b], `the pixel at ${x},${y} of the faceplate`);
  }
  // The bezel itself is there: dark at the middle of its left edge.
  assert.ok(shot.rgb(20, shot.height / 2).every((v) => v < 80), `the bezel at the left: ${shot.rgb(20, shot.height / 2)}`);
  await page.close();
});

test('the page can be installed: manifest, icons, theme colour, description, offline files', async () => {
  const page = await open();
  const head = await page.evaluate(() => ({
    manifest: document.querySelector('link[rel=manifest]')?.href,
    theme: document.querySelector('meta[name=theme-color]')?.content,
    description: document.querySelector('meta[name=description]')?.content,
    noscript: document.querySelector('noscript')?.textContent,
    inline: Array.from(document.querySelectorAll('*')).flatMap((e) =>
      Array.from(e.attributes).filter((a) => a.name.startsWith('on')).map((a) => `${e.tagName} ${a.name}`)),
    csp: document.querySelector('meta[http-equiv=Content-Security-Policy]')?.content,
  }));
  assert.match(head.theme, /^#[0-9a-f]{6}$/);
  assert.ok(head.description.length > 40);
  assert.match(head.noscript, /JavaScript/);
  assert.deepEqual(head.inline, []);
  assert.match(head.csp, /script-src 'self' 'wasm-unsafe-eval';/);
  const manifest = await (await fetch(head.manifest)).json();
  for (const field of ['name', 'short_name', 'start_url', 'theme_color', 'background_color']) {
    assert.ok(manifest[field], `the manifest's ${field}`);
  }
  assert.equal(manifest.display, 'standalone');
  assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512']);
  for (const icon of manifest.icons) {
    const png = Buffer.from(await (await fetch(new URL(icon.src, head.manifest))).arrayBuffer());
    const picture = readPng(png);
    assert.equal(`${picture.width}x${picture.height}`, icon.sizes);
    // Drawn from the window's icon: transparent corners around the dark bezel.
    const middle = picture.rgb(picture.width / 2, picture.height / 4);
    assert.ok(middle.every((v) => v < 40), `the face at the icon's top middle: ${middle}`);
  }
  // Chromium reads the manifest as installable and finds no error in it.
  const cdp = await page.createCDPSession();
  const app = await cdp.send('Page.getAppManifest');
  assert.deepEqual(app.errors, []);
  // The offline copy holds what the manifest needs.
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !(await caches.keys()).length; ++i) await new Promise((r) => setTimeout(r, 50));
    const cache = await caches.open((await caches.keys())[0]);
    return (await cache.keys()).map((r) => new URL(r.url).pathname);
  });
  for (const f of ['/manifest.webmanifest', '/icon-192.png', '/icon-512.png', '/faceplate-1240.jpg', '/app.js',
    '/lessons/index.json', '/lessons/take-off-speed.scenario', '/lessons/menu-tour/main.pbm']) {
    assert.ok(cached.includes(f), `${f} among ${cached.join(' ')}`);
  }
  assert.deepEqual(await page.evaluate(() => window.cspRefusals), []);
  await page.close();
});

test('at x60 the page keeps up with the lines on a fifth of a core, the pane bounded', async () => {
  const page = await open();
  await click(page, 'x60');
  await click(page, 'ON');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('On'));
  const busy = async () => (await page.metrics()).TaskDuration;
  const n0 = (await page.evaluate(() => window.kv20.lines().length));
  const t0 = await busy();
  const w0 = Date.now();
  await sleep(25000);
  const n1 = await page.evaluate(() => window.kv20.lines().length);
  const seconds = (Date.now() - w0) / 1000;
  const share = ((await busy()) - t0) / seconds;
  const kept = (n1 - n0) / (seconds * 60);
  figures.push(`x60 over ${seconds.toFixed(0)} s: ${n1 - n0} lines of ${(seconds * 60).toFixed(0)} due ` +
    `(${(kept * 100).toFixed(1)} %), the main thread at ${(share * 100).toFixed(1)} % of a core`);
  assert.ok(kept >= X60_LINES_GOAL, `${(kept * 100).toFixed(1)} % of the lines due`);
  assert.ok(share <= X60_SHARE_GOAL, `${(share * 100).toFixed(1)} % of a core`);
  // The pane holds the last lines only; the page's surface keeps all of them.
  await page.waitForFunction(() => document.getElementById('comm').textContent.endsWith(window.kv20.lines().at(-1) + '\n'));
  const pane = await page.$eval('#comm', (e) => e.textContent.split('\n').length - 1);
  assert.ok(pane <= PANE_LINES && pane >= Math.min(n1, PANE_LINES) - 60, `the pane holds ${pane} lines of ${n1}`);
  // It shows its newest lines (it follows them a frame after they come).
  await page.waitForFunction(() => {
    const e = document.getElementById('comm');
    return e.scrollHeight - e.scrollTop - e.clientHeight < 20;
  }, { timeout: 2000 }).catch(async () => {
    const end = await page.$eval('#comm', (e) => e.scrollHeight - e.scrollTop - e.clientHeight);
    assert.fail(`the pane stands ${end} px above its end`);
  });
  await page.close();
});

const gzipped = (f) => gzipSync(readFileSync(path.join(site, f)), { level: 9 }).length;

// File writing belongs to the native hosts' ports, and the instrument formats its numbers itself:
// no iostreams, locales or floating-point printf in the page.
test(`kv20.wasm + kv20.js are at most ${SIZE_GOAL_KIB} KiB gzipped`, () => {
  const kib = (gzipped('kv20.wasm') + gzipped('kv20.js')) / 1024;
  assert.ok(kib <= SIZE_GOAL_KIB, `${kib.toFixed(1)} KiB`);
});

// What the page was before it lost weight; it must not grow back.
test('kv20.wasm + kv20.js stay under the former 100 KiB', () => {
  const kib = (gzipped('kv20.wasm') + gzipped('kv20.js')) / 1024;
  assert.ok(kib <= 100, `${kib.toFixed(1)} KiB`);
});

test('figures: size, load to first frame, a pass against native, processor use while on', async () => {
  const gz = gzipped;
  const kib = (gz('kv20.wasm') + gz('kv20.js')) / 1024;
  figures.push(`kv20.wasm + kv20.js gzipped (-9): ${kib.toFixed(1)} KiB ` +
    `(${gz('kv20.wasm')} + ${gz('kv20.js')} bytes; goal ${SIZE_GOAL_KIB} KiB)`);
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

  // FlightGear feeding 60 values a second at x1, each a new airspeed, as a fast flight simulator
  // would over its WebSocket.
  const fg = await fakeFlightGear();
  const fed = await open(null, undefined, { at: `?flightgear=127.0.0.1:${fg.port}` });
  await fed.waitForFunction(() => /^On /.test(document.getElementById('status').textContent), { timeout: 20000 });
  for (let i = 0; i < 100 && !fg.heard.length; ++i) await sleep(50);
  const node = '/instrumentation/airspeed-indicator/indicated-speed-kt';
  let sent = 0;
  const feed = setInterval(() => {
    const value = 80 + 40 * Math.sin(sent++ / 60);
    fg.send(JSON.stringify({ path: node, name: 'indicated-speed-kt', value, type: 'double', index: 0, ts: 2, nChildren: 0 }));
  }, 1000 / 60);
  await sleep(2000);
  const f0 = await (async () => (await fed.metrics()).TaskDuration)();
  const s0 = sent;
  const v0 = Date.now();
  await sleep(10000);
  const fedShare = ((await fed.metrics()).TaskDuration - f0) / ((Date.now() - v0) / 1000);
  const rate = (sent - s0) / ((Date.now() - v0) / 1000);
  clearInterval(feed);
  figures.push(`FlightGear at ${rate.toFixed(0)} values a second, x1, over 10 s: the main thread at ` +
    `${(fedShare * 100).toFixed(1)} % of a core (goal 20 %), the status "${await fed.$eval('#status', (e) => e.textContent.replace(/\s+/g, ' ').trim())}"`);
  fg.close();
  await fed.close();
});
