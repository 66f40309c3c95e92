// start-bench.mjs: how long the page takes to its title on a phone's link (10 Mbit/s, 40 ms round
// trip) with the CPU slowed as on a phone: the first visit, the second (from the service worker's
// cache) and the start with the network off, for one or more builds side by side, in turns, so a
// busy machine weighs on each alike.
//   node tests/web/start-bench.mjs ROUNDS SLOWDOWN WEB_DIR [WEB_DIR...]
// Prints one "figure:" line per build with the medians over the rounds.
import { mkdtempSync, promises as fs } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';

const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
const ARGS = [
  '--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
];
const LINK = { bytesPerSecond: 10e6 / 8, roundTripMs: 40 };
const rounds = Number(process.argv[2] || 3);
const slowdown = Number(process.argv[3] || 4);
const dirs = process.argv.slice(4);
const scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-start-'));

async function titleMs(browser, url) {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  await page.goto(url);
  await page.waitForFunction(() => window.kestrovan && window.kestrovan.firstFrameMs !== null,
                             { timeout: 60000, polling: 50 });
  return { page, ms: await page.evaluate(() => window.kestrovan.firstFrameMs) };
}

// One round for one build: a fresh profile, the three starts.
async function visits(dir, round) {
  let server = await serve(dir, { throttle: LINK });
  const port = new URL(server.url).port;
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, args: ARGS,
    userDataDir: path.join(scratch, `${path.basename(dir)}-${round}`),
    defaultViewport: { width: 390, height: 844, deviceScaleFactor: 1 },
  });
  try {
    const first = await titleMs(browser, server.url);
    await first.page.waitForFunction(() => window.kestrovanContent.offlineReady(),
                                     { timeout: 180000, polling: 200 });
    await first.page.close();
    const second = await titleMs(browser, server.url);
    await second.page.close();
    await server.close();
    server = null;
    const offline = await titleMs(browser, `http://127.0.0.1:${port}/`);
    await offline.page.close();
    return { first: first.ms, second: second.ms, offline: offline.ms };
  } finally {
    await browser.close();
    await server?.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const results = new Map(dirs.map((d) => [d, []]));
try {
  for (let round = 0; round < rounds; ++round) {
    for (const dir of dirs) results.get(dir).push(await visits(dir, round));
  }
} finally {
  await fs.rm(scratch, { recursive: true, force: true });
}
for (const [dir, list] of results) {
  const pick = (k) => list.map((r) => r[k].toFixed(0)).join(', ');
  console.log(`figure: ${dir}, CPU/${slowdown}, title after (ms, median of ${list.length}): ` +
              `first visit ${median(list.map((r) => r.first)).toFixed(0)} [${pick('first')}], ` +
              `second ${median(list.map((r) => r.second)).toFixed(0)} [${pick('second')}], ` +
              `offline ${median(list.map((r) => r.offline)).toFixed(0)} [${pick('offline')}]`);
}
