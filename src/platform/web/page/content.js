// content.js: each song's charts and sounds, fetched after the title is shown. The page starts
// with the pictures alone; the game tells which song folders it will ask for, in catalogue order
// (expect), and asks before it loads a song whether its files are in place (arrived). Songs are
// fetched one at a time in that order, a song the player chose before its turn first; while the
// chosen song is on its way the game waits behind its closed wipe and the page shows how far the
// download is. A failed download is tried again, a little later each time, for as long as the
// page is open. window.kestrovanContent tells scripts (the tests) what has arrived.
//
// Once the title is shown the page also starts its service worker (sw.js), which keeps the page,
// the game and every song it fetched, so the game starts and plays offline after one complete
// visit. Songs are fetched through the worker: the first waits a moment for it to take over,
// and a song fetched before it did is fetched once more through it at the end.
import { on } from './state.js';
import { frames } from './frames.js';

const PACK_URL = 'content/songs/';
// Waits before trying a failed download again; the last one repeats.
const RETRY_MS = [500, 1000, 2000, 5000, 10000];
// What a song folder may be called: a plain name, never a path.
const FOLDER = /^[A-Za-z0-9_-]+$/;

const progressBox = document.getElementById('content-progress');
const order = [];
const arrived = new Set();
let wanted = null;  // the song the game waits for, if any
let loading = null;  // the song being fetched
let failures = 0;
let started = false;  // the title was shown: the worker starts, then the songs follow
let fetching = false;  // songs are fetched in order (else only a song the game waits for)
let keeping = false;
let asked = 0;
// Songs fetched while no service worker kept them, and whether every song is kept.
const unkept = new Set();
let offlineReady = false;
// Settles once the service worker controls the page, or it will not (no worker, a refusal,
// or a while without it).
let workerSettled = null;
const WORKER_WAIT_MS = 4000;

export const content = {
  // The song folders the game will ask for, in the order it expects to need them.
  expect(folders) {
    order.length = 0;
    for (const folder of folders) if (FOLDER.test(folder)) order.push(folder);
    expected = true;
    startAfterTitle();
  },
  // Whether the song's files are in place; when not, it is fetched before any other.
  arrived(folder) {
    // Not a song this page could fetch: the game's own loader reports what is missing.
    if (arrived.has(folder) || !FOLDER.test(folder)) return true;
    ++asked;
    if (wanted !== folder) {
      wanted = folder;
      showProgress(0);
    }
    next();
    return false;
  },
  // For the tests: the songs expected, those in place in the order they arrived, and how often
  // the game found its song missing.
  songs: () => [...order],
  arrivedSongs: () => [...arrived],
  timesAsked: () => asked,
  // Whether the page, the game and every song are in the service worker's cache.
  offlineReady: () => offlineReady,
};
window.kestrovanContent = content;

// The first song starts downloading once the title has been drawn, so the title never waits for
// a song.
let expected = false;
// Where the songs' folders go, as the game tells (settings).
let soundDir = null;
on('settings', (settings) => {
  soundDir = settings.soundDir;
  next();
});
function startAfterTitle() {
  if (started || !expected || frames.firstFrameMs === null) return;
  started = true;
  workerSettled = startWorker();
  workerSettled.then(() => {
    fetching = true;
    next();
  });
}
on('first-frame', startAfterTitle);

function startWorker() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return Promise.resolve();
  return new Promise((resolve) => {
    setTimeout(resolve, WORKER_WAIT_MS);
    if (navigator.serviceWorker.controller) resolve();
    navigator.serviceWorker.addEventListener('controllerchange', resolve);
    const refused = (error) => {
      console.warn('Kestrovan: the game cannot be kept for playing offline', error);
      resolve();
    };
    navigator.serviceWorker.register('sw.js').then((registration) => {
      // A worker that fails to install is given up on at once: the songs come from the network.
      const worker = registration.installing;
      if (!worker) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'redundant') refused(new Error('its service worker did not install'));
      });
    }, refused);
  });
}

// Every song arrived: those fetched before the worker took over go through it once more, so
// that it keeps them too.
async function keepForOffline() {
  if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return;
  for (const folder of [...unkept]) {
    try {
      const response = await fetch(packUrl(folder));
      if (!response.ok) return;
      await response.arrayBuffer();
      unkept.delete(folder);
    } catch (error) {
      return;
    }
  }
  offlineReady = true;
}

function packUrl(folder) {
  return PACK_URL + encodeURIComponent(folder) + '.pack';
}

function showProgress(fraction) {
  if (!progressBox) return;
  progressBox.hidden = false;
  progressBox.textContent = failures > 0
    ? 'Waiting for the network to fetch the song…'
    : `Fetching the song… ${Math.floor(fraction * 100)} %`;
}

function hideProgress() {
  if (progressBox) progressBox.hidden = true;
}

function next() {
  if (loading !== null || typeof FS === 'undefined' || soundDir === null) return;
  const folder = wanted !== null && !arrived.has(wanted)
    ? wanted : fetching ? order.find((f) => !arrived.has(f)) : undefined;
  if (folder === undefined) {
    if (fetching && order.length > 0 && !keeping) {
      keeping = true;
      keepForOffline();
    }
    return;
  }
  loading = folder;
  const kept = 'serviceWorker' in navigator && !!navigator.serviceWorker.controller;
  fetchSong(folder).then(() => {
    arrived.add(folder);
    if (!kept) unkept.add(folder);
    failures = 0;
    if (wanted === folder) {
      wanted = null;
      hideProgress();
    }
    loading = null;
    next();
  }, (error) => {
    console.warn(`Kestrovan: fetching the song ${folder} failed; trying again`, error);
    ++failures;
    if (wanted === folder) showProgress(0);
    setTimeout(() => {
      loading = null;
      next();
    }, RETRY_MS[Math.min(failures, RETRY_MS.length) - 1]);
  });
}

async function fetchSong(folder) {
  const response = await fetch(packUrl(folder));
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const total = Number(response.headers.get('Content-Length')) || 0;
  const parts = [];
  let received = 0;
  if (response.body && response.body.getReader) {
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      if (wanted === folder && total > 0) showProgress(received / total);
    }
  } else {
    parts.push(new Uint8Array(await response.arrayBuffer()));
  }
  const bytes = new Uint8Array(received || parts[0].length);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  writeSong(folder, unpack(bytes));
}

// A pack: "KPACK1", the file count, one "SIZE NAME" line per file, then the files' bytes in that
// order. Nothing is written unless the whole pack is there and well formed.
function unpack(bytes) {
  const head = new TextDecoder().decode(bytes.subarray(0, Math.min(bytes.length, 65536)));
  const lines = head.split('\n');
  if (lines[0] !== 'KPACK1') throw new Error('not a song pack');
  const count = Number(lines[1]);
  if (!Number.isInteger(count) || count < 0 || count + 2 > lines.length - 1) {
    throw new Error('a damaged song pack');
  }
  let offset = 0;
  for (let i = 0; i < count + 2; ++i) offset += new TextEncoder().encode(lines[i]).length + 1;
  const files = [];
  for (let i = 0; i < count; ++i) {
    const m = /^(\d+) ([A-Za-z0-9_.-]+)$/.exec(lines[i + 2]);
    if (!m) throw new Error('a damaged song pack');
    const size = Number(m[1]);
    if (offset + size > bytes.length) throw new Error('a short song pack');
    files.push({ name: m[2], data: bytes.subarray(offset, offset + size) });
    offset += size;
  }
  if (offset !== bytes.length) throw new Error('a song pack of the wrong length');
  return files;
}

function writeSong(folder, files) {
  const dir = soundDir + folder;
  FS.mkdirTree(dir);
  for (const file of files) FS.writeFile(dir + '/' + file.name, file.data);
}
