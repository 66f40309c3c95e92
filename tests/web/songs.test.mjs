// songs.test.mjs: a player's own songs in the page, in headless Chromium. The zips are made here
// from the example song folder the generator writes (build/release/example-songs): added through
// the page's file input, listed at the next start, played by key presses (and by touch on a
// phone), the record kept after a reload; zips that are damaged, unsafe, too large for the
// storage or hold nothing usable change nothing and say why; a removed song is gone after a
// restart while the records stay.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { promises as fs, mkdtempSync, readdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { crc32, deflateRawSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';
import {
  BUTTON, fingers, launchPhone, openPhone, pictureToPage, tapAt, targets,
} from './phone.mjs';

const WEB_DIR = path.resolve(process.env.KEST_WEB_DIR || 'build/web');
const CONTENT_DIR = process.env.KEST_CONTENT_DIR || path.resolve(WEB_DIR, '../release');
const EXAMPLES = path.join(CONTENT_DIR, 'example-songs');
const CHROMIUM = process.env.KEST_CHROMIUM || '/usr/bin/chromium';
const DATA = '/kestrovan-data';
const CHROMIUM_ARGS = [
  '--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
];

let server;
let scratch;
let example;  // { name, files: [{ name, data }], chartKey }

before(async () => {
  server = await serve(WEB_DIR);
  scratch = mkdtempSync(path.join(os.tmpdir(), 'kest-web-songs-'));
  const name = readdirSync(EXAMPLES)[0];
  const dir = path.join(EXAMPLES, name);
  const files = [];
  for (const file of (await fs.readdir(dir)).sort())
    files.push({ name: file, data: await fs.readFile(path.join(dir, file)) });
  const ini = files.find((f) => f.name === 'song.ini').data.toString('utf8');
  const chart = /^Chart=(.*)$/m.exec(ini)[1].trim();
  const chartKey = createHash('sha256')
    .update(files.find((f) => f.name === chart).data).digest('hex');
  example = { name, files, chartKey };
});

after(async () => {
  await server?.close();
  if (scratch) await fs.rm(scratch, { recursive: true, force: true });
});

// ---- zips made here ---------------------------------------------------------------------------
// entries: [{ name, data, stored, link }]: deflated unless stored; a link is marked as a Unix
// symbolic link. Returns the zip's bytes.
function makeZip(entries) {
  const locals = [];
  const central = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name, 'utf8');
    const data = Buffer.from(e.data);
    const packed = e.stored || e.link ? data : deflateRawSync(data);
    const method = e.stored || e.link ? 0 : 8;
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x800, 6);
    local.writeUInt16LE(method, 8);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(name.length, 26);
    locals.push(local, name, packed);
    const head = Buffer.alloc(46);
    head.writeUInt32LE(0x02014b50, 0);
    head.writeUInt16LE((3 << 8) | 20, 4);
    head.writeUInt16LE(20, 6);
    head.writeUInt16LE(0x800, 8);
    head.writeUInt16LE(method, 10);
    head.writeUInt32LE(crc, 16);
    head.writeUInt32LE(packed.length, 20);
    head.writeUInt32LE(data.length, 24);
    head.writeUInt16LE(name.length, 28);
    head.writeUInt32LE(((e.link ? 0o120777 : 0o100644) << 16) >>> 0, 38);
    head.writeUInt32LE(offset, 42);
    central.push(head, name);
    offset += 30 + name.length + packed.length;
  }
  const dir = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(dir.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, dir, end]);
}

// The example song folder's files under folder (a prefix ending in '/', or '' for the top).
const songEntries = (folder, change = {}) => example.files
  .map((f) => ({ name: folder + f.name, data: change[f.name] ?? f.data }))
  .filter((e) => e.data !== null);

async function zipFile(name, bytes) {
  const file = path.join(scratch, name);
  await fs.mkdir(path.dirname(file), { recursive: true });
  await fs.writeFile(file, bytes);
  return file;
}

// ---- the page -----------------------------------------------------------------------------------
async function launch(name) {
  return puppeteer.launch({
    executablePath: CHROMIUM, args: CHROMIUM_ARGS, headless: true,
    userDataDir: path.join(scratch, 'profile-' + name),
    defaultViewport: { width: 800, height: 900, deviceScaleFactor: 1 },
  });
}

async function open(browser) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  await page.goto(server.url);
  await running(page);
  return page;
}

async function running(page) {
  await page.waitForFunction(() => window.kestrovan && window.kestrovan.state === 'running' &&
                             window.kestrovan.frameStarts.length > 0,
                             { timeout: 60000, polling: 50 });
}

async function frames(page, n) {
  const start = await page.evaluate(() => window.kestrovan.frameCount());
  await page.waitForFunction((s, k) => window.kestrovan.frameCount() >= s + k,
                             { timeout: 60000, polling: 20 }, start, n);
}

async function press(page, code, holdFrames = 3) {
  await page.keyboard.down(code);
  await frames(page, holdFrames);
  await page.keyboard.up(code);
  await frames(page, 2);
}

// Adds the zip files through the songs dialog's file input; resolves to what the page said.
async function addZips(page, files) {
  await page.evaluate(() => { window.kestrovanSongs.last = null; });
  const input = await page.$('#songs-zip');
  await input.uploadFile(...files);
  await page.waitForFunction(() => window.kestrovanSongs.last && !window.kestrovanSongs.busy,
                             { timeout: 60000, polling: 50 });
  return page.evaluate(() => window.kestrovanSongs.last);
}

const readText = (page, name) => page.evaluate((file) => {
  try {
    return FS.readFile(file, { encoding: 'utf8' });
  } catch {
    return null;
  }
}, `${DATA}/${name}`);

// The files the page kept in the browser's storage: { path: SHA-256 of the bytes }, read from
// IndexedDB by the page itself.
const storedFiles = (page) => page.evaluate((db) => new Promise((resolve, reject) => {
  const open = indexedDB.open(db);
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const files = {};
    const cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
    cursor.onerror = () => reject(cursor.error);
    cursor.onsuccess = async () => {
      const at = cursor.result;
      if (!at) {
        open.result.close();
        for (const [key, bytes] of Object.entries(files)) {
          if (bytes === null) {
            files[key] = 'folder';
            continue;
          }
          const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
          files[key] = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
        }
        resolve(files);
        return;
      }
      files[at.key] = at.value.contents ? new Uint8Array(at.value.contents) : null;
      at.continue();
    };
  };
}), DATA);

const songFolders = (page) => page.evaluate(() => window.kestrovanSongs.list());

// The best score of a player's chart in "song-records.txt", by its key; -1 without a line.
function playerBest(text, key) {
  const line = (text || '').split('\n').find((l) => l.startsWith(key));
  return line ? Number(line.trim().split(/\s+/)[1]) : -1;
}

// ---- the tests ----------------------------------------------------------------------------------
// One profile through the whole life of an added song: added, listed at the next start, played by
// keys, its record kept after a reload; then removed, and gone after a restart with the records
// whole.
const LIFE = 'life';

test('a zip added through the page is listed at the next start, played by key presses, and ' +
     'its record outlives a reload', async () => {
  const browser = await launch(LIFE);
  try {
    const page = await open(browser);
    const zip = makeZip(songEntries(example.name + '/'));
    // The title of a start from the browser's caches, for the one with the song below.
    await page.reload();
    await running(page);
    const titleMs = await page.evaluate(() => window.kestrovan.firstFrameMs);
    await page.waitForSelector('#songs-open', { visible: true, timeout: 5000 });
    await page.click('#songs-open');
    await page.waitForSelector('#songs[open]');
    const started = Date.now();
    const said = await addZips(page, [await zipFile('my songs.zip', zip)]);
    console.log(`figure: adding a zip of one song (${(zip.length / 1048576).toFixed(1)} MB): ` +
                `${Date.now() - started} ms from the file input to the stored song`);
    assert.equal(said.ok, true, said.text);
    assert.deepEqual(said.added, [example.name]);
    assert.match(said.text, /next start/);
    const stored = await storedFiles(page);
    for (const f of example.files) {
      assert.equal(stored[`${DATA}/songs/${example.name}/${f.name}`],
                   createHash('sha256').update(f.data).digest('hex'), f.name);
    }
    assert.match(await page.$eval('#songs-list', (e) => e.textContent), new RegExp(example.name));

    // The next start lists it after the built-in songs: End on the song list is its row.
    await Promise.all([page.waitForNavigation({ timeout: 60000 }), page.click('#songs-restart')]);
    await running(page);
    const withSong = await page.evaluate(() => window.kestrovan.firstFrameMs);
    console.log(`figure: a reload's title after ${titleMs.toFixed(0)} ms without a song of the ` +
                `player's, ${withSong.toFixed(0)} ms with the one added`);
    assert.equal(await readText(page, 'bad-songs.txt'), null, 'no folder was left out');
    await frames(page, 20);
    await press(page, 'Space');
    await frames(page, 90);
    await press(page, 'End');
    await frames(page, 30);
    await press(page, 'Enter');
    const lanes = ['KeyZ', 'KeyX', 'ShiftLeft'];
    const deadline = Date.now() + 300000;
    let records = null;
    for (let i = 0; Date.now() < deadline; ++i) {
      await press(page, lanes[i % 3], 2);
      if (i % 10 !== 0) continue;
      records = await readText(page, 'song-records.txt');
      if (playerBest(records, example.chartKey) > 0) break;
    }
    assert.ok(playerBest(records, example.chartKey) > 0, `a record of the added song: ${records}`);
    await page.evaluate(() => window.kestrovan.synced());
    await page.reload();
    await running(page);
    assert.equal(await readText(page, 'song-records.txt'), records, 'after a reload');
  } finally {
    await browser.close();
  }
});

test('a removed song is gone after a restart while the records stay', async () => {
  const browser = await launch(LIFE);
  try {
    const page = await open(browser);
    const records = await readText(page, 'song-records.txt');
    const scores = await readText(page, 'score.ini');
    assert.ok(playerBest(records, example.chartKey) > 0, 'the record of the first test');
    await page.waitForSelector('#songs-open', { visible: true, timeout: 5000 });
    await page.click('#songs-open');
    await page.evaluate(() => { window.kestrovanSongs.last = null; });
    await page.click(`#songs-list li[data-song="${example.name}"] button`);
    await page.waitForFunction(() => window.kestrovanSongs.last, { polling: 50 });
    const said = await page.evaluate(() => window.kestrovanSongs.last);
    assert.equal(said.ok, true, said.text);
    assert.match(said.text, /Removed/);
    await page.reload();
    await running(page);
    assert.deepEqual(await songFolders(page), []);
    const stored = await storedFiles(page);
    assert.deepEqual(Object.keys(stored).filter((k) => k.includes('/songs/')), []);
    assert.equal(await readText(page, 'song-records.txt'), records);
    assert.equal(await readText(page, 'score.ini'), scores);
  } finally {
    await browser.close();
  }
});

test('zips that cannot be added change nothing and say why', async () => {
  const browser = await launch('refused');
  try {
    const page = await open(browser);
    // A song already kept, which each refused zip must leave whole.
    const kept = await addZips(page, [await zipFile('kept.zip',
                                                    makeZip(songEntries('Kept Song/')))]);
    assert.equal(kept.ok, true, kept.text);
    const good = makeZip(songEntries('New Song/'));
    const flipped = Buffer.from(good);
    flipped[200] ^= 0xff;
    const cases = [
      { name: 'truncated.zip', bytes: good.subarray(0, good.length - 40),
        says: /not a zip file or is damaged/ },
      { name: 'flipped.zip', bytes: flipped, says: /damaged/ },
      { name: 'not-a-zip.zip', bytes: Buffer.from('just some text, not a zip at all'),
        says: /not a zip file or is damaged/ },
      { name: 'no-songs.zip', bytes: makeZip([{ name: 'readme.txt', data: 'hello' }]),
        says: /holds no song folder/ },
      { name: 'bad-song.zip',
        bytes: makeZip(songEntries('Broken/', { 'song.ini': '[Song]\nTitle=X\nLevel=9\n' })),
        says: /cannot be played.*Broken/s },
      { name: 'missing-chart.zip',
        bytes: makeZip(songEntries('No Chart/').filter((e) => !e.name.endsWith('.kvn'))),
        says: /cannot be played/ },
      { name: 'climbs-out.zip',
        bytes: makeZip([...songEntries('Up/'), { name: 'Up/../../evil.txt', data: 'x' }]),
        says: /unsafe name/ },
      { name: 'absolute.zip', bytes: makeZip([{ name: '/etc/song.ini', data: '[Song]' }]),
        says: /unsafe name/ },
      { name: 'link.zip',
        bytes: makeZip([...songEntries('Linked/'), { name: 'Linked/kick2.wav', data: '/etc/passwd',
                                                     link: true }]),
        says: /link/ },
      { name: 'too-large.zip', bytes: good, quota: { quota: 3e6, usage: 2.9e6 },
        says: /would take [\d.]+ MB of this browser's storage for this page, which has 98 KB/ },
    ];
    const before = await storedFiles(page);
    const folders = await songFolders(page);
    for (const c of cases) {
      if (c.quota) {
        await page.evaluate((q) => {
          navigator.storage.estimate = async () => q;
        }, c.quota);
      }
      const said = await addZips(page, [await zipFile(path.join(c.name, c.name), c.bytes)]);
      assert.equal(said.ok, false, `${c.name}: ${said.text}`);
      assert.match(said.text, c.says, c.name);
      assert.match(said.text, /nothing was changed/i, c.name);
      assert.deepEqual(await songFolders(page), folders, c.name);
      assert.deepEqual(await storedFiles(page), before, c.name);
    }
    // The storage refuses the copy part way (a store over its quota, and no removal either): the
    // copy keeps none of the files it did write, the page undoes the add, and the next save of
    // the records goes through.
    await page.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      let puts = 0;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.kestFault && ++puts > 3) {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        }
        return put.apply(this, args);
      };
      const remove = IDBObjectStore.prototype.delete;
      IDBObjectStore.prototype.delete = function (...args) {
        if (window.kestFault) throw new DOMException('Refused.', 'UnknownError');
        return remove.apply(this, args);
      };
      navigator.storage.estimate = async () => ({ quota: 1e9, usage: 0 });
      window.kestFault = true;
    });
    const refused = await addZips(page, [await zipFile('refused.zip', good)]);
    assert.equal(refused.ok, false, refused.text);
    assert.match(refused.text, /did not take them \(QuotaExceededError.*nothing was changed/i);
    assert.deepEqual(await storedFiles(page), before, 'the failed copy kept none of it');
    await page.evaluate(() => { window.kestFault = false; });
    assert.deepEqual(await songFolders(page), folders, 'the page undid the add');
    assert.equal(await page.evaluate(() => window.kestrovan.saveFiles()), true);
    assert.deepEqual(await storedFiles(page), before, 'the storage holds none of it');

    // A bad folder's reasons are the game's own.
    const bad = await addZips(page, [await zipFile('bad-again.zip', cases[4].bytes)]);
    assert.ok(bad.bad[0].reasons.length > 0);
    assert.match(bad.bad[0].reasons.join('\n'), /Level/i);
  } finally {
    await browser.close();
  }
});

test('a tab that could not read the storage at its start adds nothing and says why', async () => {
  const browser = await launch('unreadable');
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const open = IDBFactory.prototype.open;
      let failed = false;
      IDBFactory.prototype.open = function (...args) {
        if (failed) return open.apply(this, args);
        failed = true;
        throw new DOMException('The storage is not available.', 'UnknownError');
      };
    });
    await page.goto(server.url);
    await running(page);
    const said = await addZips(page, [await zipFile('any.zip', makeZip(songEntries('Any/')))]);
    assert.equal(said.ok, false);
    assert.match(said.text, /could not be read at the start/);
    assert.deepEqual(await songFolders(page), []);
  } finally {
    await browser.close();
  }
});

test('a zip with song.ini at its top is one song named after the zip; two folders and a bad ' +
     'one add the good ones and name the bad one; a name again replaces its song; a dropped zip ' +
     'and a picked folder are added; a kept folder the game leaves out shows why',
     async () => {
  const browser = await launch('shapes');
  try {
    const page = await open(browser);
    const top = await addZips(page, [await zipFile('Top Level.zip', makeZip(songEntries('')))]);
    assert.deepEqual(top.added, ['Top Level'], top.text);
    const mixed = await addZips(page, [await zipFile('mixed.zip', makeZip([
      ...songEntries('pack/One/'), ...songEntries('pack/Two/'),
      ...songEntries('pack/Bad/', { 'song.ini': Buffer.from([0, 1, 2, 3]) }),
    ]))]);
    assert.equal(mixed.ok, true, mixed.text);
    assert.deepEqual(mixed.added.sort(), ['One', 'Two']);
    assert.deepEqual(mixed.bad.map((b) => b.name), ['Bad']);
    assert.match(mixed.text, /Left out/);
    assert.deepEqual(await songFolders(page), ['One', 'Top Level', 'Two']);
    // The same folder name again replaces the kept song.
    const ini = example.files.find((f) => f.name === 'song.ini').data.toString('utf8')
      .replace(/^Title=.*$/m, 'Title=Second Take');
    const second = makeZip(songEntries('One/', { 'song.ini': ini }));
    const again = await addZips(page, [await zipFile('again.zip', second)]);
    assert.equal(again.ok, true, again.text);
    assert.match(again.text, /in place of the older One/);
    assert.match(await readText(page, 'songs/One/song.ini'), /Title=Second Take/);
    assert.deepEqual(await songFolders(page), ['One', 'Top Level', 'Two']);

    // A zip dropped on the page, and a folder through the folder picker.
    const dropped = makeZip(songEntries('Dropped/'));
    await page.evaluate(() => { window.kestrovanSongs.last = null; });
    await page.evaluate((bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], 'dropped.zip', { type: 'application/zip' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true,
                                                          cancelable: true }));
    }, [...dropped]);
    await page.waitForFunction(() => window.kestrovanSongs.last && !window.kestrovanSongs.busy,
                               { timeout: 60000, polling: 50 });
    const drop = await page.evaluate(() => window.kestrovanSongs.last);
    assert.deepEqual(drop.added, ['Dropped'], drop.text);
    const folder = path.join(scratch, 'picked', 'Picked Song');
    await fs.mkdir(folder, { recursive: true });
    for (const f of example.files) await fs.writeFile(path.join(folder, f.name), f.data);
    await page.evaluate(() => { window.kestrovanSongs.last = null; });
    await (await page.$('#songs-folder')).uploadFile(folder);
    await page.waitForFunction(() => window.kestrovanSongs.last && !window.kestrovanSongs.busy,
                               { timeout: 60000, polling: 50 });
    const picked = await page.evaluate(() => window.kestrovanSongs.last);
    assert.deepEqual(picked.added, ['Picked Song'], picked.text);

    // A kept folder the game leaves out at its start (here one written past the page) is shown
    // with the game's reasons from "bad-songs.txt".
    await page.evaluate((dir) => {
      FS.mkdirTree(dir);
      FS.writeFile(dir + '/song.ini', '[Song]\nLevel=0\n');
      return window.kestrovan.saveFiles();
    }, `${DATA}/songs/Broken Later`);
    await page.reload();
    await running(page);
    await page.waitForSelector('#songs-open', { visible: true, timeout: 5000 });
    await page.click('#songs-open');
    const shown = await page.$eval('#songs-list li[data-song="Broken Later"]',
                                   (e) => e.textContent);
    assert.match(shown, /Left out of the song list at this start:.*Level/s);
  } finally {
    await browser.close();
  }
});

test('on a phone an added song plays by touch like the built-in ones', async () => {
  const browser = await launchPhone(path.join(scratch, 'profile-phone'));
  try {
    let { page, cdp } = await openPhone(browser, server.url);
    assert.ok(await page.$eval('#touch-songs', (e) => e.getBoundingClientRect().width > 0),
              'the songs button among the touch buttons');
    const said = await addZips(page, [await zipFile('phone.zip',
                                                    makeZip(songEntries(example.name + '/')))]);
    assert.equal(said.ok, true, said.text);
    await page.close();
    ({ page, cdp } = await openPhone(browser, server.url));
    // Title: START; then swipes to the last row of the list (the added song), its banner.
    await frames(page, 20);
    await tapAt(page, cdp, await pictureToPage(page, 60, 124));
    await frames(page, 90);
    const { canvas } = await targets(page);
    for (let i = 0; i < 15; ++i) {
      await fingers(cdp, 'touchStart', [{ x: canvas.x + 40, y: canvas.y, id: 1 }]);
      await fingers(cdp, 'touchMove', [{ x: canvas.x - 40, y: canvas.y, id: 1 }]);
      await fingers(cdp, 'touchEnd', []);
      await frames(page, 20);
    }
    await tapAt(page, cdp, await pictureToPage(page, 60, 60));
    await frames(page, 240);
    const { zones } = await targets(page);
    const all = zones.map((z, i) => ({ x: z.x, y: z.y, id: 10 + i }));
    const deadline = Date.now() + 300000;
    let records = null;
    while (Date.now() < deadline) {
      await fingers(cdp, 'touchStart', all);
      await frames(page, 1);
      await fingers(cdp, 'touchEnd', []);
      await frames(page, 11);
      records = await readText(page, 'song-records.txt');
      if (playerBest(records, example.chartKey) >= 0) break;
    }
    assert.ok(playerBest(records, example.chartKey) >= 0, `a record of the added song: ${records}`);
    const sent = await page.evaluate(() => window.kestrovanTouch.sent);
    assert.ok(sent.some((s) => s.kind === 'button' && s.button === BUTTON.middle));
  } finally {
    await browser.close();
  }
});
