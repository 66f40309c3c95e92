// e2e.test.mjs: the browser build in headless Chromium, served from 127.0.0.1, driven by real key
// presses. Run with node's own test runner:
//   KEST_WEB_DIR=build/web KEST_REPLAY=build/release/tools/replay/kestrovan-replay \
//     node --test --test-concurrency=1 tests/web/e2e.test.mjs
// Figures (time to the title, frame pacing) are printed as "figure:" lines; nothing is asserted
// about speed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { promises as fs, mkdtempSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';
import { decodeBmp, decodePng, differences, sampleScreen } from './pictures.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const REPLAY = process.env.KEST_REPLAY || 'build/release/tools/replay/kestrovan-replay';
const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
const CONTENT_DIR = process.env.KEST_CONTENT_DIR || path.resolve(WEB_DIR, '../release');
const DATA = '/kestrovan-data';

// Headless Chromium as root on a machine without network: no sandbox, WebGL through the
// software fallback, sound without a gesture (the tests press keys anyway), nothing of
// Chromium's own that would reach out, and no throttling of background tabs' timers.
const CHROMIUM_ARGS = [
  '--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
];

let server;
let scratch;

before(async () => {
  server = await serve(WEB_DIR);
  scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-e2e-'));
});

after(async () => {
  await server?.close();
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

function profile(name) {
  return path.join(scratch, 'profile-' + name);
}

async function launch(userDataDir) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir,
    args: CHROMIUM_ARGS,
    defaultViewport: { width: 800, height: 900, deviceScaleFactor: 1 },
  });
}

// Opens the page and waits until the game runs its frames (or the page says why not).
async function open(browser, url = server.url, { until = 'running', frames = 1 } = {}) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.goto(url);
  await waitState(page, until, frames);
  return page;
}

async function waitState(page, state, frames = 1, timeout = 30000) {
  await page.waitForFunction(
    (s, n) => window.kestrovan && (window.kestrovan.state === s &&
      (s !== 'running' || window.kestrovan.frameStarts.length >= n)),
    { timeout, polling: 50 }, state, frames);
}

// Waits until the game has run n more frames.
async function frames(page, n) {
  const start = await page.evaluate(() => window.kestrovan.frameCount());
  await page.waitForFunction((s, k) => window.kestrovan.frameCount() >= s + k,
                             { timeout: 30000, polling: 20 }, start, n);
}

// A real key press held for a few frames, as a player's finger does.
async function press(page, code, holdFrames = 3) {
  await page.keyboard.down(code);
  await frames(page, holdFrames);
  await page.keyboard.up(code);
  await frames(page, 2);
}

async function readData(page, name) {
  return page.evaluate((file) => {
    try {
      return FS.readFile(file, { encoding: 'utf8' });
    } catch {
      return null;
    }
  }, `${DATA}/${name}`);
}

async function readBytes(page, name) {
  const bytes = await page.evaluate((file) => {
    try {
      return Array.from(FS.readFile(file));
    } catch {
      return null;
    }
  }, `${DATA}/${name}`);
  return bytes && Buffer.from(bytes);
}

// The best scores in "score.ini": 32 records of 30 bytes, each starting with the best score
// and the GREAT, GOOD, BAD and POOR counts of that play (32-bit little-endian).
function bestScores(bytes) {
  const scores = [];
  for (let i = 0; bytes && i < 32 && (i + 1) * 30 <= bytes.length; ++i)
    scores.push(bytes.readInt32LE(i * 30));
  return scores;
}

async function canvasPicture(page) {
  const canvas = await page.$('#canvas');
  return sampleScreen(decodePng(await canvas.screenshot({ type: 'png' })), 120, 160);
}

test('the title appears and shows the same pixels as the replay tool\'s picture of it',
     async () => {
  const browser = await launch(profile('title'));
  try {
    const page = await open(browser, server.url, { frames: 1 });
    const firstFrame = await page.evaluate(() => window.kestrovan.firstFrameMs);
    console.log(`figure: page opened to the title drawn: ${firstFrame.toFixed(0)} ms`);
    // Settled: the title's cursor has eased into place long before frame 240.
    await frames(page, 240);
    const shot = path.join(scratch, 'title.bmp');
    execFileSync(REPLAY, ['--from-title', '--max-frames', '240', '--shot', `240:${shot}`],
                 { stdio: 'ignore' });
    const expected = decodeBmp(readFileSync(shot));
    const diff = differences(await canvasPicture(page), expected);
    assert.equal(diff.count, 0, `${diff.count} pixels differ:\n${diff.lines.join('\n')}`);

    // Frame pacing over 600 frames: the game's own schedule whatever the display does.
    await frames(page, 610);
    const starts = await page.evaluate(() => window.kestrovan.frameStarts.slice(-601));
    const periods = starts.slice(1).map((t, i) => t - starts[i]);
    const mean = (starts[600] - starts[0]) / 600;
    // Frame k is due one budget (16, 17, 17 ms in turn) after frame k-1 started. The page does
    // not see the frame counter, so the phase of the pattern is the one that fits best.
    const onTime = Math.max(...[0, 1, 2].map((phase) => periods.filter(
      (p, i) => Math.abs(p - [16, 17, 17][(i + phase) % 3]) <= 2).length)) / periods.length;
    console.log(`figure: mean frame period over 600 frames: ${mean.toFixed(3)} ms; ` +
                `frames within 2 ms of their budget: ${(onTime * 100).toFixed(1)} %`);
  } finally {
    await browser.close();
  }
});

test('W and Q change the canvas size and the tab title through the zoom steps', async () => {
  const browser = await launch(profile('zoom'));
  try {
    const page = await open(browser);
    await frames(page, 30);
    const size = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.getBoundingClientRect().width, height: c.getBoundingClientRect().height,
               title: document.title };
    });
    const first = await size();
    assert.match(first.title, /^Kestrovan VANTREL/);
    await press(page, 'KeyW');
    const bigger = await size();
    assert.ok(bigger.width > first.width, `W: ${JSON.stringify([first, bigger])}`);
    assert.equal(bigger.width * 4, bigger.height * 3, 'the picture keeps its 3:4 shape');
    assert.notEqual(bigger.title, first.title, 'the caption names the zoom');
    await press(page, 'KeyQ');
    assert.deepEqual(await size(), first);
  } finally {
    await browser.close();
  }
});

test('a second tab says the game is already open and starts nothing', async () => {
  const browser = await launch(profile('tabs'));
  try {
    await open(browser);
    const second = await open(browser, server.url, { until: 'already-open' });
    const text = await second.$eval('#status', (e) => e.textContent);
    assert.match(text, /already open/);
    assert.equal(await second.$eval('#canvas', (e) => getComputedStyle(e).display), 'none');
  } finally {
    await browser.close();
  }
});

test('a play with real key presses sets a record that outlives a reload and a browser restart',
     async () => {
  const dir = profile('records');
  let browser = await launch(dir);
  let record;
  try {
    const page = await open(browser);
    const before = bestScores(await readBytes(page, 'score.ini'));
    // Title: start; song select: the first song; play it to its end (about two minutes),
    // striking the lanes in turn. The record is written when the chart ends.
    await frames(page, 20);
    await press(page, 'Space');
    await frames(page, 90);
    await press(page, 'Enter');
    // The three lanes' default keys: Z, X and left Shift.
    const lanes = ['KeyZ', 'KeyX', 'ShiftLeft'];
    const deadline = Date.now() + 300000;
    for (let i = 0; Date.now() < deadline; ++i) {
      await press(page, lanes[i % 3], 2);
      record = await readBytes(page, 'score.ini');
      if (bestScores(record).some((score, id) => score > (before[id] || 0))) break;
    }
    const after = bestScores(record);
    assert.ok(after.some((score, id) => score > (before[id] || 0)),
              `the play set a best score: ${JSON.stringify(after)}`);
    await page.evaluate(() => window.kestrovan.synced());
    await page.reload();
    await waitState(page, 'running');
    assert.deepEqual(await readBytes(page, 'score.ini'), record, 'after a reload');
  } finally {
    await browser.close();
  }
  browser = await launch(dir);
  try {
    const page = await open(browser);
    assert.deepEqual(await readBytes(page, 'score.ini'), record, 'after the browser restarted');
  } finally {
    await browser.close();
  }
});

test('Escape twice on the title ends the game with its files saved, and it starts again',
     async () => {
  const browser = await launch(profile('quit'));
  try {
    const page = await open(browser);
    // A fresh profile: the score file is created empty at the start and filled when saved.
    assert.equal((await readBytes(page, 'score.ini'))?.length, 0);
    await frames(page, 20);
    await press(page, 'Escape');
    // The second press ends the game: no more frames to wait for.
    await page.keyboard.down('Escape');
    await waitState(page, 'ended');
    await page.keyboard.up('Escape');
    await page.waitForSelector('#status button', { visible: true });
    assert.match(await page.$eval('#status', (e) => e.textContent), /ended/);
    await page.evaluate(() => window.kestrovan.synced());
    assert.equal((await readBytes(page, 'score.ini'))?.length, 960, 'the scores were saved');
    // Started again: the files come back from the browser's storage.
    await Promise.all([page.waitForNavigation(), page.click('#status button')]);
    await waitState(page, 'running', 5);
    assert.equal((await readBytes(page, 'score.ini'))?.length, 960, 'the scores were kept');
    assert.match(await readData(page, 'kest.ini'), /KeyConfig/);
  } finally {
    await browser.close();
  }
});

test('a missing sheet shows the error dialog, writes the error line and ends the game',
     async () => {
  // The same page with a content package that lacks one picture sheet.
  const site = path.join(scratch, 'broken-site');
  const image = path.join(scratch, 'broken-image');
  await fs.mkdir(site, { recursive: true });
  await fs.cp(path.join(CONTENT_DIR, 'image'), image, { recursive: true, dereference: true });
  const sheets = (await fs.readdir(image)).filter((n) => n.endsWith('.bmp')).sort();
  await fs.rm(path.join(image, sheets[0]));
  for (const name of ['index.html', 'page.js', 'touch.js', 'kestrovan.js', 'kestrovan.wasm'])
    await fs.symlink(path.join(WEB_DIR, name), path.join(site, name));
  execFileSync(process.env.KEST_PYTHON || 'python3',
               [process.env.KEST_FILE_PACKAGER || '/usr/share/emscripten/tools/file_packager.py',
                'kestrovan.data', '--preload', `${image}@/kestrovan/image`,
                '--js-output=kestrovan.data.js'],
               { cwd: site, stdio: 'ignore' });
  const broken = await serve(site);
  const browser = await launch(profile('broken'));
  try {
    const page = await browser.newPage();
    await page.goto(broken.url);
    await page.waitForSelector('#dialog[open]', { timeout: 30000 });
    const text = await page.$eval('#dialog', (e) => e.textContent);
    assert.match(text, /error\.txt/);
    await page.evaluate(() => window.kestrovan.synced());
    const line = await readData(page, 'error.txt');
    assert.match(line || '', /ErrorNo\.53 .*@/);
    assert.ok(line.includes(sheets[0]) || /File not found/.test(line), line);
    await page.click('#dialog-ok');
    await page.waitForSelector('#status button', { visible: true });
    assert.match(await page.$eval('#status', (e) => e.textContent), /ended/);
  } finally {
    await browser.close();
    await broken.close();
  }
});
