// content.test.mjs: the page's content on the wire, in headless Chromium: the title comes with
// the pictures alone, each song's charts and sounds follow in catalogue order, and a song chosen
// before it arrived waits behind the closed wipe, with the page showing its progress, then plays.
// Run with node's own test runner:
//   KEST_WEB_DIR=build/web KEST_CONTENT_DIR=build/release node --test tests/web/content.test.mjs
// Figures are printed as "figure:" lines.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { promises as fs, mkdtempSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
const REPO = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const DATA = '/kestrovan-data';
const CONTENT_DIR = process.env.KEST_CONTENT_DIR || path.resolve(WEB_DIR, '../release');
const CHROMIUM_ARGS = [
  '--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
];
// The whole game, every song included, from a static server that compresses nothing.
const WHOLE_GAME_LIMIT = 10 * 1024 * 1024;

let scratch;
before(() => {
  scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-content-'));
});
after(async () => {
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

async function withPage(name, server, body) {
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: path.join(scratch, name),
    args: CHROMIUM_ARGS, defaultViewport: { width: 800, height: 900, deviceScaleFactor: 1 },
  });
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.log('page error:', e.message));
    await body(page);
  } finally {
    await browser.close();
  }
}

async function frames(page, n) {
  const start = await page.evaluate(() => window.kestrovan.frameCount());
  await page.waitForFunction((s, k) => window.kestrovan.frameCount() >= s + k,
                             { timeout: 30000, polling: 20 }, start, n);
}

async function press(page, code) {
  await page.keyboard.down(code);
  await frames(page, 3);
  await page.keyboard.up(code);
  await frames(page, 2);
}

const running = (page) => page.waitForFunction(
  () => window.kestrovan && window.kestrovan.state === 'running' &&
    window.kestrovan.frameCount() > 0, { timeout: 60000, polling: 50 });

test('the title needs only the pictures; every song follows in catalogue order, the whole game ' +
     'within the limit', async () => {
  const server = await serve(WEB_DIR);
  try {
    await withPage('order', server, async (page) => {
      let beforeTitle = 0;
      let total = 0;
      const packs = [];
      let titleShown = false;
      page.on('response', async (response) => {
        const bytes = Number(response.headers()['content-length'] || 0);
        total += bytes;
        if (!titleShown) beforeTitle += bytes;
        const m = /content\/songs\/([^/]+)\.pack$/.exec(response.url());
        if (m) packs.push(m[1]);
      });
      await page.goto(server.url);
      await running(page);
      titleShown = true;
      const songs = await page.evaluate(() => window.kestrovanContent.songs());
      assert.equal(songs.length > 0, true, 'the game named its songs');
      await page.waitForFunction((n) => window.kestrovanContent.arrivedSongs().length === n,
                                 { timeout: 120000, polling: 100 }, songs.length);
      assert.deepEqual(packs, songs, 'fetched one at a time in catalogue order');
      assert.deepEqual(await page.evaluate(() => window.kestrovanContent.arrivedSongs()), songs);
      // A chart arrives byte for byte; a sound under its own name.
      const first = songs[0];
      const chart = (await fs.readdir(path.join(CONTENT_DIR, 'sound', first)))
        .find((n) => n.endsWith('.kvn'));
      const got = await page.evaluate((file) => Array.from(FS.readFile(file)),
                                      `/kestrovan/sound/${first}/${chart}`);
      assert.deepEqual(Buffer.from(got), readFileSync(path.join(CONTENT_DIR, 'sound', first, chart)));
      console.log(`figure: bytes before the title: ${(beforeTitle / 1048576).toFixed(2)} MB; ` +
                  `the whole game with its ${songs.length} songs: ${(total / 1048576).toFixed(2)} MB`);
      assert.ok(total <= WHOLE_GAME_LIMIT, `the whole game is ${total} bytes`);
    });
  } finally {
    await server.close();
  }
});

test('a song chosen before it arrived waits behind the closed wipe with its progress shown, ' +
     'then plays', async () => {
  // Every song is held back until the test lets them through.
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const server = await serve(WEB_DIR, {
    gate: (name) => (name.startsWith('/content/songs/') ? released : undefined),
  });
  try {
    await withPage('waiting', server, async (page) => {
      await page.goto(server.url);
      await running(page);
      await frames(page, 20);
      await press(page, 'Space');
      await frames(page, 60);
      await press(page, 'Enter');
      // Long after the wipe closed: still waiting, asking, showing the progress, no error.
      await frames(page, 90);
      const waiting = await page.evaluate(() => ({
        asked: window.kestrovanContent.timesAsked(),
        arrived: window.kestrovanContent.arrivedSongs().length,
        shown: !document.getElementById('content-progress').hidden,
        text: document.getElementById('content-progress').textContent,
        dialog: document.getElementById('dialog').open,
      }));
      assert.ok(waiting.asked > 30, `the game asked for its song (${waiting.asked} times)`);
      assert.equal(waiting.arrived, 0);
      assert.ok(waiting.shown, 'the progress is shown');
      assert.match(waiting.text, /Fetching the song/);
      assert.equal(waiting.dialog, false);

      release();
      const song = await page.evaluate(() => window.kestrovanContent.songs()[0]);
      await page.waitForFunction(() => document.getElementById('content-progress').hidden,
                                 { timeout: 30000, polling: 50 });
      assert.equal((await page.evaluate(() => window.kestrovanContent.arrivedSongs()))[0], song,
                   'the chosen song came first');
      // The play runs: frames go on, no error dialog, the game still running.
      await frames(page, 120);
      assert.equal(await page.evaluate(() => document.getElementById('dialog').open), false);
      assert.equal(await page.evaluate(() => window.kestrovan.state), 'running');
      const asked = await page.evaluate(() => window.kestrovanContent.timesAsked());
      await frames(page, 30);
      assert.equal(await page.evaluate(() => window.kestrovanContent.timesAsked()), asked,
                   'the game stopped asking once the song was there');
    });
  } finally {
    release();
    await server.close();
  }
});

// The pictures' package and the game's code go out gzipped; whatever way they arrive, the game
// starts with the same pictures. Each row: how the page meets them, and which files it fetches.
const PACKED_WAYS = [
  { name: 'the page unpacks them', fetched: ['kestrovan.data.gz', 'kestrovan.wasm.gz'] },
  {
    name: 'a server labels them "Content-Encoding: gzip", so the browser unpacked them already',
    headers: (name) => (name.endsWith('.gz') ? { 'Content-Encoding': 'gzip' } : {}),
    fetched: ['kestrovan.data.gz', 'kestrovan.wasm.gz'],
  },
  {
    name: 'a browser that cannot unpack a stream gets the plain files',
    script: () => { delete window.DecompressionStream; },
    fetched: ['kestrovan.data', 'kestrovan.wasm'],
  },
];

for (const way of PACKED_WAYS) {
  test(`the game's packed files: ${way.name}`, async () => {
    const server = await serve(WEB_DIR, { headers: way.headers });
    try {
      await withPage(`packed-${PACKED_WAYS.indexOf(way)}`, server, async (page) => {
        const asked = [];
        page.on('request', (request) => {
          const m = /\/(kestrovan\.(?:data|wasm)(?:\.gz)?)$/.exec(request.url());
          if (m) asked.push(m[1]);
        });
        if (way.script) await page.evaluateOnNewDocument(way.script);
        await page.goto(server.url);
        await running(page);
        await frames(page, 5);
        assert.deepEqual(asked.sort(), way.fetched);
        const picture = await page.evaluate(
          () => Array.from(FS.readFile('/kestrovan/image/title.bmp')));
        assert.deepEqual(Buffer.from(picture),
                         readFileSync(path.join(WEB_DIR, 'content/package/image/title.bmp')));
        assert.deepEqual(await state(page), { dialog: false, state: 'running' });
      });
    } finally {
      await server.close();
    }
  });
}

// A phone's link: 10 Mbit/s down, 40 ms round trip, for every request the page or its service
// worker makes; and a phone's processor: the page's CPU slowed 4x (a mid-range phone). The goals (title within 3 s on the first visit, 1 s on the second) are printed;
// the limits asserted are generous, for a busy machine.
const PHONE_LINK = { bytesPerSecond: 10e6 / 8, roundTripMs: 40 };
const PHONE_CPU_SLOWDOWN = 4;
const FIRST_VISIT_LIMIT_MS = 12000;
const SECOND_VISIT_LIMIT_MS = 6000;

const state = (page) => page.evaluate(() => ({
  dialog: document.getElementById('dialog').open,
  state: window.kestrovan && window.kestrovan.state,
}));

async function titleMs(page, url) {
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: PHONE_CPU_SLOWDOWN });
  await page.goto(url);
  await running(page);
  return page.evaluate(() => window.kestrovan.firstFrameMs);
}

test('on a 10 Mbit/s link: the title soon, the second visit from the page\'s own cache, then ' +
     'every song with the network off', async () => {
  let server = await serve(WEB_DIR, { throttle: PHONE_LINK });
  const port = new URL(server.url).port;
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: path.join(scratch, 'link'),
    args: CHROMIUM_ARGS, defaultViewport: { width: 390, height: 844, deviceScaleFactor: 1 },
  });
  try {
    let page = await browser.newPage();
    const first = await titleMs(page, server.url);
    console.log(`figure: first visit, 10 Mbit/s and 40 ms, CPU slowed 4x: the title drawn ${first.toFixed(0)} ms ` +
                'after the page was opened (goal 3000 ms)');
    assert.ok(first <= FIRST_VISIT_LIMIT_MS, `first visit: ${first} ms`);
    // One complete visit: every song arrives and the service worker keeps it, each file fetched
    // once (the worker keeps the copies the page fetched).
    await page.waitForFunction(() => window.kestrovanContent.offlineReady(),
                               { timeout: 180000, polling: 200 });
    const twice = [...server.served()].filter(([, times]) => times > 1);
    console.log(`figure: first visit: ${server.served().size} files, ` +
                `${twice.length} of them fetched more than once`);
    assert.deepEqual(twice, [], 'nothing fetched twice');
    await page.close();

    page = await browser.newPage();
    const second = await titleMs(page, server.url);
    console.log(`figure: second visit, same link and CPU: the title drawn ${second.toFixed(0)} ms after ` +
                'the page was opened (goal 1000 ms)');
    assert.ok(second <= SECOND_VISIT_LIMIT_MS, `second visit: ${second} ms`);
    await page.close();

    // The network off: nothing answers on the page's address any more.
    await server.close();
    server = null;
    page = await browser.newPage();
    page.on('pageerror', (e) => console.log('page error:', e.message));
    const offline = await titleMs(page, `http://127.0.0.1:${port}/`);
    console.log(`figure: offline, CPU slowed 4x: the title drawn ${offline.toFixed(0)} ms after the page was opened`);
    const songs = await page.evaluate(() => window.kestrovanContent.songs());
    await page.waitForFunction((n) => window.kestrovanContent.arrivedSongs().length === n,
                               { timeout: 60000, polling: 100 }, songs.length);
    // And a play of the first one starts.
    await frames(page, 20);
    await press(page, 'Space');
    await frames(page, 60);
    await press(page, 'Enter');
    await frames(page, 120);
    assert.deepEqual(await state(page), { dialog: false, state: 'running' });
  } finally {
    await browser.close();
    await server?.close();
  }
});

// A new build on the server: the page of the old one keeps running from its cache, its service
// worker fetches the new build's worker and files meanwhile, and the next start is wholly the new
// build, with the old build's cache deleted and the records in the browser's storage kept.
test('a new build replaces the cached one at the next start; the stored records stay',
     async () => {
  const site = path.join(scratch, 'update-site');
  await fs.mkdir(path.join(site, 'content'), { recursive: true });
  for (const name of await fs.readdir(WEB_DIR)) {
    if (/^(index\.html|page-files\.txt|.*\.js|.*\.wasm(\.gz)?|.*\.data(\.gz)?|.*\.png|manifest\.webmanifest)$/
        .test(name) && name !== 'kestrovan-replay.js') {
      await fs.copyFile(path.join(WEB_DIR, name), path.join(site, name));
    }
  }
  await fs.cp(path.join(WEB_DIR, 'content/songs'), path.join(site, 'content/songs'),
              { recursive: true });
  const server = await serve(site);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: path.join(scratch, 'update'),
    args: CHROMIUM_ARGS, defaultViewport: { width: 390, height: 844, deviceScaleFactor: 1 },
  });
  const worker = (page) => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return { caches: await caches.keys(), waiting: !!(registration && registration.waiting),
             build: document.querySelector('meta[name=kest-build]')?.content };
  });
  try {
    // The first build, visited completely.
    let page = await browser.newPage();
    await page.goto(server.url);
    await running(page);
    await page.waitForFunction(() => window.kestrovanContent.offlineReady(),
                               { timeout: 180000, polling: 200 });
    const old = await worker(page);
    assert.equal(old.caches.length, 1);
    // A record the player keeps: a line in the stored "kest.ini", saved the page's way.
    await page.evaluate(async (file) => {
      FS.writeFile(file, FS.readFile(file, { encoding: 'utf8' }) + '; kept across builds\r\n');
      Module.kestSync();
      await window.kestrovan.synced();
    }, `${DATA}/kest.ini`);
    await page.close();

    // The new build: another page and, made from the same files, another worker and version.
    const index = path.join(site, 'index.html');
    await fs.writeFile(index, (await fs.readFile(index, 'utf8'))
      .replace('</head>', '<meta name="kest-build" content="new">\n</head>'));
    execFileSync('bash', [path.join(REPO, 'scripts/web-offline.sh'), site,
                          path.join(REPO, 'src/platform/web/page/sw.js.in')], { stdio: 'ignore' });

    // The next start still runs the old build whole, and finds the new one.
    page = await browser.newPage();
    await page.goto(server.url);
    await running(page);
    assert.equal((await worker(page)).build, undefined, 'the old page, from its cache');
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.waiting);
    }, { timeout: 60000, polling: 200 });
    await page.close();

    // The start after that, once the tab closed (the waiting worker takes over when no page of
    // the old build is open; a player's next start comes long after): the new build, its own
    // cache alone, the record still there.
    page = await browser.newPage();
    const cdp = await page.createCDPSession();
    const versions = new Map();
    cdp.on('ServiceWorker.workerVersionUpdated', ({ versions: list }) => {
      for (const v of list) versions.set(v.versionId, v.status);
    });
    await cdp.send('ServiceWorker.enable');
    const deadline = Date.now() + 30000;
    while (![...versions.values()].includes('activated') ||
           [...versions.values()].includes('installed')) {
      assert.ok(Date.now() < deadline, `the new worker took over: ${JSON.stringify([...versions])}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await page.goto(server.url);
    await running(page);
    const now = await worker(page);
    assert.equal(now.build, 'new');
    assert.equal(now.caches.length, 1);
    assert.notEqual(now.caches[0], old.caches[0]);
    assert.match(await page.evaluate((file) => FS.readFile(file, { encoding: 'utf8' }),
                                     `${DATA}/kest.ini`), /; kept across builds/);
    assert.deepEqual(await state(page), { dialog: false, state: 'running' });
  } finally {
    await browser.close();
    await server.close();
  }
});

test('a service worker that fails to install: the game still starts, fetches its songs and plays ' +
     'from the network', async () => {
  const failing = "self.addEventListener('install', (event) => " +
    "event.waitUntil(Promise.reject(new Error('no room for the cache'))));";
  const server = await serve(WEB_DIR, { body: (name) => (name === '/sw.js' ? failing : undefined) });
  try {
    await withPage('worker-fails', server, async (page) => {
      for (let visit = 0; visit < 2; ++visit) {
        if (visit === 0) await page.goto(server.url);
        else await page.reload();
        await running(page);
        const titleAt = await page.evaluate(() => performance.now());
        const songs = await page.evaluate(() => window.kestrovanContent.songs());
        await page.waitForFunction((n) => window.kestrovanContent.arrivedSongs().length === n,
                                   { timeout: 120000, polling: 100 }, songs.length);
        const worker = await page.evaluate(() => ({
          controlled: !!navigator.serviceWorker.controller,
          offline: window.kestrovanContent.offlineReady(),
        }));
        assert.deepEqual(worker, { controlled: false, offline: false });
        // Without waiting for a worker that will never take over.
        const took = await page.evaluate(() => performance.now()) - titleAt;
        assert.ok(took < 20000, `the songs took ${took} ms`);
      }
      await frames(page, 20);
      await press(page, 'Space');
      await frames(page, 60);
      await press(page, 'Enter');
      await frames(page, 120);
      assert.deepEqual(await state(page), { dialog: false, state: 'running' });
    });
  } finally {
    await server.close();
  }
});

test('the page can be installed: a valid manifest whose icons load at their sizes', async () => {
  const server = await serve(WEB_DIR);
  try {
    await withPage('manifest', server, async (page) => {
      await page.goto(server.url);
      await running(page);
      const href = await page.$eval('link[rel=manifest]', (l) => l.href);
      const manifest = await page.evaluate(async (u) => (await fetch(u)).json(), href);
      for (const key of ['name', 'short_name', 'start_url', 'display', 'orientation',
                         'theme_color', 'background_color']) {
        assert.ok(manifest[key], `the manifest names its ${key}`);
      }
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.orientation, 'portrait');
      const sizes = await page.evaluate(async (list, base) => Promise.all(list.map(async (icon) => {
        const image = new Image();
        image.src = new URL(icon.src, base).href;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}/${icon.sizes}`;
      })), manifest.icons, href);
      assert.deepEqual(sizes.sort(), ['192x192/192x192', '512x512/512x512']);
      // Chromium's own reading of the manifest: no errors, and the icons it would install.
      const cdp = await page.target().createCDPSession();
      const app = await cdp.send('Page.getAppManifest');
      assert.deepEqual(app.errors, [], JSON.stringify(app.errors));
    });
  } finally {
    await server.close();
  }
});
