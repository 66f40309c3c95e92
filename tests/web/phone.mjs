// phone.mjs: the page in headless Chromium emulating a 390 x 844 phone with a touch screen,
// for touch.test.mjs, sound.test.mjs and sound-bench.mjs. Fingers go through the DevTools protocol
// (Input.dispatchTouchEvent), so the page sees real, trusted touch events.
import puppeteer from 'puppeteer-core';
import { soundProbe } from './sound-probe.mjs';

export const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
// KEST_PHONE_DPR changes the screen pixels per CSS pixel: headless Chromium draws the page in
// software on the same cores as the page, three times over in each direction at 3.
export const PHONE = { width: 390, height: 844, mobile: true,
                       deviceScaleFactor: Number(process.env.KEST_PHONE_DPR) || 3 };
export const DATA = '/kestrovan-data';
// A frame of the game, 60 a second.
const FRAME_MS = 1000 / 60;
// The game's touch buttons (platform.h's TouchButton).
export const BUTTON = { wide: 0, middle: 1, right: 2, previous: 3, next: 4, confirm: 5, back: 6,
                        alternative: 7 };

// As the page's other tests launch it, except that the sound waits for a user gesture, as on a
// real phone.
const CHROMIUM_ARGS = [
  '--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=document-user-activation-required',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
];

// Installed before the page's own scripts: counts mouse events (a touch must make none).
function instrument() {
  window.kestTest = { mouse: [] };
  for (const type of ['mousedown', 'mouseup', 'click', 'contextmenu']) {
    document.addEventListener(type, (e) => window.kestTest.mouse.push(type + ':' + e.target.id),
                              true);
  }
}

export async function launchPhone(userDataDir) {
  return puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir, args: CHROMIUM_ARGS,
    defaultViewport: null,
  });
}

// A new tab emulating the phone; resolves to { page, cdp } once the game runs its frames.
export async function openPhone(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', PHONE);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.evaluateOnNewDocument(instrument);
  await page.evaluateOnNewDocument(soundProbe);
  await page.goto(url);
  // Running, and laid out for it: the touch panel shows once the page saw the game run.
  await page.waitForFunction(() => window.kestrovan && window.kestrovan.state === 'running' &&
                             window.kestrovan.frameStarts.length > 0 &&
                             document.documentElement.classList.contains('kest-running'),
                             { timeout: 60000, polling: 50 });
  return { page, cdp };
}

// Waits until the game has run n more frames.
export async function frames(page, n) {
  const start = await page.evaluate(() => window.kestrovan.frameCount());
  await page.waitForFunction((s, k) => window.kestrovan.frameCount() >= s + k,
                             { timeout: 60000, polling: 20 }, start, n);
}

// One touch event: touchStart puts the fingers listed ([{ x, y, id }] in CSS px of the
// viewport) down, touchMove moves them, touchEnd lifts those listed (all when none is).
export async function fingers(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4,
                                       force: 1 })),
  });
}

// A finger down and up again at one place, held for holdFrames frames.
export async function tapAt(page, cdp, point, holdFrames = 2) {
  await fingers(cdp, 'touchStart', [{ ...point, id: 1 }]);
  if (holdFrames > 0) await frames(page, holdFrames);
  await fingers(cdp, 'touchEnd', []);
}

// The centre of each touch zone (wide lane, middle, right) and page button.
export async function targets(page) {
  return page.evaluate(() => {
    const centre = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width,
               height: r.height, left: r.left, top: r.top };
    };
    return {
      zones: [...document.querySelectorAll('#touch-zones div')].map(centre),
      back: centre(document.getElementById('touch-back')),
      alternative: centre(document.getElementById('touch-alt')),
      canvas: centre(document.getElementById('canvas')),
    };
  });
}

// Where picture pixel (x, y) of the 120 x 160 frame is on the page (its centre).
export async function pictureToPage(page, x, y) {
  const { canvas } = await targets(page);
  return { x: canvas.left + (x + 0.5) * canvas.width / 120,
           y: canvas.top + (y + 0.5) * canvas.height / 160 };
}

export async function readBytes(page, name) {
  const bytes = await page.evaluate((file) => {
    try {
      return Array.from(FS.readFile(file));
    } catch {
      return null;
    }
  }, `${DATA}/${name}`);
  return bytes && Buffer.from(bytes);
}

// The records of "score.ini": 32 of 30 bytes, each the best score and that play's GREAT, GOOD,
// BAD and POOR counts (32-bit little-endian).
export function records(bytes) {
  const out = [];
  for (let i = 0; bytes && i < 32 && (i + 1) * 30 <= bytes.length; ++i) {
    const at = i * 30;
    out.push({ score: bytes.readInt32LE(at), great: bytes.readInt32LE(at + 4),
               good: bytes.readInt32LE(at + 8), bad: bytes.readInt32LE(at + 12),
               poor: bytes.readInt32LE(at + 16) });
  }
  return out;
}

// From the title to the first song's play by taps alone: the item under the title's cursor
// (START) confirms, then the banner of the song list; resolves once the play runs.
export async function tapIntoPlay(page, cdp) {
  await frames(page, 20);
  await tapAt(page, cdp, await pictureToPage(page, 60, 124));
  await frames(page, 90);
  await tapAt(page, cdp, await pictureToPage(page, 60, 60));
  // The song's sounds load and decode while the wipe is closed: the play starts after that.
  await frames(page, 240);
}

// Strikes all three lanes at once every few frames until the play's record is saved (the
// chart's end); returns the new record and the frame starts seen meanwhile. Every 12 frames (five
// chords a second, a busy player's pace) the first strike inside a note's 466 ms window lands
// within its 333 ms GOOD window about one time in three, so the play scores and its record is
// saved; strikes every 3 frames met nearly every note 420 to 466 ms early, a BAD, and some plays
// scored nothing at all.
export async function playByTaps(page, cdp, before, { everyFrames = 12, timeoutMs = 360000 } = {}) {
  const { zones } = await targets(page);
  const all = zones.map((z, i) => ({ x: z.x, y: z.y, id: 10 + i }));
  const starts = new Set();
  // Only the starts since the last look: the look runs on the page's main thread, in the very
  // play whose frames it measures, so it hands over no more than it must (not all 4096).
  let last = -Infinity;
  const collect = async () => {
    const fresh = await page.evaluate((after) => {
      const kept = window.kestrovan.frameStarts;
      let from = kept.length;
      while (from > 0 && kept[from - 1] > after) --from;
      return kept.slice(from);
    }, last);
    for (const t of fresh) starts.add(t);
    if (fresh.length) last = fresh[fresh.length - 1];
  };
  const deadline = Date.now() + timeoutMs;
  let lastCheck = 0;
  // Timed by the test's own clock (a frame is 1000 / 60 ms): asking the page every few
  // milliseconds how many frames it ran would take its main thread as much as a touch does.
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  while (Date.now() < deadline) {
    await fingers(cdp, 'touchStart', all);
    await sleep(FRAME_MS);
    await fingers(cdp, 'touchEnd', []);
    await sleep((everyFrames - 1) * FRAME_MS);
    if (Date.now() - lastCheck < 1000) continue;
    lastCheck = Date.now();
    await collect();
    const now = records(await readBytes(page, 'score.ini'));
    const changed = now.findIndex((r, id) => r.score > ((before[id] && before[id].score) || 0));
    if (changed >= 0) return { record: now[changed], starts: [...starts].sort((a, b) => a - b) };
  }
  throw new Error('the play did not end with a record in time');
}

// The share of frame periods within 2 ms of their budget (16, 17, 17 ms in turn; the phase that
// fits best), over consecutive frame starts.
export function pacing(starts) {
  const periods = starts.slice(1).map((t, i) => t - starts[i]).filter((p) => p < 1000);
  const onTime = Math.max(...[0, 1, 2].map((phase) => periods.filter(
    (p, i) => Math.abs(p - [16, 17, 17][(i + phase) % 3]) <= 2).length));
  const mean = periods.reduce((a, b) => a + b, 0) / Math.max(1, periods.length);
  return { frames: periods.length, onTime: onTime / Math.max(1, periods.length), mean };
}

// For each lane touch the page handed on: the time from the touch event to the start of the
// frame that reads it (the first frame after the hand-over), and from the event to the page's
// handler. { count, mean, p95, handler } in ms.
export function touchToFrame(sent, starts) {
  const waits = sent.filter((s) => s.kind === 'button' && s.down === 1 && s.button <= 2)
    .map((s) => {
      const next = starts.find((f) => f >= s.at);
      return next === undefined ? null : { total: next - s.ms, handler: s.at - s.ms };
    }).filter((w) => w);
  const totals = waits.map((w) => w.total).sort((a, b) => a - b);
  const mean = (xs) => xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length);
  return { count: totals.length, mean: mean(totals),
           p95: totals[Math.min(totals.length - 1, Math.floor(totals.length * 0.95))],
           handler: mean(waits.map((w) => w.handler)) };
}
