// phone-shot.mjs: the README's picture of the page on a 390 x 844 phone, docs/web-phone.png:
// a play reached by taps, a finger holding the middle lane. Written at one pixel per CSS pixel
// (the picture then shows 3 pixels per game pixel, still sharp).
//   KEST_WEB_DIR=build/web node tests/web/phone-shot.mjs [OUT]
import { promises as fs, mkdtempSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './server.mjs';
import { PHONE, fingers, frames, launchPhone, openPhone, tapAt, tapIntoPlay, targets }
  from './phone.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const out = path.resolve(process.argv[2] || path.join(HERE, '../../docs/web-phone.png'));

const server = await serve(WEB_DIR);
const scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-shot-'));
const browser = await launchPhone(path.join(scratch, 'profile'));
try {
  const { page, cdp } = await openPhone(browser, server.url);
  const { zones } = await targets(page);
  await tapAt(page, cdp, zones[1]);
  await frames(page, 10);
  await tapIntoPlay(page, cdp);
  await frames(page, 420);
  await fingers(cdp, 'touchStart', [{ ...zones[1], id: 1 }]);
  await frames(page, 4);
  await page.screenshot({
    path: out, type: 'png',
    clip: { x: 0, y: 0, width: PHONE.width, height: PHONE.height, scale: 1 },
  });
  await fingers(cdp, 'touchEnd', []);
  console.log(`phone-shot: ${out}`);
} finally {
  await browser.close();
  await server.close();
  await fs.rm(scratch, { recursive: true, force: true });
}
