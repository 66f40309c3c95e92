// page.js: the page around the game. It makes sure only one tab runs the game, loads the content
// package and the game with a progress bar, keeps the data folder in the browser's storage
// (IndexedDB), drives the game's frames with timers, and shows the error dialog and the end of
// the game. window.kestrovan tells scripts (the tests) what the page is doing.
'use strict';

(function () {
  const DATA_DIR = '/kestrovan-data';
  const LOCK_NAME = 'kestrovan-game';
  // Keys the browser would use to scroll or move the focus; while the game runs they are its own.
  const GAME_KEYS = new Set([' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Escape',
                             'PageUp', 'PageDown', 'Home', 'End', 'Tab', 'Backspace', 'Enter']);

  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const dialog = document.getElementById('dialog');

  // What the page is doing: loading, running, ended, already-open or load-error.
  const page = {
    state: 'loading',
    // performance.now() at the start of each frame the game ran (the last 4096).
    frameStarts: [],
    // How many frames the game ran.
    frameCount: () => frameTotal,
    // performance.now() (milliseconds since the page was opened) when the first frame was drawn.
    firstFrameMs: null,
    // Resolves once every change of the data folder so far is in IndexedDB.
    synced: () => syncDone(),
  };
  window.kestrovan = page;

  function show(text, isError) {
    status.style.display = '';
    progress.style.display = 'none';
    message.textContent = '';
    status.classList.toggle('error', !!isError);
    if (typeof text === 'string') message.textContent = text;
    else message.append(...text);
  }

  function loadError(what) {
    if (page.state !== 'loading') return;
    page.state = 'load-error';
    show('The game could not be loaded: ' + what + '. Reload the page to try again.', true);
  }

  // ---- the data folder in IndexedDB --------------------------------------------------------
  let syncing = false;
  let syncAgain = false;
  let syncWaiters = [];

  function sync() {
    if (typeof FS === 'undefined') return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('Kestrovan: saving to the browser storage failed', err);
      if (syncAgain) {
        syncAgain = false;
        sync();
        return;
      }
      const waiters = syncWaiters;
      syncWaiters = [];
      waiters.forEach((resolve) => resolve());
    });
  }

  function syncDone() {
    if (!syncing) return Promise.resolve();
    return new Promise((resolve) => syncWaiters.push(resolve));
  }

  // ---- the frames --------------------------------------------------------------------------
  // The game decides itself when a frame is due (its 16/17/17 ms budgets); the page only calls
  // it often enough: a timer for the long part of the wait, then messages (which no browser
  // delays) through the last milliseconds, so a frame starts within a fraction of a millisecond
  // of its time whatever the display's refresh rate.
  const channel = new MessageChannel();
  let running = false;
  let ranPtr = 0;
  let frameTotal = 0;

  channel.port1.onmessage = tick;

  function schedule(left) {
    if (left > 3) setTimeout(tick, left - 3);
    else channel.port2.postMessage(0);
  }

  function isExit(e) {
    return e === 'unwind' || (e && e.name === 'ExitStatus');
  }

  function tick() {
    if (!running) return;
    const now = performance.now();
    let left;
    try {
      left = Module._kest_frame_tick(ranPtr);
    } catch (e) {
      running = false;
      if (!isExit(e)) throw e;
      return;
    }
    if (HEAP32[ranPtr >> 2]) {
      ++frameTotal;
      if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
      page.frameStarts.push(now);
      if (page.frameStarts.length > 4096) page.frameStarts.shift();
    }
    if (left >= 0 && running) schedule(left);
  }

  function startFrames() {
    ranPtr = Module._malloc(4);
    running = true;
    page.state = 'running';
    status.style.display = 'none';
    canvas.style.display = 'block';
    canvas.focus();
    schedule(0);
  }

  // ---- the end of the game ------------------------------------------------------------------
  let releaseLock = () => {};
  let ended = false;

  function showEnded() {
    if (!ended || dialog.open) return;
    canvas.style.display = 'none';
    const again = document.createElement('button');
    again.textContent = 'Start again';
    again.onclick = () => location.reload();
    show([document.createTextNode('The game has ended. Your settings and records are saved. '),
          again]);
    again.focus();
  }

  function gameEnded() {
    running = false;
    ended = true;
    page.state = 'ended';
    syncDone().then(() => {
      sync();
      return syncDone();
    }).then(() => {
      releaseLock();
      showEnded();
    });
  }

  function showDialog(title, text) {
    document.getElementById('dialog-title').textContent = title;
    document.getElementById('dialog-text').textContent = text;
    if (!dialog.open) dialog.showModal();
  }
  dialog.addEventListener('close', showEnded);

  // ---- start-up -----------------------------------------------------------------------------
  function startGame() {
    window.Module = {
      canvas: canvas,
      preRun: [() => {
        // The data folder comes from IndexedDB before the game's main runs.
        FS.mkdir(DATA_DIR);
        FS.mount(IDBFS, {}, DATA_DIR);
        Module.addRunDependency('kestrovan-data');
        FS.syncfs(true, (err) => {
          if (err) console.error('Kestrovan: reading the browser storage failed', err);
          Module.removeRunDependency('kestrovan-data');
        });
      }],
      // "Downloading data... (loaded/total)" while the package loads.
      setStatus: (text) => {
        const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (m && +m[2] > 0) progress.value = +m[1] / +m[2];
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => {
        if (page.state === 'loading') loadError(String(what));
        else show('The game stopped: ' + what + '. Reload the page to start it again.', true);
        running = false;
      },
      kestContent: window.kestrovanContent,
      kestSync: sync,
      kestStartFrames: startFrames,
      kestEnded: gameEnded,
      kestDialog: showDialog,
      // The mixing period touch.js chose for this kind of device (0: the game's own).
      kestAudioFrames: window.kestrovanTouch ? window.kestrovanTouch.audioFrames : 0,
    };
    message.textContent = 'Loading…';
    loadScripts(['kestrovan.data.js', 'kestrovan.js']);
  }

  function loadScripts(names) {
    if (names.length === 0) return;
    const script = document.createElement('script');
    script.src = names[0];
    script.onload = () => loadScripts(names.slice(1));
    script.onerror = () => loadError(names[0] + ' is missing');
    document.body.appendChild(script);
  }

  // A failing download of the package surfaces as an uncaught error while loading.
  window.addEventListener('error', (event) => {
    if (page.state === 'loading') loadError(event.message || 'a file is missing');
  });

  window.addEventListener('keydown', (event) => {
    if (page.state === 'running' && GAME_KEYS.has(event.key)) event.preventDefault();
  });

  // Hidden or closed: the game saves what it holds and the page copies it to IndexedDB.
  function saveNow() {
    if (running && typeof Module !== 'undefined' && Module._kest_page_hidden) {
      Module._kest_page_hidden();
    } else {
      sync();
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveNow();
  });
  window.addEventListener('pagehide', saveNow);

  // One game per browser profile: the second tab says so and starts nothing.
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request(LOCK_NAME, { ifAvailable: true }, (lock) => {
      if (!lock) {
        page.state = 'already-open';
        show('Kestrovan is already open in another tab or window of this browser.');
        return undefined;
      }
      startGame();
      // Held until the game ends or the page goes away.
      return new Promise((resolve) => { releaseLock = resolve; });
    });
  } else {
    // Without the lock (a page not served from a secure origin) two tabs could share the files.
    console.warn('Kestrovan: this browser offers no page lock; do not open the game twice.');
    startGame();
  }
})();
