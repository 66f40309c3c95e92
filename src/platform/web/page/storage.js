// storage.js: the game's data folder kept in the browser's storage (IndexedDB). The files are
// written only by a tab that read them successfully, holds the lock, and whose game has not
// ended: a tab that started on an empty folder (a failed read) or whose game ended (another tab
// may have saved newer files since) would replace the stored records.
import { lock } from './lock.js';
import { describe, showNotice } from './status.js';

// A copy of the data folder to IndexedDB (three small files) takes milliseconds, a few hundred
// on a busy machine; one that has not answered after this long counts as failed, so a storage
// that never calls back holds up neither the next save nor the end of the game for longer.
export const SAVE_TIMEOUT_MS = 5000;
// Reading the folder at the start is given longer: the first open may create the database.
const READ_TIMEOUT_MS = 20000;

export const storage = {
  // 'unread' at first; 'read' once the data folder came from IndexedDB, 'unreadable' when that
  // failed (nothing is written then), 'closing' while a stopped game's last copy ends, 'closed'
  // once the game ended and its last copy is over.
  status: 'unread',
  // Each copy to IndexedDB that ended: { ok, ms, error }.
  saves: [],
  // The browser's answer to the request to keep the site's storage (null until it answered or
  // when it cannot be asked).
  persisted: null,
  // The last copy's error; null when it succeeded.
  lastError: null,
};

const copies = { copying: false, again: false, waiters: [], everFailed: false };

export function mayWrite() {
  return storage.status === 'read' && lock.held();
}

// A copy of the data folder to the storage, unless one is under way (then one more follows it).
export function sync() {
  if (typeof FS === 'undefined' || !mayWrite()) return;
  if (copies.copying) {
    copies.again = true;
    return;
  }
  copy();
}

function copy() {
  copies.copying = true;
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
  copies.copying = false;
  storage.lastError = err;
  storage.saves.push({ ok: !err, ms, error: err ? describe(err) : null });
  if (err) {
    copies.everFailed = true;
    console.error('Kestrovan: saving to the browser storage failed', err);
    showNotice('Saving your settings and records in this browser\'s storage failed (' +
               describe(err) + '). The game tries again at its next save; until then the ' +
               'latest changes are only in this tab.');
  } else if (copies.everFailed) {
    showNotice(null);
  }
  // A save asked for meanwhile, or the retry of a failed copy at the next save.
  if (copies.again && mayWrite()) {
    copies.again = false;
    copy();
    return;
  }
  copies.again = false;
  const waiters = copies.waiters;
  copies.waiters = [];
  waiters.forEach((resolve) => resolve(!err));
}

// Resolves once the copies asked for so far have ended: true when the last one succeeded.
export function syncDone() {
  if (!copies.copying) return Promise.resolve(storage.lastError === null);
  return new Promise((resolve) => copies.waiters.push(resolve));
}

export function isCopying() {
  return copies.copying;
}

// No more copies from this tab once the one under way has ended; resolves to whether it
// succeeded.
export function closeStorage() {
  return syncDone().then((ok) => {
    if (storage.status === 'read') storage.status = 'closed';
    return ok;
  });
}

// The same for a game that stopped: its files may be half written, so nothing more is copied.
export function abandonStorage() {
  if (storage.status === 'read') storage.status = 'closing';
  return syncDone().then(() => {
    if (storage.status === 'closing') storage.status = 'closed';
  });
}

// Set while the data folder is being read: ends the read with an error.
let readFailed = null;

// An error while the data folder is read (some of the storage's failures end that way rather
// than with an answer) ends the read; false when no read is under way.
export function failRead(what) {
  if (!readFailed) return false;
  readFailed(what);
  return true;
}

// Reads the data folder from the storage, then calls done(). A read that fails with an answer
// starts the game with the default files and a notice; one that never answers or ends in an
// error calls unread(words) instead, and the game does not start.
function readStorage(done, unread) {
  let over = false;
  const end = (err) => {
    if (over) return false;
    over = true;
    readFailed = null;
    clearTimeout(timer);
    if (err) {
      storage.status = 'unreadable';
      console.error('Kestrovan: reading the browser storage failed', err);
    } else {
      storage.status = 'read';
    }
    return true;
  };
  // The read may still fill the folder after these: the game does not start then.
  const timer = setTimeout(() => {
    if (end(new Error('no answer within ' + READ_TIMEOUT_MS / 1000 + ' seconds')))
      unread(unreadWords('it did not answer within ' + READ_TIMEOUT_MS / 1000 + ' seconds'));
  }, READ_TIMEOUT_MS);
  readFailed = (what) => {
    if (end(new Error(what))) unread(unreadWords(what));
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

function unreadWords(what) {
  return 'your settings and records could not be read from this browser\'s storage (' + what +
         '), and were left as they are';
}

// The data folder at dir, kept in the storage: mounted and read before the game's main runs
// (Module's run dependency 'kestrovan-data' holds it until then).
export function mountStorage(dir, unread) {
  FS.mkdir(dir);
  wholeCopies();
  FS.mount(IDBFS, {}, dir);
  Module.addRunDependency('kestrovan-data');
  readStorage(() => Module.removeRunDependency('kestrovan-data'), unread);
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

// Asks the browser to keep the site's storage when it runs short of space. A browser that
// declines may still delete it then; clearing the site's data deletes it either way.
export function askToKeepStorage() {
  const persistent = navigator.storage;
  if (!persistent || !persistent.persist) return;
  Promise.resolve()
    .then(() => (persistent.persisted ? persistent.persisted() : false))
    .then((kept) => kept || persistent.persist())
    .then((kept) => { storage.persisted = !!kept; }, () => { storage.persisted = false; });
}

// A copy of the data folder now; resolves to whether it (and any asked for meanwhile) succeeded.
export function saveFiles() {
  sync();
  return syncDone();
}

// The last copy's error in words.
export function lastSaveError() {
  return describe(storage.lastError);
}
