// touch.test.mjs: the page on a 390 x 844 phone with a touch screen, in headless Chromium,
// driven by fingers alone (DevTools touch events). Run with node's own test runner:
//   KEST_WEB_DIR=build/web node --test --test-concurrency=1 tests/web/touch.test.mjs
// Figures (frame pacing with the CPU slowed down, the sound's underruns, touch to the frame that
// reads it) are printed as "figure:" lines; nothing is asserted about speed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { promises as fs, mkdtempSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from './server.mjs';
import { decodePng, sampleScreen } from './pictures.mjs';
import {
  BUTTON, PHONE, fingers, frames, launchPhone, openPhone, pacing,
  playByTaps, readBytes, records, tapAt, tapIntoPlay, targets, touchToFrame,
} from './phone.mjs';
import { underruns } from './sound-probe.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
// A phone's processor against this machine's (the DevTools protocol's CPU throttling).
const SLOWDOWN = 4;

let server;
let scratch;

before(async () => {
  server = await serve(WEB_DIR);
  scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-touch-'));
});

after(async () => {
  await server?.close();
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

async function withPhone(name, body) {
  const browser = await launchPhone(path.join(scratch, 'profile-' + name));
  try {
    const { page, cdp } = await openPhone(browser, server.url);
    await body(page, cdp);
  } finally {
    await browser.close();
  }
}

const sent = (page) => page.evaluate(() => window.kestrovanTouch.sent);
const view = (page) => page.evaluate(() => ({
  scale: window.visualViewport.scale, scrollX: window.scrollX, scrollY: window.scrollY,
  width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight,
}));

// Which lanes' key beams the picture shows: the beam lights its lane from the top of the field
// down (dithered towards the top), so a lane is lit when a good part of its pixels differ from
// the same lane with no lane held; notes and bar lines cover a few rows only.
const LANES = [[9, 25], [26, 35], [36, 45]];  // x from..to: wide lane, middle, right

async function picture(page) {
  const canvas = await page.$('#canvas');
  return sampleScreen(decodePng(await canvas.screenshot({ type: 'png' })), 120, 160);
}

function litLanes(shot, dark) {
  return LANES.map(([from, to]) => {
    let differ = 0;
    for (let x = from; x < to; ++x) {
      for (let y = 0; y < 139; ++y) if (shot.rgb(x, y) !== dark.rgb(x, y)) ++differ;
    }
    return differ > 0.15 * (to - from) * 139;
  });
}

test('on a phone: the picture fills the width, the zones and buttons fit a thumb, the sound ' +
     'starts at the first tap, and no swipe or double tap scrolls, zooms or clicks', async () => {
  await withPhone('page', async (page, cdp) => {
    const t = await targets(page);
    // The picture: as wide as the phone allows in whole device pixels, 3:4, never smoothed.
    assert.ok(t.canvas.width > PHONE.width - 40 && t.canvas.width <= PHONE.width,
              `picture width ${t.canvas.width}`);
    assert.equal(Math.round(t.canvas.width * 4), Math.round(t.canvas.height * 3));
    assert.equal(Math.round(t.canvas.width * PHONE.deviceScaleFactor) % 120, 0,
                 'a whole number of device pixels per picture pixel');
    assert.match(await page.$eval('#canvas', (e) => getComputedStyle(e).imageRendering),
                 /^(pixelated|crisp-edges)$/);
    // Three zones below the picture across the whole width, in lane order, a third each.
    assert.equal(t.zones.length, 3);
    for (const [i, z] of t.zones.entries()) {
      assert.ok(z.top >= t.canvas.top + t.canvas.height, `zone ${i} below the picture`);
      assert.ok(Math.abs(z.width - PHONE.width / 3) < 1, `zone ${i} width ${z.width}`);
      assert.ok(z.height >= 44 && z.top + z.height <= PHONE.height, `zone ${i}: ${z.height}`);
      assert.ok(Math.abs(z.left - i * PHONE.width / 3) < 1, `zone ${i} at ${z.left}`);
    }
    for (const b of [t.back, t.alternative]) assert.ok(b.width >= 44 && b.height >= 44);
    assert.match(await page.$eval('#pad-hint', (e) => e.textContent),
                 /press a button on your gamepad to use it/i);

    // The sound: headless Chromium starts it without a gesture, as a browser may suspend it
    // again later (a phone call): "Tap to start" shows until a tap resumes it, each time.
    await page.waitForFunction(() => !!window.kestrovanSound.context, { timeout: 10000 });
    const sound = () => page.evaluate(() => ({
      state: window.kestrovanSound.context.state,
      hint: document.getElementById('sound-hint').hidden ? '' :
        document.getElementById('sound-hint').textContent,
    }));
    for (const spot of [t.zones[1], { x: t.canvas.x, y: t.canvas.top + 10 }]) {
      await page.evaluate(() => window.kestrovanSound.context.suspend());
      await page.waitForFunction(() => !document.getElementById('sound-hint').hidden,
                                 { timeout: 5000 });
      assert.deepEqual(await sound(), { state: 'suspended', hint: 'Tap to start' });
      await tapAt(page, cdp, spot);
      await page.waitForFunction(() => window.kestrovanSound.context.state === 'running',
                                 { timeout: 5000 });
      await frames(page, 20);
      assert.deepEqual(await sound(), { state: 'running', hint: '' });
    }

    // Swipes on the picture send previous and next; double taps on the picture, a zone and
    // the gap between zone and button; none of it moves or zooms the page.
    await page.evaluate(() => { window.kestrovanTouch.sent.length = 0; });
    const swipe = async (fromX, toX) => {
      const y = t.canvas.top + t.canvas.height / 2;
      await fingers(cdp, 'touchStart', [{ x: fromX, y, id: 3 }]);
      for (let k = 1; k <= 6; ++k)
        await fingers(cdp, 'touchMove', [{ x: fromX + (toX - fromX) * k / 6, y, id: 3 }]);
      await fingers(cdp, 'touchEnd', []);
      await frames(page, 10);
    };
    await swipe(300, 60);
    await swipe(60, 300);
    assert.deepEqual((await sent(page)).map((s) => [s.button, s.down]),
                     [[BUTTON.next, 1], [BUTTON.next, 0], [BUTTON.previous, 1],
                      [BUTTON.previous, 0]]);
    for (const spot of [{ x: 195, y: t.canvas.top + 20 }, t.zones[0], t.zones[2]]) {
      await tapAt(page, cdp, spot, 0);
      await tapAt(page, cdp, spot, 0);
      await frames(page, 20);
    }
    const quick = touchToFrame(await sent(page),
                               await page.evaluate(() => window.kestrovan.frameStarts));
    console.log(`figure: touch to the frame that reads it at full speed: mean ` +
                `${quick.mean.toFixed(1)} ms, longest ${quick.p95.toFixed(1)} ms (event to the ` +
                `page's handler ${quick.handler.toFixed(1)} ms) over ${quick.count} touches`);
    // Upward drags that would scroll a page.
    await fingers(cdp, 'touchStart', [{ x: 100, y: 800, id: 4 }]);
    for (let y = 780; y >= 300; y -= 40) await fingers(cdp, 'touchMove', [{ x: 100, y, id: 4 }]);
    await fingers(cdp, 'touchEnd', []);
    await frames(page, 10);
    assert.deepEqual(await view(page),
                     { scale: 1, scrollX: 0, scrollY: 0, width: PHONE.width, height: PHONE.height });
    // ...though the page itself does not forbid zooming: the game's surfaces keep their touches.
    assert.doesNotMatch(await page.$eval('meta[name=viewport]', (m) => m.content),
                        /user-scalable\s*=\s*(no|0)|maximum-scale/);

    // Back and the alternative chart's toggle.
    await page.evaluate(() => { window.kestrovanTouch.sent.length = 0; });
    await tapAt(page, cdp, t.back);
    await tapAt(page, cdp, t.alternative);
    assert.equal(await page.$eval('#touch-alt', (e) => e.getAttribute('aria-pressed')), 'true');
    await tapAt(page, cdp, t.alternative);
    assert.equal(await page.$eval('#touch-alt', (e) => e.getAttribute('aria-pressed')), 'false');
    assert.deepEqual((await sent(page)).map((s) => [s.button, s.down]),
                     [[BUTTON.back, 1], [BUTTON.back, 0], [BUTTON.alternative, 1],
                      [BUTTON.alternative, 0]]);

    assert.deepEqual(await page.evaluate(() => window.kestTest.mouse), [],
                     'no mouse event came from a touch');
  });
});

test('by taps alone from the title into a play: chords strike lanes in one frame, a held ' +
     'finger holds, and a play at a phone\'s speed lands judgements in "score.ini"', async () => {
  await withPhone('play', async (page, cdp) => {
    const before = records(await readBytes(page, 'score.ini'));
    await tapIntoPlay(page, cdp);
    const { zones } = await targets(page);

    // No lane held, then two fingers (middle and right) in one event, held 60 frames.
    const dark = await picture(page);
    await page.evaluate(() => { window.kestrovanTouch.sent.length = 0; });
    await fingers(cdp, 'touchStart', [{ ...zones[1], id: 21 }, { ...zones[2], id: 22 }]);
    await frames(page, 3);
    assert.deepEqual(litLanes(await picture(page), dark), [false, true, true], 'the chord');
    await frames(page, 60);
    assert.deepEqual(litLanes(await picture(page), dark), [false, true, true], 'held');
    // One finger lifts; the other holds on.
    await fingers(cdp, 'touchEnd', [{ ...zones[1], id: 21 }]);
    await frames(page, 3);
    assert.deepEqual(litLanes(await picture(page), dark), [false, false, true], 'one lifted');
    await fingers(cdp, 'touchEnd', []);
    await frames(page, 3);
    assert.deepEqual(litLanes(await picture(page), dark), [false, false, false], 'both lifted');
    const downs = (await sent(page)).filter((s) => s.down === 1);
    assert.deepEqual(downs.map((s) => s.button), [BUTTON.middle, BUTTON.right]);
    assert.equal(downs[0].frame, downs[1].frame, 'both reached the game before the same frame');

    // The rest of the play by three-finger taps, with the CPU slowed down as on a phone.
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOWDOWN });
    const from = await page.evaluate(() => performance.now());
    await page.evaluate(() => { window.kestrovanTouch.sent.length = 0; });
    const soundBefore = await underruns(page);
    const voicesBefore = await page.evaluate(() => window.kestProbe.voices);
    const { record, starts } = await playByTaps(page, cdp, before);
    const to = await page.evaluate(() => performance.now());
    const touches = await sent(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });

    assert.ok(record.great + record.good + record.bad > 0,
              `judgements other than MISS and POOR: ${JSON.stringify(record)}`);
    console.log(`figure: play by taps at CPU/${SLOWDOWN}: ${JSON.stringify(record)}`);

    const p = pacing(starts.filter((s) => s >= from && s <= to));
    console.log(`figure: frames within 2 ms of their budget during a play at CPU/${SLOWDOWN}: ` +
                `${(p.onTime * 100).toFixed(1)} % of ${p.frames} (mean period ` +
                `${p.mean.toFixed(2)} ms)`);
    const w = touchToFrame(touches, starts);
    console.log(`figure: touch to the frame that reads it at CPU/${SLOWDOWN}: mean ` +
                `${w.mean.toFixed(1)} ms, 95th percentile ${w.p95.toFixed(1)} ms (event to the ` +
                `page's handler ${w.handler.toFixed(1)} ms) over ${w.count} touches`);
    // Web Audio's statistics come about once a second.
    await frames(page, 80);
    const soundAfter = await underruns(page);
    const voices = (await page.evaluate(() => window.kestProbe.voices)) - voicesBefore;
    console.log(`figure: the sound during the play at CPU/${SLOWDOWN}: ${voices} voices started, ` +
                (soundAfter ? `${soundAfter.events - soundBefore.events} underruns of the ` +
                  `output (${((soundAfter.seconds - soundBefore.seconds) * 1000).toFixed(0)} ms)`
                  : 'the engine counts no underruns'));
  });
});
