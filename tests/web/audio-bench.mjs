// audio-bench.mjs: how many of the sound's ScriptProcessorNode callbacks come late over one
// play (the first song, about two minutes, by three-finger taps) on the phone page, for each
// mixing period and CPU slowdown asked for. A callback is late when it comes more than one
// buffer's duration and the output's 10 ms beat after the one before (phone.mjs); a skipped
// buffer is one the output played as a gap.
//   node tests/web/audio-bench.mjs [FRAMES,...] [SLOWDOWN,...]   (default 256,512,1024,2048 and 4)
// with KEST_WEB_DIR=build/web. Takes about three minutes per pair; prints "figure:" lines.
import { promises as fs, mkdtempSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from './server.mjs';
import {
  audioCallbacks, frames, launchPhone, openPhone, pacing, playByTaps, readBytes, records, tapAt,
  tapIntoPlay, targets,
} from './phone.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const sizes = (process.argv[2] || '256,512,1024,2048').split(',').map(Number);
const slowdowns = (process.argv[3] || '4').split(',').map(Number);

const server = await serve(WEB_DIR);
const scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-audio-'));
try {
  for (const slowdown of slowdowns) {
    for (const size of sizes) {
      const browser = await launchPhone(path.join(scratch, `profile-${size}-${slowdown}`));
      try {
        const { page, cdp } = await openPhone(browser, `${server.url}?audioframes=${size}`);
        const before = records(await readBytes(page, 'score.ini'));
        // The first tap starts the sound; then into the play.
        await tapAt(page, cdp, (await targets(page)).zones[1]);
        await frames(page, 10);
        await tapIntoPlay(page, cdp);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
        const from = await page.evaluate(() => performance.now());
        const { starts } = await playByTaps(page, cdp, before);
        const to = await page.evaluate(() => performance.now());
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
        const a = await audioCallbacks(page, from, to);
        const p = pacing(starts.filter((s) => s >= from && s <= to));
        const latency = await page.evaluate(() => {
          const c = Module.SDL2.audioContext;
          return { base: c.baseLatency * 1000, output: (c.outputLatency || 0) * 1000 };
        });
        console.log(`figure: ${a.frames} frames at ${a.sampleRate} Hz (${a.periodMs.toFixed(1)} ` +
                    `ms a buffer), CPU/${slowdown}: ${a.late} of ${a.calls} callbacks late ` +
                    `(${a.overBuffer} gaps over one buffer, the output's 10 ms beat included), ` +
                    `${a.skipped} buffers skipped, longest gap ${a.worst.toFixed(1)} ms; frames ` +
                    `on time ${(p.onTime * 100).toFixed(1)} %; context latency ` +
                    `${latency.base.toFixed(1)} + ${latency.output.toFixed(1)} ms`);
      } finally {
        await browser.close();
      }
    }
  }
} finally {
  await server.close();
  await fs.rm(scratch, { recursive: true, force: true });
}
