// e2e.test.mjs: the browser build in headless Chromium, served from 127.0.0.1, driven by real key
// presses; the main rows (the title, a play by keys and its record after a reload, the storage's
// faults, the sound starting) also in Debian's Firefox ESR, driven over WebDriver BiDi. Run with
// node's own test runner:
//   KEST_WEB_DIR=build/web KEST_REPLAY=build/release/tools/replay/kestrovan-replay \
//     node --test --test-concurrency=1 tests/web/e2e.test.mjs
// Figures (time to the title, frame pacing) are printed as "figure:" lines; nothing is asserted
// about speed. What an engine cannot do here is reported as a skipped test with the reason.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { promises as fs, mkdtempSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';
import { decodeBmp, decodePng, differences, sampleScreen } from './pictures.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const REPLAY = process.env.KEST_REPLAY || 'build/release/tools/replay/kestrovan-replay';
const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.KEST_FIREFOX || '/usr/bin/firefox-esr';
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

// The engines the main rows run in. Firefox is driven over WebDriver BiDi, which names a key by
// the character it types rather than by its place on the keyboard, and whose "Enter" is the
// keypad's (the main keyboard's is its "Return", \uE006).
const ENGINES = [
  { name: 'Chromium', label: '', keys: {} },
  {
    name: 'Firefox ESR', label: 'in Firefox ESR: ', browser: 'firefox', executablePath: FIREFOX,
    keys: { Space: ' ', Enter: '\uE006', KeyZ: 'z', KeyX: 'x', KeyW: 'w', KeyQ: 'q' },
    // Sound without a gesture, as Chromium's flag above.
    prefs: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
  },
];
const CHROMIUM_ENGINE = ENGINES[0];

// Why an engine cannot run here, or null.
async function missing(engine) {
  if (!engine.executablePath) return null;
  try {
    await fs.access(engine.executablePath);
    return null;
  } catch {
    return `${engine.executablePath} is not installed`;
  }
}

async function launch(userDataDir, engine = CHROMIUM_ENGINE) {
  const options = engine.browser
    ? { browser: engine.browser, executablePath: engine.executablePath,
        extraPrefsFirefox: engine.prefs }
    : { executablePath: CHROMIUM, args: CHROMIUM_ARGS };
  const browser = await puppeteer.launch({
    ...options, headless: true, userDataDir,
    defaultViewport: { width: 800, height: 900, deviceScaleFactor: 1 },
  });
  browser.kestEngine = engine;
  return browser;
}

// Opens the page and waits until the game runs its frames (or the page says why not).
async function open(browser, url = server.url, { until = 'running', frames = 1 } = {}) {
  const page = await newPage(browser);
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

async function newPage(browser) {
  const page = await browser.newPage();
  page.kestEngine = browser.kestEngine;
  return page;
}

// The key the engine's driver types for a key code.
const key = (page, code) => page.kestEngine.keys[code] || code;

// A real key press held for a few frames, as a player's finger does.
async function press(page, code, holdFrames = 3) {
  await page.keyboard.down(key(page, code));
  await frames(page, holdFrames);
  await page.keyboard.up(key(page, code));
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

// The files the page keeps in IndexedDB, read straight from its database by a page of the same
// site that runs no game: { path: { time, mode, bytes } }.
async function storedFiles(browser) {
  return probe(browser, (db) => new Promise((resolve, reject) => {
    const open = indexedDB.open(db);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const files = {};
      const cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) {
          open.result.close();
          resolve(files);
          return;
        }
        files[at.key] = { time: +at.value.timestamp, mode: at.value.mode,
                          bytes: at.value.contents ? Array.from(at.value.contents) : null };
        at.continue();
      };
    };
  }), DATA);
}

function storedText(files, name) {
  const file = files[`${DATA}/${name}`];
  return file && Buffer.from(file.bytes).toString('latin1');
}

// Replaces a stored file's text (with a new time, as a save by the game would).
async function storeText(browser, name, text) {
  await probe(browser, (db, key, value) => new Promise((resolve, reject) => {
    const open = indexedDB.open(db);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      const old = files.get(key);
      old.onsuccess = () => files.put({ ...old.result, timestamp: new Date(),
                                        contents: new TextEncoder().encode(value) }, key);
      tx.oncomplete = () => {
        open.result.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  }), DATA, `${DATA}/${name}`, text);
}

async function probe(browser, fn, ...args) {
  const page = await newPage(browser);
  try {
    await page.goto(server.url + 'probe');
    return await page.evaluate(fn, ...args);
  } finally {
    await page.close();
  }
}

// A profile whose stored "kest.ini" binds the lanes' slots to the given scan codes: a first
// session writes the default files, then they are changed in the storage.
async function profileWithLanes(name, codes, engine = CHROMIUM_ENGINE) {
  const dir = profile(name);
  let browser = await launch(dir, engine);
  try {
    const page = await open(browser);
    await page.evaluate(() => window.kestrovan.synced());
  } finally {
    await browser.close();
  }
  browser = await launch(dir, engine);
  try {
    let ini = storedText(await storedFiles(browser), 'kest.ini');
    for (const [slot, code] of Object.entries(codes))
      ini = ini.replace(new RegExp(`^${slot}=.*$`, 'm'), `${slot}=${code}`);
    await storeText(browser, 'kest.ini', ini);
  } finally {
    await browser.close();
  }
  return dir;
}

// Opens the page with a script run before the page's own (a fault of the browser's storage).
async function openWith(browser, script, options) {
  const page = await newPage(browser);
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.evaluateOnNewDocument(script);
  await page.goto(server.url);
  await waitState(page, options?.until || 'running', options?.frames || 1);
  return page;
}

// What the page hears when its tab is hidden (the player switched tabs), and when it is closed.
async function hide(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    delete document.visibilityState;
  });
}

async function leave(page) {
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
}

// Escape twice on the title: the game ends; resolves to the end screen's text.
async function quit(page) {
  await frames(page, 20);
  await press(page, 'Escape');
  await page.keyboard.down('Escape');
  await waitState(page, 'ended');
  await page.keyboard.up('Escape');
  await page.waitForSelector('#status button', { visible: true, timeout: 30000 });
  return page.$eval('#status', (e) => e.textContent);
}

const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const shown = (page, selector) => page.$eval(selector, (e) => !e.hidden &&
                                             getComputedStyle(e).display !== 'none');

for (const engine of ENGINES) {
  test(`${engine.label}the title appears and shows the same pixels as the replay tool's ` +
       'picture of it', async (t) => {
    const why = await missing(engine);
    if (why) {
      t.skip(why);
      return;
    }
    const browser = await launch(profile(`title-${engine.name}`), engine);
    try {
      const page = await open(browser, server.url, { frames: 1 });
      const firstFrame = await page.evaluate(() => window.kestrovan.firstFrameMs);
      console.log(`figure: ${engine.name}: page opened to the title drawn: ` +
                  `${firstFrame.toFixed(0)} ms`);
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
      console.log(`figure: ${engine.name}: mean frame period over 600 frames: ` +
                  `${mean.toFixed(3)} ms; frames within 2 ms of their budget: ` +
                  `${(onTime * 100).toFixed(1)} %`);
    } finally {
      await browser.close();
    }
  });
}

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

for (const engine of ENGINES) {
  test(`${engine.label}a play with real key presses sets a record that outlives a reload and a ` +
       'browser restart', async (t) => {
    const why = await missing(engine);
    if (why) {
      t.skip(why);
      return;
    }
    const dir = profile(`records-${engine.name}`);
    let browser = await launch(dir, engine);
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
    browser = await launch(dir, engine);
    try {
      const page = await open(browser);
      assert.deepEqual(await readBytes(page, 'score.ini'), record, 'after the browser restarted');
    } finally {
      await browser.close();
    }
  });
}

test('Escape twice on the title ends the game with its files saved, and it starts again',
     async () => {
  const browser = await launch(profile('quit'));
  try {
    const page = await open(browser);
    // The page asked the browser to keep its storage (whatever the answer).
    await page.waitForFunction(() => typeof window.kestrovan.persisted === 'boolean');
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
  const pageFiles = (await fs.readFile(path.join(WEB_DIR, 'page-files.txt'), 'utf8'))
    .split('\n').filter((name) => name);
  for (const name of [...pageFiles, 'kestrovan.js', 'kestrovan.wasm', 'kestrovan.wasm.gz'])
    await fs.symlink(path.join(WEB_DIR, name), path.join(site, name));
  execFileSync(process.env.KEST_PYTHON || 'python3',
               [process.env.KEST_FILE_PACKAGER || '/usr/share/emscripten/tools/file_packager.py',
                'kestrovan.data', '--preload', `${image}@/kestrovan/image`,
                '--js-output=kestrovan.data.js'],
               { cwd: site, stdio: 'ignore' });
  await fs.writeFile(path.join(site, 'kestrovan.data.gz'),
                     gzipSync(await fs.readFile(path.join(site, 'kestrovan.data'))));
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

// ---- the browser's storage ----------------------------------------------------------------------

// Faults of the browser's storage at the start, each made by a script that runs before the page.
const unreadableStorage = [
  {
    name: 'the first open of the database fails',
    fault: () => {
      const open = IDBFactory.prototype.open;
      let failed = false;
      IDBFactory.prototype.open = function (...args) {
        if (failed) return open.apply(this, args);
        failed = true;
        throw new DOMException('The storage is not available.', 'UnknownError');
      };
    },
  },
  {
    name: 'the connection is lost at the first read',
    fault: () => {
      const transaction = IDBDatabase.prototype.transaction;
      let failed = false;
      IDBDatabase.prototype.transaction = function (...args) {
        if (failed) return transaction.apply(this, args);
        failed = true;
        throw new DOMException('The database connection is closing.', 'InvalidStateError');
      };
    },
  },
];

for (const engine of ENGINES) {
  for (const [i, c] of unreadableStorage.entries()) {
    test(`${engine.label}storage that cannot be read at the start (${c.name}): the page says so ` +
         'and the stored files stay byte for byte', async (t) => {
      const why = await missing(engine);
      if (why) {
        t.skip(why);
        return;
      }
      const dir = await profileWithLanes(`unreadable-${i}-${engine.name}`, { 0: 30 }, engine);
      const browser = await launch(dir, engine);
      try {
        const stored = await storedFiles(browser);
        assert.match(storedText(stored, 'kest.ini'), /^0=30$/m);
        const page = await openWith(browser, c.fault, { frames: 5 });
        const notice = await page.evaluate(() => {
          const line = document.getElementById('notice');
          return line && !line.hidden ? line.textContent : '(no line)';
        });
        // The game runs on the defaults it wrote into the page's folder; a hidden tab, the end of
        // the game and a closed tab each save them there, and none copies them to the storage.
        assert.match(await readData(page, 'kest.ini'), /^0=44$/m);
        await hide(page);
        const end = await quit(page);
        await leave(page);
        await page.evaluate(() => window.kestrovan.synced());
        await page.close();
        assert.deepEqual(await storedFiles(browser), stored);
        assert.match(notice, /could not be read.*left as they are/);
        assert.match(end, /Nothing was saved/);
      } finally {
        await browser.close();
      }
    });
  }
}

test('a tab whose game ended writes nothing when hidden or closed after another tab saved',
     async () => {
  const browser = await launch(profile('ended-tab'));
  try {
    const ended = await open(browser);
    assert.match(await quit(ended), /are saved/);
    // The lock is free: a new tab runs the game, saves newer files and is closed (so that
    // nothing it does later hides what the ended tab does).
    const newer = await open(browser);
    await newer.evaluate((file) => {
      FS.writeFile(file, FS.readFile(file, { encoding: 'utf8' }) + '; newer\n');
      Module.kestSync();
      return window.kestrovan.synced();
    }, `${DATA}/kest.ini`);
    await newer.close();
    assert.match(storedText(await storedFiles(browser), 'kest.ini'), /; newer/);
    await hide(ended);
    await leave(ended);
    await ended.evaluate(() => window.kestrovan.synced());
    await ended.close();
    assert.match(storedText(await storedFiles(browser), 'kest.ini'), /; newer/);
  } finally {
    await browser.close();
  }
});

// Copies to the storage that fail once the game runs, switched on and off through
// window.kestFault: a transaction that never answers, a store over its quota.
const saveFaults = () => {
  window.kestFault = null;
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
    const tx = transaction.call(this, names, mode, ...rest);
    if (mode === 'readwrite' && window.kestFault === 'silent') {
      for (const handler of ['oncomplete', 'onerror', 'onabort'])
        Object.defineProperty(tx, handler, { set() {}, get() { return null; } });
    }
    return tx;
  };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.kestFault === 'quota')
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return put.apply(this, args);
  };
};

for (const engine of ENGINES) {
  for (const fault of ['silent', 'quota']) {
    test(`${engine.label}a copy to the storage that fails (${fault}) ends in time, is shown, is ` +
         'tried again at the next save, and the end screen says the files were not saved',
         async (t) => {
      const why = await missing(engine);
      if (why) {
        t.skip(why);
        return;
      }
      const browser = await launch(profile(`save-${fault}-${engine.name}`), engine);
      try {
        const page = await openWith(browser, saveFaults);
        await page.evaluate(() => window.kestrovan.synced());
        const bound = await page.evaluate(() => window.kestrovan.saveTimeoutMs);
        await page.evaluate((f) => { window.kestFault = f; }, fault);
        // Hidden: the game saves and the page copies the files.
        await hide(page);
        await page.waitForSelector('#notice:not([hidden])', { timeout: 20000 });
        assert.match(await text(page, '#notice'), /failed.*tries again at its next save/);
        const failed = await page.evaluate(() => window.kestrovan.saves.at(-1));
        console.log(`figure: ${engine.name}: a failing copy (${fault}) ended after ` +
                    `${failed.ms.toFixed(0)} ms`);
        assert.equal(failed.ok, false);
        assert.ok(failed.ms <= bound + 1000, `${failed.ms} ms`);
        // The storage works again: the next save copies the files and the line goes.
        await page.evaluate(() => { window.kestFault = null; });
        const before = await page.evaluate(() => window.kestrovan.saves.length);
        await hide(page);
        await page.waitForFunction((n) => window.kestrovan.saves.length > n, {}, before);
        assert.equal(await page.evaluate(() => window.kestrovan.synced()), true);
        assert.equal(await shown(page, '#notice'), false);
        // The last copy fails: the end screen says so.
        await page.evaluate((f) => { window.kestFault = f; }, fault);
        const end = await quit(page);
        assert.match(end, /could not be saved/);
        assert.doesNotMatch(end, /are saved/);
      } finally {
        await browser.close();
      }
    });
  }
}

// ---- the sound ------------------------------------------------------------------------------------

for (const engine of ENGINES) {
  test(`${engine.label}the sound starts with the first key press and plays the song's voices`,
       async (t) => {
      const why = await missing(engine);
      if (why) {
        t.skip(why);
        return;
      }
      const browser = await launch(profile(`sound-${engine.name}`), engine);
      try {
        const page = await open(browser);
        // The context is made once the browser's audio engine answered the page (or at the
        // first gesture): soon after the title, without holding it.
        await page.waitForFunction(() => !!window.kestrovanSound.context ||
                                         window.kestrovanSound.silentWhy() !== null,
                                   { timeout: 10000, polling: 50 }).catch(() => {});
        const made = await page.evaluate(() => ({
          made: !!window.kestrovanSound.context, silent: window.kestrovanSound.silentWhy(),
        }));
        assert.ok(made.made, `an audio context was made (${made.silent})`);
        await frames(page, 20);
        await press(page, 'Space');
        const running = await page.waitForFunction(
          () => window.kestrovanSound.context.state === 'running', { timeout: 5000, polling: 50 })
          .then(() => true, () => false);
        const state = await page.evaluate(() => window.kestrovanSound.context.state);
        if (!running) {
          // The page did all it can: the hint says what to do, and the game goes on.
          assert.equal(await page.$eval('#sound-hint', (e) => (e.hidden ? '' : e.textContent)),
                       'Click or press a key to start');
          t.skip(`${engine.name} here gives the page no running audio output: its AudioContext ` +
                 `stays "${state}" after a key press (headless, no sound device)`);
          return;
        }
        await frames(page, 90);
        await press(page, 'Enter');
        await page.waitForFunction(() => window.kestrovanSound.voices() > 0,
                                   { timeout: 120000, polling: 50 });
        const sounds = await page.evaluate(() => window.kestrovanSound.sounds());
        assert.ok(sounds.length > 0 && sounds.every((s) => s.kept && s.frames > 0),
                  JSON.stringify(sounds.slice(0, 3)));
        assert.equal(await page.$eval('#sound-hint', (e) => e.hidden), true);
      } finally {
        await browser.close();
      }
  });
}

test('without the browser\'s page locks a second tab starts nothing, and a tab opened after the ' +
     'first closed runs', async () => {
  const noLocks = () => { delete Navigator.prototype.locks; };
  const browser = await launch(profile('no-locks'));
  try {
    const first = await openWith(browser, noLocks);
    const second = await openWith(browser, noLocks, { until: 'already-open' });
    assert.match(await text(second, '#status'), /already open/);
    assert.equal(await second.evaluate(() => typeof FS), 'undefined', 'the game never loaded');
    // Still so after a few heartbeats.
    await second.evaluate(() => new Promise((resolve) => setTimeout(resolve, 2500)));
    assert.equal(await first.evaluate(() => window.kestrovan.state), 'running');
    await second.close();
    await first.close();
    await openWith(browser, noLocks);
  } finally {
    await browser.close();
  }
});

// Pages that cannot start the game, and what they say.
const refusedStarts = [
  {
    name: 'a page opened from a file',
    url: () => 'file://' + path.join(WEB_DIR, 'index.html'),
    says: /has to be served by a web server/,
  },
  {
    name: 'a lock request that throws',
    fault: () => {
      LockManager.prototype.request = () => {
        throw new DOMException('The request is denied.', 'SecurityError');
      };
    },
    says: /refused the lock .*SecurityError/,
  },
  {
    name: 'a lock request that fails',
    fault: () => {
      LockManager.prototype.request = () =>
        Promise.reject(new DOMException('The request is denied.', 'InvalidStateError'));
    },
    says: /refused the lock .*InvalidStateError/,
  },
];

test('a page that cannot start the game says why: ' + refusedStarts.map((c) => c.name).join(', '),
     async () => {
  const browser = await launch(profile('refused'));
  try {
    const wrong = [];
    for (const c of refusedStarts) {
      const page = await browser.newPage();
      if (c.fault) await page.evaluateOnNewDocument(c.fault);
      await page.goto(c.url ? c.url() : server.url);
      await page.waitForFunction(() => window.kestrovan?.state === 'load-error', { timeout: 10000 })
        .catch(() => {});
      const seen = await page.evaluate(() => [window.kestrovan?.state,
                                              document.getElementById('message').textContent,
                                              typeof FS]);
      if (seen[0] !== 'load-error' || !c.says.test(seen[1]) || seen[2] !== 'undefined')
        wrong.push(`${c.name}: ${JSON.stringify(seen)}`);
      await page.close();
    }
    assert.deepEqual(wrong, []);
  } finally {
    await browser.close();
  }
});

test('a crash of the game\'s code while it runs says that the game stopped', async () => {
  const browser = await launch(profile('crash'));
  try {
    const page = await open(browser, server.url, { frames: 5 });
    // The frame call stores whether it ran a frame through a pointer; one far beyond the
    // game's memory makes the store trap.
    await page.evaluate(() => {
      const tick = Module._kest_frame_tick;
      Module._kest_frame_tick = () => tick(0xfffffff0);
    });
    await waitState(page, 'stopped');
    assert.match(await text(page, '#message'),
                 /^The game stopped: RuntimeError: .+\. Reload the page to start it again\.$/);
    await page.waitForFunction(() => window.kestrovan.storage === 'closed');
  } finally {
    await browser.close();
  }
});

// ---- the browser's own keys ---------------------------------------------------------------------

test('the browser keeps its keys; the game keeps its own, a bound F5 and a bound Ctrl',
     async () => {
  // Lane 1 on left Ctrl, lane 2 on F5.
  const browser = await launch(await profileWithLanes('keys', { 0: 29, 1: 63 }));
  try {
    const page = await open(browser, server.url, { frames: 5 });
    // [key, code, modifiers, whether the game takes it (and cancels the browser's action)]
    const keys = [
      ['F5', 'F5', {}, true],
      ['F11', 'F11', {}, false],
      ['F12', 'F12', {}, false],
      ['r', 'KeyR', { ctrlKey: true }, false],
      ['=', 'Equal', { ctrlKey: true }, false],
      ['-', 'Minus', { ctrlKey: true }, false],
      ['0', 'Digit0', { ctrlKey: true }, false],
      ['ArrowLeft', 'ArrowLeft', { altKey: true }, false],
      ['r', 'KeyR', { metaKey: true }, false],
      ['Control', 'ControlLeft', { ctrlKey: true }, true],
      ['Alt', 'AltLeft', { altKey: true }, true],
      ['Shift', 'ShiftLeft', { shiftKey: true }, true],
      ['z', 'KeyZ', {}, true],
      [' ', 'Space', {}, true],
      ['ArrowDown', 'ArrowDown', {}, true],
      ['PageDown', 'PageDown', {}, true],
    ];
    const taken = await page.evaluate((list) => list.map(([key, code, mods]) => {
      const canvas = document.getElementById('canvas');
      const down = new KeyboardEvent('keydown', { key, code, ...mods, bubbles: true,
                                                  cancelable: true });
      canvas.dispatchEvent(down);
      canvas.dispatchEvent(new KeyboardEvent('keyup', { key, code, bubbles: true,
                                                        cancelable: true }));
      return down.defaultPrevented;
    }), keys);
    const wrong = keys.filter((k, i) => taken[i] !== k[3])
      .map(([key, code, mods, game]) => `${JSON.stringify(mods)} ${code}: ` +
           (game ? 'should go to the game' : 'should keep its browser action'));
    assert.deepEqual(wrong, []);
    // A real press of the bound Ctrl alone reaches the game: SDL cancels it.
    await page.evaluate(() => {
      window.kestKeys = [];
      window.addEventListener('keydown',
                              (e) => window.kestKeys.push(`${e.code} ${e.defaultPrevented}`));
    });
    await page.keyboard.down('ControlLeft');
    await page.keyboard.up('ControlLeft');
    await page.waitForFunction(() => window.kestKeys.length > 0);
    assert.deepEqual(await page.evaluate(() => window.kestKeys), ['ControlLeft true']);
    assert.equal(await page.evaluate(() => window.kestrovan.state), 'running');
  } finally {
    await browser.close();
  }
});

// The page knows the bindings only as the game took them: a "kest.ini" the game refuses as a
// whole (a joystick button beyond its 32, in a slot after the four keys) gives the defaults, so
// an F5 bound in the same file stays the browser's.
test('bindings the game refuses leave F5 to the browser, as the game took its defaults',
     async () => {
  const browser = await launch(await profileWithLanes('refused-binding', { 1: 63, 4: 99 }));
  try {
    const page = await open(browser, server.url, { frames: 5 });
    const seen = await page.evaluate(() => {
      const down = new KeyboardEvent('keydown', { key: 'F5', code: 'F5', bubbles: true,
                                                  cancelable: true });
      document.getElementById('canvas').dispatchEvent(down);
      document.getElementById('canvas').dispatchEvent(
        new KeyboardEvent('keyup', { key: 'F5', code: 'F5', bubbles: true, cancelable: true }));
      return { taken: down.defaultPrevented, lanes: window.kestrovan.settings.laneKeys };
    });
    assert.deepEqual(seen, { taken: false, lanes: [44, 45, 42, 57] });
  } finally {
    await browser.close();
  }
});
