// page.js: the page around the game. It makes sure only one tab runs the game, loads the content
// package and the game with a progress bar, keeps the data folder in the browser's storage
// (IndexedDB), drives the game's frames with timers, leaves the browser its own keys, and shows
// the error dialog, storage troubles and the end of the game. window.kestrovan tells scripts (the
// tests) what the page is doing.
'use strict';

(function () {
  const DATA_DIR = '/kestrovan-data';
  const LOCK_NAME = 'kestrovan-game';
  // A copy of the data folder to IndexedDB (three small files) takes milliseconds, a few hundred
  // on a busy machine; one that has not answered after this long counts as failed, so a storage
  // that never calls back holds up neither the next save nor the end of the game for longer.
  const SAVE_TIMEOUT_MS = 5000;
  // Reading the folder at the start is given longer: the first open may create the database.
  const READ_TIMEOUT_MS = 20000;
  // Keys the browser would use to scroll or move the focus; while the game runs they are its own.
  const GAME_KEYS = new Set([' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Escape',
                             'PageUp', 'PageDown', 'Home', 'End', 'Tab', 'Backspace', 'Enter']);
  // Keys whose browser action (reload, full screen, developer tools) the page keeps unless a lane
  // of "kest.ini" is bound to them, by their scan code there.
  const BROWSER_F_KEYS = { F5: 0x3f, F11: 0x57, F12: 0x58 };
  // The modifier keys themselves always go to the game: a lane may be bound to one of them.
  const MODIFIER_CODES = new Set(['ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
                                  'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'ShiftLeft',
                                  'ShiftRight']);
  const MODIFIER_KEYS = new Set(['Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Shift']);
  // The lane bindings of "kest.ini" when it has none the game accepts (Z, X, left Shift, Space).
  const DEFAULT_LANE_CODES = [44, 45, 42, 57];

  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const notice = document.getElementById('notice');
  const dialog = document.getElementById('dialog');

  // What the page is doing: loading, running, ended, stopped (the game crashed or aborted),
  // taken-over (another tab took the game over), already-open or load-error.
  const page = {
    state: 'loading',
    // performance.now() at the start of each frame the game ran (the last 4096).
    frameStarts: [],
    // How many frames the game ran.
    frameCount: () => frameTotal,
    // performance.now() (milliseconds since the page was opened) when the first frame was drawn.
    firstFrameMs: null,
    // Resolves once the copies of the data folder to IndexedDB asked for so far have ended: true
    // when the last one succeeded.
    synced: () => syncDone(),
    // Each copy to IndexedDB that ended: { ok, ms, error }.
    saves: [],
    // The longest a copy may take before it counts as failed.
    saveTimeoutMs: SAVE_TIMEOUT_MS,
    // 'read' once the data folder came from IndexedDB, 'unreadable' when that failed (nothing is
    // written then), 'closing' while a stopped game's last copy ends, 'closed' once the game
    // ended and its last copy is over.
    storage: 'unread',
    // The browser's answer to the request to keep the site's storage (null until it answered or
    // when it cannot be asked).
    persisted: null,
    // Which lock keeps the game to one tab: 'locks' (the browser's) or 'heartbeat' (our own).
    lock: null,
    // For the player's songs (songs.js): whether this tab may write the stored files now; a copy
    // of the data folder to the storage, resolving to whether it (and any asked for meanwhile)
    // succeeded; the last copy's error in words; and a restart of the game with its files saved.
    mayWrite: () => mayWrite(),
    saveFiles: () => {
      sync();
      return syncDone();
    },
    lastSaveError: () => describe(store.lastError),
    restart: () => restart(),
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

  // A line above the game about the browser's storage; null hides it.
  function showNotice(text) {
    notice.hidden = text === null;
    notice.textContent = text || '';
  }

  function loadError(what) {
    if (page.state !== 'loading') return;
    page.state = 'load-error';
    show('The game could not be loaded: ' + what + '. Reload the page to try again.', true);
  }

  function describe(error) {
    if (!error) return 'no reason given';
    if (error.name && error.message) return error.name + ': ' + error.message;
    return String(error.message || error.name || error);
  }

  // ---- the data folder in IndexedDB --------------------------------------------------------
  // The files are written only by a tab that read them successfully, holds the lock, and whose
  // game has not ended: a tab that started on an empty folder (a failed read) or whose game
  // ended (another tab may have saved newer files since) would replace the stored records.
  const store = {
    copying: false,
    again: false,
    waiters: [],
    lastError: null,  // the last copy's error; null when it succeeded
    everFailed: false,
  };

  function mayWrite() {
    return page.storage === 'read' && lock.held();
  }

  function sync() {
    readBindings();
    if (typeof FS === 'undefined' || !mayWrite()) return;
    if (store.copying) {
      store.again = true;
      return;
    }
    copy();
  }

  function copy() {
    store.copying = true;
    const started = performance.now();
    let over = false;
    const end = (err) => {
      if (over) return;
      over = true;
      clearTimeout(timer);
      copyEnded(err, performance.now() - started);
    };
    // A copy that never answers ends here; its late answer, if any, is ignored.
    const timer = setTimeout(() => end(new Error('the browser did not answer within ' +
                                                 SAVE_TIMEOUT_MS / 1000 + ' seconds')),
                             SAVE_TIMEOUT_MS);
    lock.beat();
    try {
      FS.syncfs(false, (err) => end(err || null));
    } catch (e) {
      end(e);
    }
  }

  function copyEnded(err, ms) {
    store.copying = false;
    store.lastError = err;
    page.saves.push({ ok: !err, ms, error: err ? describe(err) : null });
    if (err) {
      store.everFailed = true;
      console.error('Kestrovan: saving to the browser storage failed', err);
      showNotice('Saving your settings and records in this browser\'s storage failed (' +
                 describe(err) + '). The game tries again at its next save; until then the ' +
                 'latest changes are only in this tab.');
    } else if (store.everFailed) {
      showNotice(null);
    }
    // A save asked for meanwhile, or the retry of a failed copy at the next save.
    if (store.again && mayWrite()) {
      store.again = false;
      copy();
      return;
    }
    store.again = false;
    const waiters = store.waiters;
    store.waiters = [];
    waiters.forEach((resolve) => resolve(!err));
  }

  function syncDone() {
    if (!store.copying) return Promise.resolve(store.lastError === null);
    return new Promise((resolve) => store.waiters.push(resolve));
  }

  // No more copies from this tab once the one under way has ended; resolves to whether it
  // succeeded.
  function closeStorage() {
    return syncDone().then((ok) => {
      if (page.storage === 'read') page.storage = 'closed';
      return ok;
    });
  }

  // Set while the data folder is being read: ends the read with an error.
  let readFailed = null;

  function readStorage(done) {
    let over = false;
    const end = (err) => {
      if (over) return false;
      over = true;
      readFailed = null;
      clearTimeout(timer);
      if (err) {
        page.storage = 'unreadable';
        console.error('Kestrovan: reading the browser storage failed', err);
      } else {
        page.storage = 'read';
      }
      return true;
    };
    // The read may still fill the folder after these: the game does not start then.
    const timer = setTimeout(() => {
      if (end(new Error('no answer within ' + READ_TIMEOUT_MS / 1000 + ' seconds')))
        loadError(unreadWords('it did not answer within ' + READ_TIMEOUT_MS / 1000 + ' seconds'));
    }, READ_TIMEOUT_MS);
    readFailed = (what) => {
      if (end(new Error(what))) loadError(unreadWords(what));
    };
    const answered = (err) => {
      if (!end(err)) return;
      if (err) {
        showNotice('Your settings and records could not be read from this browser\'s storage (' +
                   describe(err) + '). This session starts with the default settings and saves ' +
                   'nothing, so the stored files are left as they are. Reload the page to try ' +
                   'again.');
      }
      done();
    };
    try {
      FS.syncfs(true, (err) => answered(err || null));
    } catch (e) {
      answered(e);
    }
  }

  // A copy to IndexedDB is one transaction, but the storage's code lets it commit the files it
  // did write when writing one failed (it only reports the failure): a song added with the
  // records could then be kept in part. The transaction is aborted at the first failure instead,
  // so a copy is kept whole or not at all.
  function wholeCopies() {
    if (typeof IDBFS === 'undefined' || IDBFS.kestWhole) return;
    IDBFS.kestWhole = true;
    for (const name of ['storeRemoteEntry', 'removeRemoteEntry']) {
      const write = IDBFS[name];
      IDBFS[name] = function (store, ...args) {
        const callback = args.pop();
        return write.call(this, store, ...args, (err) => {
          if (err) {
            try {
              store.transaction.abort();
            } catch {
              // Already ended.
            }
          }
          callback(err);
        });
      };
    }
  }

  function unreadWords(what) {
    return 'your settings and records could not be read from this browser\'s storage (' + what +
           '), and were left as they are';
  }

  // Asks the browser to keep the site's storage when it runs short of space. A browser that
  // declines may still delete it then; clearing the site's data deletes it either way.
  function askToKeepStorage() {
    const storage = navigator.storage;
    if (!storage || !storage.persist) return;
    Promise.resolve()
      .then(() => (storage.persisted ? storage.persisted() : false))
      .then((kept) => kept || storage.persist())
      .then((kept) => { page.persisted = !!kept; }, () => { page.persisted = false; });
  }

  // ---- the lanes' keys, from "kest.ini" ----------------------------------------------------
  // The scan codes the lanes are bound to, read as the game reads the file: the KeyConfig
  // section's "0" to "3" (the fourth and fifth slots are joystick buttons); a file the game
  // would not accept gives the defaults.
  let laneCodes = new Set(DEFAULT_LANE_CODES);

  function iniValue(lines, section, key) {
    let inSection = false;
    for (const line of lines) {
      const t = line.trim();
      const close = t.indexOf(']');
      if (t.length >= 2 && t[0] === '[' && close > 0) {
        inSection = t.slice(1, close).trim().toLowerCase() === section.toLowerCase();
      } else if (inSection && line.includes('=')) {
        const at = line.indexOf('=');
        if (line.slice(0, at).trim().toLowerCase() !== key.toLowerCase()) continue;
        let v = line.slice(at + 1).trim();
        if (v.length >= 2 && v[0] === '"' && v[v.length - 1] === '"') v = v.slice(1, -1);
        return v;
      }
    }
    return null;
  }

  function laneCodesOf(text) {
    const lines = text.split('\n').map((l) => l.replace(/\r$/, ''));
    if (iniValue(lines, 'Main', 'Key') !== 'KESTROVAN') return DEFAULT_LANE_CODES;
    const codes = [];
    for (let slot = 0; slot < DEFAULT_LANE_CODES.length; ++slot) {
      const text = iniValue(lines, 'KeyConfig', String(slot));
      if (text === null) {
        codes.push(DEFAULT_LANE_CODES[slot]);
        continue;
      }
      const t = text.trim();
      const value = /^0[xX][0-9a-fA-F]+$/.test(t) ? parseInt(t, 16)
        : /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t) ? Number(t) : NaN;
      if (!Number.isFinite(value)) return DEFAULT_LANE_CODES;
      // Halves round to the even neighbour, as the game rounds.
      let code = Math.round(value);
      if (Math.abs(value % 1) === 0.5) code = 2 * Math.round(value / 2);
      if (code < 0 || code > 255) return DEFAULT_LANE_CODES;
      codes.push(code);
    }
    return codes;
  }

  function readBindings() {
    if (typeof FS === 'undefined') return;
    let text = '';
    try {
      text = FS.readFile(DATA_DIR + '/kest.ini', { encoding: 'utf8' });
    } catch {
      // No file yet: the game writes the defaults.
    }
    laneCodes = new Set(laneCodesOf(text));
  }

  // ---- the browser's own keys --------------------------------------------------------------
  // SDL listens for keys on the window in the bubbling phase and cancels the default action of
  // every key it takes. The page listens on the window in the capturing phase, which runs first:
  // a key pressed with Ctrl, Alt or Meta held, and F5, F11 or F12 when no lane uses them, stop
  // there, so the game never sees them and the browser reloads, zooms or goes full screen. Every
  // other key goes on to SDL once, and those that would scroll the page are cancelled.
  let lastDownToBrowser = false;

  function forBrowser(event) {
    if (MODIFIER_CODES.has(event.code) || MODIFIER_KEYS.has(event.key)) return false;
    if (event.ctrlKey || event.altKey || event.metaKey) return true;
    const code = BROWSER_F_KEYS[event.code];
    return code !== undefined && !laneCodes.has(code);
  }

  function onKey(event) {
    // The handlers of a game that stopped or was taken over must not run again.
    if (page.state === 'stopped' || page.state === 'taken-over') {
      event.stopPropagation();
      return;
    }
    // Releases always reach the game: one it never saw pressed changes nothing there.
    if (event.type === 'keyup') return;
    // Keys in the songs' dialog work its buttons and never reach the game
    // (their releases do: one the game never saw pressed changes nothing there).
    if (event.target instanceof Element && event.target.closest('#songs')) {
      event.stopPropagation();
      return;
    }
    if (event.type === 'keypress') {
      if (lastDownToBrowser) event.stopPropagation();
      return;
    }
    lastDownToBrowser = forBrowser(event);
    if (lastDownToBrowser) {
      event.stopPropagation();
      return;
    }
    if (page.state === 'running' && GAME_KEYS.has(event.key)) event.preventDefault();
  }
  for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, onKey, true);

  // ---- one game per browser profile ----------------------------------------------------------
  // With the browser's page locks the lock goes with the page. Without them (plain HTTP from
  // another host than this machine, older browsers) the page keeps its own: a heartbeat in
  // localStorage, renewed every second and taken over only once it is stale, and checked before
  // every copy to IndexedDB, so a tab that lost it (frozen in the background while another took
  // over) stops instead of writing.
  const HEARTBEAT_KEY = 'kestrovan-game-tab';
  const HEARTBEAT_MS = 1000;
  const HEARTBEAT_STALE_MS = 10000;
  // How long a tab waits after writing its heartbeat before it reads it back: two tabs opened at
  // once both write, and only the one whose write stayed goes on.
  const HEARTBEAT_SETTLE_MS = 300;
  const tabId = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);

  const lock = {
    held: () => false,
    beat: () => {},
    release: () => {},
  };

  function lockError(error) {
    if (page.state !== 'loading' || gameStarted) return;
    page.state = 'load-error';
    show('The game could not be started: the browser refused the lock that keeps it to one tab ' +
         '(' + describe(error) + '). Reload the page to try again.', true);
  }

  function alreadyOpen() {
    page.state = 'already-open';
    show('Kestrovan is already open in another tab or window of this browser.');
  }

  function withPageLocks() {
    page.lock = 'locks';
    let held = false;
    const granted = (handle) => {
      if (!handle) {
        alreadyOpen();
        return undefined;
      }
      held = true;
      lock.held = () => held;
      startGame();
      // Held until the game ends or the page goes away.
      return new Promise((resolve) => {
        lock.release = () => {
          held = false;
          resolve();
        };
      });
    };
    try {
      Promise.resolve(navigator.locks.request(LOCK_NAME, { ifAvailable: true }, granted))
        .catch(lockError);
    } catch (e) {
      lockError(e);
    }
  }

  function readBeat() {
    try {
      return JSON.parse(localStorage.getItem(HEARTBEAT_KEY));
    } catch {
      return null;
    }
  }

  function beatIsLive(beat) {
    return !!beat && typeof beat.time === 'number' &&
      Math.abs(Date.now() - beat.time) < HEARTBEAT_STALE_MS;
  }

  function withHeartbeat() {
    page.lock = 'heartbeat';
    let mine = false;
    let timer = null;
    const write = () => localStorage.setItem(HEARTBEAT_KEY,
                                             JSON.stringify({ id: tabId, time: Date.now() }));
    const stillMine = () => {
      if (!mine) return false;
      const beat = readBeat();
      if (beat && beat.id === tabId) return true;
      mine = false;
      clearInterval(timer);
      takenOver();
      return false;
    };
    lock.held = stillMine;
    lock.beat = () => {
      if (stillMine()) write();
    };
    lock.release = () => {
      clearInterval(timer);
      if (stillMine()) localStorage.removeItem(HEARTBEAT_KEY);
      mine = false;
    };
    try {
      const beat = readBeat();
      if (beat && beat.id !== tabId && beatIsLive(beat)) {
        alreadyOpen();
        return;
      }
      write();
    } catch (e) {
      lockError(e);
      return;
    }
    setTimeout(() => {
      const beat = readBeat();
      if (!beat || beat.id !== tabId) {
        alreadyOpen();
        return;
      }
      mine = true;
      timer = setInterval(lock.beat, HEARTBEAT_MS);
      // Another tab that takes the lock over is seen at once.
      window.addEventListener('storage', (event) => {
        if (event.key === HEARTBEAT_KEY) stillMine();
      });
      startGame();
    }, HEARTBEAT_SETTLE_MS);
  }

  // Another tab took the heartbeat over while this one was silent: this tab writes nothing more.
  function takenOver() {
    if (page.state !== 'running' && page.state !== 'loading') return;
    running = false;
    page.state = 'taken-over';
    if (page.storage === 'read') page.storage = 'closed';
    showNotice(null);
    canvas.style.display = 'none';
    show('Kestrovan was started in another tab of this browser while this one was in the ' +
         'background, so this one stopped; changes it had not saved yet are lost.', true);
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
      if (!isExit(e)) stopped(String(e));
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
    // Not after the page gave up on the game (another tab took over meanwhile).
    if (page.state !== 'loading') return;
    ranPtr = Module._malloc(4);
    running = true;
    page.state = 'running';
    readBindings();
    status.style.display = 'none';
    canvas.style.display = 'block';
    canvas.focus();
    schedule(0);
  }

  // ---- the picture ----------------------------------------------------------------------------
  // The game hands over each frame's 120 x 160 pixels (0xAARRGGBB words) and the window's size,
  // which the zoom keys change. They go into the page's canvas at their own size, scaled without
  // smoothing by its CSS size: the window's on a desktop, the layout's on a phone (touch.js). SDL
  // keeps a canvas of its own, never shown, for its window. (An OffscreenCanvas was tried: the
  // frames reach the screen without the page's rendering, but its frame hand-over put a phone
  // play's frames off their time more often, 90 % on time at full speed against 98 %.)
  const picture = { context: null, image: null, words: null };
  const sdlCanvas = document.createElement('canvas');

  function present(pixels, width, height, shownWidth, shownHeight) {
    if (!picture.context) picture.context = canvas.getContext('2d', { alpha: false });
    if (!picture.context) return;
    if (!picture.image || picture.image.width !== width || picture.image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      picture.image = picture.context.createImageData(width, height);
      picture.words = new Uint32Array(picture.image.data.buffer);
    }
    // 0xAARRGGBB to the canvas's R, G, B, A bytes (a little-endian word 0xAABBGGRR), opaque.
    const words = picture.words;
    for (let i = 0; i < words.length; ++i) {
      const v = pixels[i];
      words[i] = 0xff000000 | (v & 0xff00) | ((v >>> 16) & 0xff) | ((v & 0xff) << 16);
    }
    picture.context.putImageData(picture.image, 0, 0);
    if (!document.documentElement.classList.contains('kest-touch')) {
      const w = shownWidth + 'px', h = shownHeight + 'px';
      if (canvas.style.width !== w) canvas.style.width = w;
      if (canvas.style.height !== h) canvas.style.height = h;
    }
  }

  // ---- the end of the game ------------------------------------------------------------------
  let ended = false;
  let endedSaved = true;

  function showEnded() {
    if (!ended || dialog.open || page.state !== 'ended') return;
    canvas.style.display = 'none';
    showNotice(null);
    const again = document.createElement('button');
    again.textContent = 'Start again';
    again.onclick = () => location.reload();
    let text;
    if (page.storage === 'unreadable') {
      text = 'The game has ended. Nothing was saved: the settings and records stored in this ' +
             'browser could not be read at the start and were left as they were. ';
    } else if (endedSaved) {
      text = 'The game has ended. Your settings and records are saved. ';
    } else {
      text = 'The game has ended. Your settings and records could not be saved in this ' +
             'browser\'s storage (' + describe(store.lastError) + '): the changes since the ' +
             'last successful save are lost. ';
    }
    show([document.createTextNode(text), again], !endedSaved);
    again.focus();
  }

  // The game ended (QUIT or after an error): one last copy of its files, then this tab never
  // writes again, since another tab may start and save newer files.
  function gameEnded() {
    running = false;
    ended = true;
    if (page.state !== 'running' && page.state !== 'loading') return;
    page.state = 'ended';
    if (!store.copying) sync();
    closeStorage().then((ok) => {
      endedSaved = ok;
      lock.release();
      showEnded();
    });
  }

  // The game crashed (a WebAssembly trap) or aborted: its files may be half written, so nothing
  // more is copied; a copy under way ends first.
  function stopped(what) {
    running = false;
    if (page.state === 'loading') {
      loadError(what);
    } else if (page.state === 'running') {
      page.state = 'stopped';
      show('The game stopped: ' + what + '. Reload the page to start it again.', true);
    } else {
      return;
    }
    if (page.storage === 'read') page.storage = 'closing';
    syncDone().then(() => {
      if (page.storage === 'closing') page.storage = 'closed';
      lock.release();
    });
  }

  function showDialog(title, text) {
    document.getElementById('dialog-title').textContent = title;
    document.getElementById('dialog-text').textContent = text;
    if (!dialog.open) dialog.showModal();
  }
  dialog.addEventListener('close', showEnded);

  // ---- the game's bytes --------------------------------------------------------------------
  // The pictures' package and the game's code are fetched from the moment the page opens, while it
  // settles which tab runs the game, by a worker of the page's own, which also unpacks them: none
  // of it takes the page's main thread, which a phone needs for the title. The first time they
  // come gzipped (a tenth and a third of their size: most of what the title waits for on a slow
  // link); the service worker keeps them unpacked as well, so a later start reads them from its
  // cache as they are. A browser without DecompressionStream or workers leaves both to
  // emscripten's loaders, which fetch the plain files.
  const packed = typeof DecompressionStream === 'function' && typeof Worker === 'function' &&
    typeof Blob === 'function' && typeof URL.createObjectURL === 'function'
    ? { loaded: {}, total: {}, shown: -1, waiting: {} } : null;
  if (packed) {
    const kept = !!(navigator.serviceWorker && navigator.serviceWorker.controller);
    try {
      packed.worker = new Worker(URL.createObjectURL(new Blob(
        ['(' + fetchGameBytes.toString() + ')();'], { type: 'text/javascript' })));
      packed.worker.onmessage = (event) => gameBytesMessage(event.data);
      packed.data = gameBytes('kestrovan.data', kept);
      packed.wasm = gameBytes('kestrovan.wasm', kept);
    } catch (error) {
      packed.data = packed.wasm = Promise.reject(error);
    }
    // Used or not (another tab may hold the game), a failure is reported only once it matters.
    packed.data.catch(() => {});
    packed.wasm.catch(() => {});
  }

  // Resolves to the unpacked bytes of name (an ArrayBuffer).
  function gameBytes(name, kept) {
    return new Promise((resolve, reject) => {
      packed.waiting[name] = { resolve, reject };
      packed.worker.postMessage({ name, kept, base: location.href });
    });
  }

  function gameBytesMessage(message) {
    const { name } = message;
    if (message.total !== undefined) {
      packed.total[name] = message.total;
      packed.loaded[name] = message.loaded;
      showPackedProgress();
      return;
    }
    const waiting = packed.waiting[name];
    delete packed.waiting[name];
    if (message.error) waiting.reject(new Error(message.error));
    else waiting.resolve(message.bytes);
    if (Object.keys(packed.waiting).length === 0) packed.worker.terminate();
  }

  // The worker: for each name asked, the unpacked bytes, from the service worker's cache when it
  // keeps the game (and has them), else from name.gz, unpacked as they arrive; progress as they
  // come. (Its own scope: it runs from this text.)
  function fetchGameBytes() {
    // Gzipped bytes unpacked. A server that labels .gz files "Content-Encoding: gzip" has had the
    // browser unpack them already: those pass as they are.
    async function unpacked(body) {
      const reader = body.getReader();
      let first = await reader.read();
      while (!first.done && first.value.length < 2) {
        const more = await reader.read();
        if (more.done) break;
        const joined = new Uint8Array(first.value.length + more.value.length);
        joined.set(first.value);
        joined.set(more.value, first.value.length);
        first = { done: false, value: joined };
      }
      const rest = new ReadableStream({
        start(controller) {
          if (!first.done) controller.enqueue(first.value);
        },
        async pull(controller) {
          const { done, value } = await reader.read();
          if (done) controller.close();
          else controller.enqueue(value);
        },
      });
      const gzip = !first.done && first.value[0] === 0x1f && first.value[1] === 0x8b;
      return gzip ? rest.pipeThrough(new DecompressionStream('gzip')) : rest;
    }

    function counted(response, name) {
      const total = Number(response.headers.get('Content-Length')) || 0;
      let loaded = 0;
      return response.body.pipeThrough(new TransformStream({
        transform(chunk, controller) {
          loaded += chunk.length;
          self.postMessage({ name, loaded, total });
          controller.enqueue(chunk);
        },
      }));
    }

    async function bytesOf(name, kept, base) {
      if (kept) {
        const response = await fetch(new URL(name, base)).catch(() => null);
        if (response && response.ok) return response.arrayBuffer();
      }
      const response = await fetch(new URL(name + '.gz', base));
      if (!response.ok) {
        throw new Error(name + '.gz could not be fetched (HTTP ' + response.status + ')');
      }
      return new Response(await unpacked(counted(response, name))).arrayBuffer();
    }

    self.onmessage = async (event) => {
      const { name, kept, base } = event.data;
      try {
        const bytes = await bytesOf(name, kept, base);
        self.postMessage({ name, bytes }, [bytes]);
      } catch (error) {
        self.postMessage({ name, error: String((error && error.message) || error) });
      }
    };
  }

  function showPackedProgress() {
    let loaded = 0;
    let total = 0;
    for (const name of Object.keys(packed.total)) {
      loaded += packed.loaded[name];
      total += packed.total[name];
    }
    // Written only when it moves by a percent: each write is a new layout of the page.
    const shown = total > 0 ? Math.floor(100 * loaded / total) : -1;
    if (shown === packed.shown || page.state !== 'loading') return;
    packed.shown = shown;
    progress.value = shown / 100;
  }

  // ---- start-up -----------------------------------------------------------------------------
  let gameStarted = false;

  function startGame() {
    gameStarted = true;
    askToKeepStorage();
    window.Module = {
      canvas: sdlCanvas,
      kestPresent: present,
      preRun: [() => {
        // SDL finds its window by the selector "#canvas": its own canvas, not the picture.
        if (typeof specialHTMLTargets !== 'undefined') specialHTMLTargets['#canvas'] = sdlCanvas;
        // The data folder comes from IndexedDB before the game's main runs.
        FS.mkdir(DATA_DIR);
        wholeCopies();
        FS.mount(IDBFS, {}, DATA_DIR);
        Module.addRunDependency('kestrovan-data');
        readStorage(() => Module.removeRunDependency('kestrovan-data'));
      }],
      // "Downloading data... (loaded/total)" while the package loads.
      setStatus: (text) => {
        const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (m && +m[2] > 0) progress.value = +m[1] / +m[2];
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => stopped(String(what)),
      kestContent: window.kestrovanContent,
      kestSync: sync,
      kestStartFrames: startFrames,
      kestEnded: gameEnded,
      kestDialog: showDialog,
      // The game's sound as the browser's own voices (sound.js).
      kestSound: window.kestrovanSound,
    };
    message.textContent = 'Loading…';
    if (!packed) {
      loadScripts(['kestrovan.data.js', 'kestrovan.js']);
      return;
    }
    // The package's loader takes the unpacked bytes at once when they are there as it runs, so it
    // runs once they are; the game's code is compiled from its unpacked bytes.
    let packageBytes = null;
    Module.getPreloadedPackage = () => {
      const bytes = packageBytes;
      packageBytes = null;
      return bytes;
    };
    Module.instantiateWasm = (imports, receive) => {
      packed.wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module),
              (error) => loadError(describe(error)));
      return {};
    };
    packed.data.then((bytes) => {
      packageBytes = bytes;
      loadScripts(['kestrovan.data.js', 'kestrovan.js']);
    }, (error) => loadError(describe(error)));
  }

  function loadScripts(names) {
    if (names.length === 0) return;
    const script = document.createElement('script');
    script.src = names[0];
    script.onload = () => loadScripts(names.slice(1));
    script.onerror = () => loadError(names[0] + ' is missing');
    document.body.appendChild(script);
  }

  window.addEventListener('error', (event) => {
    // An error in the storage's code while it reads the data folder (some of its failures end
    // that way rather than with an answer).
    if (readFailed) readFailed(event.message || 'an error');
    // A failing download of the package surfaces as an uncaught error while loading.
    else if (page.state === 'loading') loadError(event.message || 'a file is missing');
    // A trap in the game's code called from one of SDL's event handlers.
    else if (page.state === 'running' && event.error instanceof WebAssembly.RuntimeError)
      stopped(String(event.error));
  });

  // Hidden or closed: the game saves what it holds and the page copies it to IndexedDB. A game
  // that ended or stopped saves nothing more.
  function saveNow() {
    if (running && typeof Module !== 'undefined' && Module._kest_page_hidden) {
      try {
        Module._kest_page_hidden();
      } catch (e) {
        if (!isExit(e)) stopped(String(e));
      }
    } else if (page.state === 'running') {
      sync();
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveNow();
  });
  // A new start of the game (it reads the songs folder then): its files saved and copied first.
  function restart() {
    saveNow();
    syncDone().then(() => location.reload());
  }
  window.addEventListener('pagehide', () => {
    saveNow();
    // The heartbeat goes with the page, as the browser's lock does: a reload starts at once.
    if (page.lock === 'heartbeat') {
      running = false;
      lock.release();
    }
  });
  // Back from the browser's page cache without its lock: start afresh.
  window.addEventListener('pageshow', (event) => {
    if (event.persisted && page.lock === 'heartbeat') location.reload();
  });

  if (location.protocol === 'file:') {
    // A page opened from a file may not load the game's files (nor keep a lock or storage).
    page.state = 'load-error';
    show('This page has to be served by a web server: a browser does not let a page opened ' +
         'from a file load the game. Serve its folder (for example with "python3 -m ' +
         'http.server -d build/web 8000") and open the server\'s address.', true);
  } else if (navigator.locks && navigator.locks.request) {
    withPageLocks();
  } else {
    withHeartbeat();
  }
})();
