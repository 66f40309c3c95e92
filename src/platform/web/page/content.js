// content.js: each song's charts and sounds, fetched after the title is shown. The page starts
// with the pictures alone; the game tells which song folders it will ask for, in catalogue order
// (expect), and asks before it loads a song whether its files are in place (arrived). Songs are
// fetched one at a time in that order, a song the player chose before its turn first; while the
// chosen song is on its way the game waits behind its closed wipe and the page shows how far the
// download is. A failed download is tried again, a little later each time, for as long as the
// page is open. window.kestrovanContent tells scripts (the tests) what has arrived.
'use strict';

(function () {
  const SOUND_DIR = '/kestrovan/sound/';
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
  let started = false;
  let asked = 0;

  const content = {
    // The song folders the game will ask for, in the order it expects to need them.
    expect(folders) {
      order.length = 0;
      for (const folder of folders) if (FOLDER.test(folder)) order.push(folder);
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
      started = true;
      next();
      return false;
    },
    // For the tests: the songs expected, those in place in the order they arrived, and how often
    // the game found its song missing.
    songs: () => [...order],
    arrivedSongs: () => [...arrived],
    timesAsked: () => asked,
  };
  window.kestrovanContent = content;

  // The first song starts downloading once the title has been drawn, so the title never waits for
  // a song.
  function startAfterTitle() {
    if (started) return;
    const page = window.kestrovan;
    if (page && page.firstFrameMs !== null) {
      started = true;
      next();
    } else {
      setTimeout(startAfterTitle, 100);
    }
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
    if (loading !== null || typeof FS === 'undefined') return;
    const folder = wanted !== null && !arrived.has(wanted)
      ? wanted : order.find((f) => !arrived.has(f));
    if (folder === undefined) return;
    loading = folder;
    fetchSong(folder).then(() => {
      arrived.add(folder);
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
    const response = await fetch(PACK_URL + encodeURIComponent(folder) + '.pack');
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
    const dir = SOUND_DIR + folder;
    FS.mkdirTree(dir);
    for (const file of files) FS.writeFile(dir + '/' + file.name, file.data);
  }
})();
