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
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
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
