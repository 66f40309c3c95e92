// page.js: the page around the game, and the one script index.html loads; the other parts are
// imported here. It makes sure only one tab runs the game (lock.js), loads it (loader.js), keeps
// its data folder in the browser's storage (storage.js), runs its frames (frames.js), leaves the
// browser its own keys (keys.js), and shows the error dialog, storage troubles and the end of the
// game. What the page is doing is one state machine (state.js) whose events the parts follow.
// window.kestrovan tells scripts (the tests) what the page is doing.
import * as sound from './sound.js';
import { content } from './content.js';
import './touch-zones.js';
import './songs.js';
import { enter, emit, on, pageState } from './state.js';
import { describe, hideStatus, show, showNotice } from './status.js';
import { lock, takeLock } from './lock.js';
import { abandonStorage, askToKeepStorage, closeStorage, failRead, isCopying, lastSaveError,
         mayWrite, mountStorage, SAVE_TIMEOUT_MS, saveFiles, storage, sync,
         syncDone } from './storage.js';
import { listenToKeys, setKeys } from './keys.js';
import { frames, framesRunning, isExit, present, runFrames, stopFrames } from './frames.js';
import { loadGame } from './loader.js';
import { textAt } from './memory.js';

// Where the browser's storage is mounted as the game's data folder: one setting of the build,
// which the game is compiled with and index.html carries.
const DATA_DIR = document.querySelector('meta[name="kestrovan-data-dir"]').content;

const canvas = document.getElementById('canvas');
const dialog = document.getElementById('dialog');

window.kestrovan = {
  // loading, running, ended, stopped, taken-over, already-open or load-error (state.js).
  get state() { return pageState(); },
  frameStarts: frames.starts,
  frameCount: () => frames.total,
  get firstFrameMs() { return frames.firstFrameMs; },
  // Resolves once the copies of the data folder to IndexedDB asked for so far have ended: true
  // when the last one succeeded.
  synced: () => syncDone(),
  saves: storage.saves,
  saveTimeoutMs: SAVE_TIMEOUT_MS,
  get storage() { return storage.status; },
  get persisted() { return storage.persisted; },
  // Which lock keeps the game to one tab: 'locks' (the browser's) or 'heartbeat' (our own).
  get lock() { return lock.kind; },
  mayWrite,
  saveFiles,
  lastSaveError,
  // The bindings and constants the game handed the page last (null before).
  settings: null,
};

// ---- what the game tells the page ---------------------------------------------------------
// The game's lane bindings and the constants the page works with, as the game has them now:
// asked when the frames start and after every save (the bindings change only by a save).
function readSettings() {
  if (typeof Module === 'undefined' || !Module._kest_page_settings) return;
  let settings;
  try {
    settings = JSON.parse(textAt(Module._kest_page_settings()));
  } catch (error) {
    console.warn('Kestrovan: the game\'s settings for the page could not be read', error);
    return;
  }
  window.kestrovan.settings = settings;
  emit('settings', settings);
}
on('settings', (settings) => setKeys(settings.browserKeys, settings.laneKeys));

// ---- failures and the end ---------------------------------------------------------------------
function loadError(what) {
  if (!enter('load-error')) return;
  show('The game could not be loaded: ' + what + '. Reload the page to try again.', true);
}

let gameStarted = false;

function lockError(error) {
  if (pageState() !== 'loading' || gameStarted) return;
  enter('load-error');
  show('The game could not be started: the browser refused the lock that keeps it to one tab ' +
       '(' + describe(error) + '). Reload the page to try again.', true);
}

function alreadyOpen() {
  enter('already-open');
  show('Kestrovan is already open in another tab or window of this browser.');
}

// Another tab took the heartbeat over while this one was silent: this tab writes nothing more.
function takenOver() {
  stopFrames();
  if (!enter('taken-over')) return;
  if (storage.status === 'read') storage.status = 'closed';
  showNotice(null);
  canvas.style.display = 'none';
  show('Kestrovan was started in another tab of this browser while this one was in the ' +
       'background, so this one stopped; changes it had not saved yet are lost.', true);
}

let endedSaved = true;

function showEnded() {
  if (dialog.open || pageState() !== 'ended' || !storageClosed) return;
  canvas.style.display = 'none';
  showNotice(null);
  const again = document.createElement('button');
  again.textContent = 'Start again';
  again.onclick = () => location.reload();
  let text;
  if (storage.status === 'unreadable') {
    text = 'The game has ended. Nothing was saved: the settings and records stored in this ' +
           'browser could not be read at the start and were left as they were. ';
  } else if (endedSaved) {
    text = 'The game has ended. Your settings and records are saved. ';
  } else {
    text = 'The game has ended. Your settings and records could not be saved in this ' +
           'browser\'s storage (' + describe(storage.lastError) + '): the changes since the ' +
           'last successful save are lost. ';
  }
  show([document.createTextNode(text), again], !endedSaved);
  again.focus();
}

// The game ended (QUIT or after an error): one last copy of its files, then this tab never
// writes again, since another tab may start and save newer files.
let storageClosed = false;
function gameEnded() {
  stopFrames();
  if (!enter('ended')) return;
  if (!isCopying()) sync();
  closeStorage().then((ok) => {
    endedSaved = ok;
    storageClosed = true;
    lock.release();
    showEnded();
  });
}

// The game crashed (a WebAssembly trap) or aborted: its files may be half written, so nothing
// more is copied; a copy under way ends first.
function stopped(what) {
  stopFrames();
  if (pageState() === 'loading') {
    loadError(what);
  } else if (enter('stopped')) {
    show('The game stopped: ' + what + '. Reload the page to start it again.', true);
  } else {
    return;
  }
  abandonStorage().then(() => lock.release());
}

function showDialog(title, text) {
  document.getElementById('dialog-title').textContent = title;
  document.getElementById('dialog-text').textContent = text;
  if (!dialog.open) dialog.showModal();
}
dialog.addEventListener('close', showEnded);

// ---- start-up ---------------------------------------------------------------------------------
function startFrames() {
  // Not after the page gave up on the game (another tab took over meanwhile).
  if (!enter('running')) return;
  readSettings();
  hideStatus();
  canvas.style.display = 'block';
  canvas.focus();
  runFrames(stopped);
}

function startGame() {
  gameStarted = true;
  askToKeepStorage();
  // SDL's window: its own canvas, never shown; the page draws the picture (frames.js).
  const sdlCanvas = document.createElement('canvas');
  document.getElementById('message').textContent = 'Loading…';
  loadGame({
    canvas: sdlCanvas,
    kestPresent: present,
    preRun: [() => {
      // SDL finds its window by the selector "#canvas": its own canvas, not the picture.
      if (typeof specialHTMLTargets !== 'undefined') specialHTMLTargets['#canvas'] = sdlCanvas;
      // The data folder comes from IndexedDB before the game's main runs.
      mountStorage(DATA_DIR, loadError);
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => stopped(String(what)),
    kestContent: content,
    kestSync: () => {
      readSettings();
      sync();
    },
    kestStartFrames: startFrames,
    kestEnded: gameEnded,
    kestDialog: showDialog,
    // The game's sound as the browser's own voices (sound.js).
    kestSound: sound.forGame,
  }, loadError);
}

window.addEventListener('error', (event) => {
  // An error in the storage's code while it reads the data folder (some of its failures end
  // that way rather than with an answer).
  if (failRead(event.message || 'an error')) return;
  // A failing download of the package surfaces as an uncaught error while loading.
  if (pageState() === 'loading') loadError(event.message || 'a file is missing');
  // A trap in the game's code called from one of SDL's event handlers.
  else if (pageState() === 'running' && event.error instanceof WebAssembly.RuntimeError)
    stopped(String(event.error));
});

// Hidden or closed: the game saves what it holds and the page copies it to IndexedDB. A game
// that ended or stopped saves nothing more.
function saveNow() {
  if (framesRunning() && typeof Module !== 'undefined' && Module._kest_page_hidden) {
    try {
      Module._kest_page_hidden();
    } catch (e) {
      if (!isExit(e)) stopped(String(e));
    }
  } else if (pageState() === 'running') {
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
on('restart', restart);
window.addEventListener('pagehide', () => {
  saveNow();
  // The heartbeat goes with the page, as the browser's lock does: a reload starts at once.
  if (lock.kind === 'heartbeat') {
    stopFrames();
    lock.release();
  }
});
// Back from the browser's page cache without its lock: start afresh.
window.addEventListener('pageshow', (event) => {
  if (event.persisted && lock.kind === 'heartbeat') location.reload();
});

listenToKeys();
// A page opened from a file says so itself (index.html) where a browser runs its modules at all.
if (location.protocol === 'file:') enter('load-error');
else takeLock({ granted: startGame, alreadyOpen, refused: lockError, takenOver });
