// sound.test.mjs: the game's sound in the browser, in headless Chromium: every struck slot a voice
// of the browser's own audio engine, heard soon after the press on a desktop and on a phone, never
// broken by a busy page, as loud as the desktop game's mix of the same play, freed with its song,
// and the faults a browser can throw at it. Run with node's own test runner:
//   KEST_WEB_DIR=build/web KEST_CONTENT_DIR=build/release \
//   KEST_REPLAY=build/release/tools/replay/kestrovan-replay \
//   KEST_DESKTOP_MIX=build/release/tests/web/kestrovan-desktop-mix \
//     node --test --test-concurrency=1 tests/web/sound.test.mjs
// Figures are printed as "figure:" lines; the limits asserted are generous, for a busy machine.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { promises as fs, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';
import { soundProbe, pressFigures, underruns } from './sound-probe.mjs';
import { fingers, frames, launchPhone, openPhone, tapAt, tapIntoPlay, targets } from './phone.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const CONTENT_DIR = process.env.KEST_CONTENT_DIR || path.resolve(WEB_DIR, '../release');
const REPLAY = process.env.KEST_REPLAY || path.join(CONTENT_DIR, 'tools/replay/kestrovan-replay');
const DESKTOP_MIX = process.env.KEST_DESKTOP_MIX ||
  path.join(CONTENT_DIR, 'tests/web/kestrovan-desktop-mix');
const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--no-sandbox', '--autoplay-policy=no-user-gesture-required',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
];
const SLOWDOWN = 4;
const PRESSES = 30;
// Generous: the goals (desktop key to heard 50 ms median; phone touch 60 ms median, 75 ms at the
// 95th percentile) are printed beside the figures.
const DESKTOP_HEARD_LIMIT_MS = 150;
const PHONE_HEARD_LIMIT_MS = 250;
const LOUDNESS_LIMIT_LU = 1;

let server;
let scratch;

before(async () => {
  server = await serve(WEB_DIR);
  scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-sound-'));
});

after(async () => {
  await server?.close();
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

async function launch(name, args = CHROMIUM_ARGS) {
  return puppeteer.launch({
    executablePath: CHROMIUM, headless: true, userDataDir: path.join(scratch, name), args,
    defaultViewport: { width: 800, height: 900, deviceScaleFactor: 1 },
  });
}

// Opens the desktop page with the probe (and a script of the test's, if any) before the page's
// own; resolves once the game runs its frames. Console lines are kept in page.kestConsole.
async function openDesktop(browser, url = server.url, script = null) {
  const page = await browser.newPage();
  page.kestConsole = [];
  page.on('console', (m) => page.kestConsole.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.evaluateOnNewDocument(soundProbe);
  if (script) await page.evaluateOnNewDocument(script);
  await page.goto(url);
  await page.waitForFunction(() => window.kestrovan && window.kestrovan.state === 'running' &&
                             window.kestrovan.frameCount() > 0, { timeout: 60000, polling: 50 });
  // The context comes once the browser's audio engine answered (at most a few seconds).
  await page.waitForFunction(() => !!window.kestrovanSound.context ||
                             window.kestrovanSound.silentWhy() !== null,
                             { timeout: 10000, polling: 50 }).catch(() => {});
  return page;
}

async function press(page, code, holdFrames = 3) {
  await page.keyboard.down(code);
  await frames(page, holdFrames);
  await page.keyboard.up(code);
  await frames(page, 2);
}

// From the title into the play of the first song on the list (or the one `down` rows below).
async function keysIntoPlay(page, down = 0) {
  await frames(page, 20);
  await press(page, 'Space');
  await frames(page, 90);
  for (let i = 0; i < down; ++i) await press(page, 'ArrowRight');
  await press(page, 'Enter');
  // The song's sounds arrive and decode behind the closed wipe; the play starts after that.
  await page.waitForFunction(() => window.kestProbe.voices > 0, { timeout: 120000, polling: 50 });
}

const soundState = (page) => page.evaluate(() => {
  const s = window.kestrovanSound;
  return { state: s.context && s.context.state, voices: s.voices(), sounds: s.sounds().length,
           bytes: s.decodedBytes(), silent: s.silentWhy(), scriptProcessors:
           window.kestProbe.scriptProcessors };
});

test('each struck slot is a voice of the browser\'s audio engine, heard soon after a key on a ' +
     'desktop', async () => {
  const browser = await launch('desktop');
  try {
    const page = await openDesktop(browser);
    const context = await page.evaluate(async () => {
      const c = window.kestrovanSound.context;
      // The output's own rate: what a context made without asking for one gets.
      const plain = new AudioContext();
      const rate = plain.sampleRate;
      await plain.close();
      return { state: c.state, rate: c.sampleRate, outputRate: rate, base: c.baseLatency * 1000,
               output: c.outputLatency * 1000 };
    });
    assert.equal(context.state, 'running');
    assert.equal(context.rate, context.outputRate);
    await keysIntoPlay(page);
    const from = await page.evaluate(() => window.kestProbe.presses.length);
    const lanes = ['KeyZ', 'KeyX', 'ShiftLeft'];
    for (let i = 0; i < PRESSES; ++i) {
      await press(page, lanes[i % 3], 2);
      await frames(page, 20);
    }
    const f = await pressFigures(page, from);
    const s = await soundState(page);
    assert.equal(s.scriptProcessors, 0, 'no ScriptProcessorNode');
    assert.ok(s.sounds > 0 && s.bytes > 0, JSON.stringify(s));
    assert.ok(f.heard >= PRESSES - 2, `presses heard: ${f.heard} of ${f.count}`);
    console.log(`figure: desktop page, key to heard sound over ${f.heard} presses: median ` +
                `${f.heardMs.median.toFixed(1)} ms, 95th percentile ${f.heardMs.p95.toFixed(1)} ms ` +
                `(goal 50 ms median); key to the voice's start ${f.game.median.toFixed(1)} / ` +
                `${f.game.p95.toFixed(1)} ms; context ${context.rate} Hz, latency ` +
                `${context.base.toFixed(1)} + ${context.output.toFixed(1)} ms`);
    assert.ok(f.heardMs.median <= DESKTOP_HEARD_LIMIT_MS, `median ${f.heardMs.median} ms`);
  } finally {
    await browser.close();
  }
});

test('on a phone at CPU/4: a touch is heard soon, and ten stalls of the page\'s main thread ' +
     'break nothing', async () => {
  const browser = await launchPhone(path.join(scratch, 'phone'));
  try {
    const { page, cdp } = await openPhone(browser, server.url);
    const { zones } = await targets(page);
    // The first tap starts the sound (the phone's browser waits for a gesture); then the play.
    await tapAt(page, cdp, zones[1]);
    await frames(page, 10);
    await tapIntoPlay(page, cdp);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOWDOWN });
    const from = await page.evaluate(() => window.kestProbe.presses.length);
    for (let i = 0; i < PRESSES; ++i) {
      await fingers(cdp, 'touchStart', [{ ...zones[i % 3], id: 40 + i }]);
      await frames(page, 2);
      await fingers(cdp, 'touchEnd', []);
      await frames(page, 20);
    }
    const f = await pressFigures(page, from);
    assert.ok(f.heard >= PRESSES - 2, `touches heard: ${f.heard} of ${f.count}`);
    console.log(`figure: phone page at CPU/${SLOWDOWN}, touch to heard sound over ${f.heard} ` +
                `touches: median ${f.heardMs.median.toFixed(1)} ms, 95th percentile ` +
                `${f.heardMs.p95.toFixed(1)} ms (goals 60 and 75 ms); touch to the voice's start ` +
                `${f.game.median.toFixed(1)} / ${f.game.p95.toFixed(1)} ms`);
    assert.ok(f.heardMs.median <= PHONE_HEARD_LIMIT_MS, `median ${f.heardMs.median} ms`);

    // Ten stalls of 100 ms, half a second apart, while the play's sound goes on.
    const before = await underruns(page);
    const voices = await page.evaluate(() => window.kestProbe.voices);
    for (let i = 0; i < 10; ++i) {
      await page.evaluate(() => {
        const end = performance.now() + 100;
        while (performance.now() < end);
      });
      await new Promise((resolve) => setTimeout(resolve, 400));
    }
    // The statistics come about once a second.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const after = await underruns(page);
    const played = (await page.evaluate(() => window.kestProbe.voices)) - voices;
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    assert.ok(played > 0, 'the play went on during the stalls');
    if (!after) {
      console.log('figure: breaks during 10 stalls of 100 ms: not counted (this engine offers ' +
                  'no playback statistics)');
    } else {
      const breaks = after.events - before.events;
      console.log(`figure: breaks during 10 stalls of 100 ms at CPU/${SLOWDOWN}: ${breaks} ` +
                  `underruns of the output (${((after.seconds - before.seconds) * 1000).toFixed(0)}` +
                  ` ms), ${played} voices started meanwhile (goal: no break)`);
      assert.equal(breaks, 0, 'no break in the sound');
    }
  } finally {
    await browser.close();
  }
});

// ---- the mix ------------------------------------------------------------------------------------

function replayTrace(id) {
  return execFileSync(REPLAY, ['--builtin', String(id), '--autoplay'], { encoding: 'utf8',
                                                                       maxBuffer: 1 << 28 });
}

// The strikes of a play-mode trace: [{ at (seconds after the start), slot }].
function strikes(trace) {
  const out = [];
  let t0 = null;
  for (const line of trace.split('\n')) {
    const start = /^START t0=(\d+)/.exec(line);
    if (start) t0 = Number(start[1]);
    const m = /^F=\d+ now=(\d+) .* snd=(\S+)/.exec(line);
    if (!m || t0 === null || m[2] === '-') continue;
    for (const slot of m[2].split(',')) out.push({ at: (Number(m[1]) - t0) / 1000, slot: +slot });
  }
  return out;
}

function wav16(left, right, rate) {
  const frames = left.length;
  const data = Buffer.alloc(frames * 4);
  for (let i = 0; i < frames; ++i) {
    data.writeInt16LE(left[i], i * 4);
    data.writeInt16LE(right[i], i * 4 + 2);
  }
  const head = Buffer.alloc(44);
  head.write('RIFF', 0);
  head.writeUInt32LE(36 + data.length, 4);
  head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(2, 22);
  head.writeUInt32LE(rate, 24);
  head.writeUInt32LE(rate * 4, 28);
  head.writeUInt16LE(4, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36);
  head.writeUInt32LE(data.length, 40);
  return Buffer.concat([head, data]);
}

test('a play mixed by the browser\'s voices is as loud as the desktop game\'s mix of it, and ' +
     'clips no more', async () => {
  const browser = await launch('mix');
  try {
    const page = await openDesktop(browser);
    await keysIntoPlay(page);
    const names = (await page.evaluate(() => window.kestrovanSound.sounds())).map((s) => s.name);
    const folder = /^\/kestrovan\/sound\/([^/]+)\//.exec(names[0])[1];
    const { id } = JSON.parse(execFileSync(DESKTOP_MIX, ['chart', folder], { encoding: 'utf8' }));
    const tracePath = path.join(scratch, 'mix-trace.txt');
    writeFileSync(tracePath, replayTrace(id));
    const desktopWav = path.join(scratch, 'desktop.wav');
    const desktop = JSON.parse(execFileSync(
      DESKTOP_MIX, ['render', '--builtin', String(id), '--trace', tracePath, '--appdir',
                    CONTENT_DIR, '--out', desktopWav],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
    // The same strikes through the page's own voices, rendered offline at the desktop's rate.
    const plays = strikes(readFileSync(tracePath, 'utf8'))
      .filter((s) => desktop.slots[s.slot] !== undefined)
      .map((s) => ({ at: s.at, channel: s.slot,
                     name: `/kestrovan/sound/${folder}/${desktop.slots[s.slot]}` }));
    const rendered = await page.evaluate(async (list, seconds) => {
      const out = await window.kestrovanSound.render(list, seconds, 44100);
      const channels = [out.getChannelData(0), out.getChannelData(1)];
      let over = 0;
      const ints = channels.map((data) => {
        const to = new Int16Array(data.length);
        for (let i = 0; i < data.length; ++i) {
          const v = data[i];
          if (v >= 1 || v <= -1) ++over;
          to[i] = Math.max(-32768, Math.min(32767, Math.round(v * 32768)));
        }
        return to;
      });
      window.kestRendered = ints;
      return { frames: out.length, over };
    }, plays, desktop.seconds);
    // Brought over in pieces: the whole play is tens of megabytes.
    const channels = [];
    for (let c = 0; c < 2; ++c) {
      const parts = [];
      for (let at = 0; at < rendered.frames; at += 1 << 20) {
        parts.push(Buffer.from(await page.evaluate((ch, from) => {
          const part = window.kestRendered[ch].subarray(from, from + (1 << 20));
          let text = '';
          const bytes = new Uint8Array(part.buffer, part.byteOffset, part.byteLength);
          for (let i = 0; i < bytes.length; i += 8192)
            text += String.fromCharCode(...bytes.subarray(i, i + 8192));
          return btoa(text);
        }, c, at), 'base64'));
      }
      const all = Buffer.concat(parts);
      channels.push(new Int16Array(all.buffer, all.byteOffset, all.length / 2));
    }
    const browserWav = path.join(scratch, 'browser.wav');
    writeFileSync(browserWav, wav16(channels[0], channels[1], 44100));
    const web = JSON.parse(execFileSync(DESKTOP_MIX, ['measure', browserWav], { encoding: 'utf8' }));
    const difference = web.lufs - desktop.measure.lufs;
    console.log(`figure: chart ${id} (${folder}), ${plays.length} strikes, ${desktop.seconds} s: ` +
                `the desktop's mix ${desktop.measure.lufs.toFixed(2)} LUFS (peak ` +
                `${desktop.measure.peak.toFixed(3)}, ${desktop.measure.clipped} samples at full ` +
                `scale); the browser's voices offline ${web.lufs.toFixed(2)} LUFS (peak ` +
                `${web.peak.toFixed(3)}, ${rendered.over} samples at or beyond full scale): ` +
                `${difference >= 0 ? '+' : ''}${difference.toFixed(2)} LU`);
    assert.ok(Math.abs(difference) <= LOUDNESS_LIMIT_LU, `${difference} LU`);
    assert.ok(rendered.over <= desktop.measure.clipped,
              `clipped: browser ${rendered.over}, desktop ${desktop.measure.clipped}`);
  } finally {
    await browser.close();
  }
});

// ---- memory ---------------------------------------------------------------------------------------

// What each song's chart (not the alternative) keeps decoded: 32-bit float samples of every slot
// it fills, as the page keeps them, from the desktop's WAV files (the page's are the same sounds
// in Ogg Vorbis).
async function decodedSizes() {
  const sizes = {};
  const root = path.join(CONTENT_DIR, 'sound');
  for (const folder of await fs.readdir(root)) {
    const { sounds } = JSON.parse(execFileSync(DESKTOP_MIX, ['chart', folder],
                                               { encoding: 'utf8' }));
    let bytes = 0;
    for (const name of sounds) {
      const head = await fs.readFile(path.join(root, folder, name));
      const bits = head.readUInt16LE(34);
      const data = head.indexOf('data', 12);
      bytes += (head.readUInt32LE(data + 4) / (bits / 8)) * 4;
    }
    sizes[folder] = bytes;
  }
  return sizes;
}

// The renderer's resident memory (the page's process), in bytes.
async function rendererMemory(browser) {
  const pid = browser.process().pid;
  const children = (await fs.readFile(`/proc/${pid}/task/${pid}/children`, 'utf8'))
    .trim().split(/\s+/).filter(Boolean);
  const all = [];
  const walk = async (p) => {
    all.push(p);
    const more = await fs.readFile(`/proc/${p}/task/${p}/children`, 'utf8').catch(() => '');
    for (const c of more.trim().split(/\s+/).filter(Boolean)) await walk(c);
  };
  for (const c of children) await walk(c);
  let best = 0;
  for (const p of all) {
    const cmd = await fs.readFile(`/proc/${p}/cmdline`, 'utf8').catch(() => '');
    if (!cmd.includes('--type=renderer') || cmd.includes('--extension-process')) continue;
    const status = await fs.readFile(`/proc/${p}/status`, 'utf8').catch(() => '');
    const rss = /VmRSS:\s+(\d+) kB/.exec(status);
    if (rss) best = Math.max(best, Number(rss[1]) * 1024);
  }
  return best;
}

test('a song\'s decoded sounds are freed when the next song loads; the largest song\'s size and ' +
     'the page\'s memory during its play', async () => {
  const sizes = await decodedSizes();
  const browser = await launch('memory');
  try {
    const page = await openDesktop(browser);
    const order = await page.evaluate(() => window.kestrovanContent.songs());
    const largest = Object.keys(sizes).sort((a, b) => sizes[b] - sizes[a])[0];
    // A first song (the list starts on the first), then back to the list and into the largest.
    const firstSong = order.find((f) => f !== largest);
    await keysIntoPlay(page, order.indexOf(firstSong));
    const first = await soundState(page);
    const firstNames = await page.evaluate(() => window.kestrovanSound.sounds().map((s) => s.name));
    assert.ok(firstNames.every((n) => n.includes(`/${firstSong}/`)));
    // Back to the list once the play's opening is over (Escape is not read before).
    await frames(page, 60);
    await press(page, 'Escape');
    await frames(page, 120);
    // The list does not wrap around.
    const steps = order.indexOf(largest) - order.indexOf(firstSong);
    for (let i = 0; i < Math.abs(steps); ++i) await press(page, steps > 0 ? 'ArrowRight' : 'ArrowLeft');
    await press(page, 'Enter');
    await page.waitForFunction((f) => window.kestrovanSound.sounds().length > 0 &&
      window.kestrovanSound.sounds().every((s) => s.name.includes(`/${f}/`)),
    { timeout: 120000, polling: 50 }, largest);
    await frames(page, 120);
    const second = await soundState(page);
    const names = await page.evaluate(() => window.kestrovanSound.sounds().map((s) => s.name));
    assert.ok(names.every((n) => n.includes(`/${largest}/`)), 'only the new song\'s sounds are kept');
    assert.ok(!names.some((n) => firstNames.includes(n)));
    const memory = await page.evaluate(() => ({
      heap: performance.memory ? performance.memory.usedJSHeapSize : 0,
      wasm: HEAP8.length,
    }));
    const rss = await rendererMemory(browser);
    const mb = (b) => (b / 1048576).toFixed(1);
    console.log(`figure: decoded sounds: the first song ${mb(first.bytes)} MB, freed when ` +
                `"${largest}" loaded; "${largest}" (the largest) ${mb(second.bytes)} MB in ` +
                `${second.sounds} sounds (its WAV files as float samples: ` +
                `${mb(sizes[largest])} MB); the page during its play: renderer ${mb(rss)} MB resident, JavaScript ` +
                `heap ${mb(memory.heap)} MB, the game's memory ${mb(memory.wasm)} MB`);
    // The Vorbis streams end within a block of the WAV files' length.
    assert.ok(Math.abs(second.bytes - sizes[largest]) <= 0.01 * sizes[largest],
              `${second.bytes} bytes kept for ${sizes[largest]}`);
  } finally {
    await browser.close();
  }
});

// ---- faults ---------------------------------------------------------------------------------------

// A copy of the page in which one sound of each song's chart is replaced by bytes of the same
// length that no decoder reads: { site, damaged: { folder: file } }.
async function siteWithDamagedSound() {
  const site = path.join(scratch, 'damaged-site');
  await fs.mkdir(path.join(site, 'content/songs'), { recursive: true });
  for (const name of await fs.readdir(WEB_DIR)) {
    if (/^(index\.html|page-files\.txt|.*\.js|.*\.wasm(\.gz)?|.*\.data(\.gz)?|.*\.png|manifest\.webmanifest)$/
        .test(name) && name !== 'kestrovan-replay.js' && name !== 'sw.js') {
      await fs.symlink(path.join(WEB_DIR, name), path.join(site, name));
    }
  }
  const damaged = {};
  for (const song of await fs.readdir(path.join(WEB_DIR, 'content/songs'))) {
    const folder = song.replace(/\.pack$/, '');
    const { sounds } = JSON.parse(execFileSync(DESKTOP_MIX, ['chart', folder],
                                               { encoding: 'utf8' }));
    const pack = await fs.readFile(path.join(WEB_DIR, 'content/songs', song));
    const head = pack.subarray(0, 65536).toString('latin1').split('\n');
    const count = Number(head[1]);
    let offset = head.slice(0, count + 2).reduce((n, l) => n + l.length + 1, 0);
    for (let i = 0; i < count; ++i) {
      const [size, name] = head[i + 2].split(' ');
      if (sounds.includes(name) && !damaged[folder]) {
        pack.fill(0x5a, offset, offset + Number(size));
        damaged[folder] = name;
      }
      offset += Number(size);
    }
    await fs.writeFile(path.join(site, 'content/songs', song), pack);
  }
  return { site, damaged };
}

const FAULTS = [
  {
    name: 'a sound that fails to decode: its slot stays silent and the console names it',
    site: siteWithDamagedSound,
    async check(page, site) {
      await keysIntoPlay(page);
      const names = await page.evaluate(() => window.kestrovanSound.sounds().map((s) => s.name));
      const folder = /^\/kestrovan\/sound\/([^/]+)\//.exec(names[0])[1];
      const damaged = `/kestrovan/sound/${folder}/${site.damaged[folder]}`;
      assert.ok(!names.includes(damaged), 'no buffer for the damaged sound');
      assert.ok(page.kestConsole.some((l) => l.includes(damaged) && /could not be decoded/.test(l)),
                page.kestConsole.join('\n'));
    },
  },
  {
    name: 'no AudioContext can be made: the game runs silent and says so once',
    script: () => {
      window.AudioContext = function () {
        throw new DOMException('No audio output here.', 'NotSupportedError');
      };
      delete window.webkitAudioContext;
    },
    async check(page) {
      assert.match(await page.$eval('#sound-hint', (e) => (e.hidden ? '' : e.textContent)),
                   /No sound/);
      await keysIntoPlayWithoutVoices(page);
      const said = page.kestConsole.filter((l) => /runs without sound/.test(l));
      assert.equal(said.length, 1, page.kestConsole.join('\n'));
      assert.match((await soundState(page)).silent, /No audio output here/);
    },
  },
  {
    name: 'a context that never resumes: the hint stays and the game plays on',
    // Suspended from the start (as a browser does before a gesture; headless Chromium does not)
    // and never resumed.
    script: () => {
      const Real = AudioContext;
      window.AudioContext = class extends Real {
        constructor(options) {
          super(options);
          this.suspend();
        }
      };
      AudioContext.prototype.resume = () => new Promise(() => {});
    },
    async check(page) {
      await keysIntoPlayWithoutVoices(page);
      await frames(page, 60);
      const s = await soundState(page);
      assert.notEqual(s.state, 'running');
      assert.equal(await page.$eval('#sound-hint', (e) => (e.hidden ? '' : e.textContent)),
                   'Click or press a key to start');
    },
  },
  {
    name: '256 voices at once all play, without an error',
    async check(page) {
      const played = await page.evaluate(async () => {
        const s = window.kestrovanSound;
        const id = 1 << 30;
        const frames = 44100;
        s.begin(id, 1, 44100, frames, 'test tone');
        const tone = new Float32Array(frames).map((_, i) => 0.001 * Math.sin(i / 10));
        s.piece(id, 0, tone);
        s.end(id, true);
        for (let c = 0; c < 256; ++c) s.play(c, id);
        await new Promise((resolve) => setTimeout(resolve, 100));
        const sounding = s.voices();
        for (let c = 0; c < 256; ++c) s.stop(c);
        s.free(id);
        return sounding;
      });
      assert.equal(played, 256);
      assert.deepEqual(page.kestConsole.filter((l) => /^(error|warn)/.test(l)), []);
    },
  },
];

// Into a play where no voice may sound: waits for the play's frames instead of its voices.
async function keysIntoPlayWithoutVoices(page) {
  await frames(page, 20);
  await press(page, 'Space');
  await frames(page, 90);
  await press(page, 'Enter');
  await page.waitForFunction(() => window.kestrovanSound.sounds().length > 0,
                             { timeout: 120000, polling: 50 });
  await frames(page, 120);
  assert.equal(await page.evaluate(() => window.kestrovan.state), 'running');
  assert.equal(await page.evaluate(() => document.getElementById('dialog').open), false);
}

for (const [i, fault] of FAULTS.entries()) {
  test(`sound faults: ${fault.name}`, async () => {
    const site = fault.site ? await fault.site() : null;
    const own = site ? await serve(site.site) : null;
    const browser = await launch(`fault-${i}`, fault.args);
    try {
      const page = await openDesktop(browser, own ? own.url : server.url, fault.script);
      await fault.check(page, site);
      assert.equal(await page.evaluate(() => window.kestrovan.state), 'running');
    } finally {
      await browser.close();
      await own?.close();
    }
  });
}

