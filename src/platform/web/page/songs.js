// songs.js: a player's own songs in the browser. The page takes a .zip of one or more song
// folders, or a folder, by its file pickers or dropped on the page, and keeps each song folder
// under "songs" in the data folder, which the page keeps in the browser's storage with the
// records; the game lists them at its next start. Each folder is checked first by the game's own
// check (kest_check_song_folder): only good folders are kept, the others are named with their
// reasons. An add or a removal is one copy of the data folder to the storage, which the browser
// writes whole or not at all; a copy that fails is undone in the page as well, so nothing
// half-added stays. A zip that is damaged, too large for the storage or holds no usable song
// changes nothing and says why. window.kestrovanSongs tells scripts (the tests) what happened.
import { emit, on, pageState } from './state.js';
import { lastSaveError, mayWrite, saveFiles, storage } from './storage.js';
import { textAt, withText } from './memory.js';

// The songs folder (ending in '/') and the file naming the folders the game left out, as the
// game tells (settings).
let songsDir = null;
let badSongsFile = null;
on('settings', (settings) => {
  songsDir = settings.songsDir;
  badSongsFile = settings.badSongsFile;
});
// Where added folders are unpacked for their check, outside the stored data folder.
const STAGING_DIR = '/kestrovan-staging';
// Bounds of one add: the browser holds all of it in memory while it checks and stores it.
const MAX_INPUT_BYTES = 256 * 1024 * 1024;
const MAX_UNPACKED_BYTES = 256 * 1024 * 1024;
const MAX_FILE_BYTES = 64 * 1024 * 1024;
const MAX_ENTRIES = 4096;
const MAX_NAME_CHARS = 120;
// Room the storage needs beyond the files' bytes (its own records of each file).
const STORAGE_MARGIN_BYTES = 1024 * 1024;

const songs = {
  // What the last add or removal ended with: { ok, text, added: [names], bad: [{ name,
  // reasons }] }; null before any.
  last: null,
  // Whether an add or removal is under way.
  busy: false,
  // The song folders kept in the data folder, by name.
  list: () => storedSongs(),
};
window.kestrovanSongs = songs;

// ---- the page's elements -----------------------------------------------------------------
const style = document.createElement('style');
style.textContent = `
#songs-open { display: none; }
html.kest-running:not(.kest-touch) #songs-open { display: inline-block; }
#songs { max-width: 34em; width: calc(100vw - 48px); max-height: calc(100vh - 48px);
  overflow: auto; touch-action: pan-y; }
#songs h2 { font-size: 16px; margin: 0 0 8px; }
#songs p { margin: 0 0 10px; white-space: normal; }
#songs .row { display: flex; flex-wrap: wrap; gap: 8px; margin: 0 0 10px; }
#songs ul { margin: 0 0 10px; padding-left: 1.2em; }
#songs li { margin: 2px 0; }
#songs li button { margin-left: 8px; padding: 0 10px; }
#songs .reason { color: #ff9a8a; }
#songs-result.error { color: #ff9a8a; }
#songs-drop { position: fixed; inset: 0; display: flex; align-items: center;
  justify-content: center; background: rgba(16, 16, 20, 0.85); color: #fff;
  font-size: 20px; pointer-events: none; z-index: 10; }
#songs-drop[hidden] { display: none; }
`;
document.head.appendChild(style);

const main = document.querySelector('main');
const canvas = document.getElementById('canvas');

// The button that opens the songs: under the picture on a desktop, among the touch buttons on a
// phone.
const openButton = document.createElement('button');
openButton.type = 'button';
openButton.id = 'songs-open';
openButton.textContent = 'Your songs…';
main.appendChild(openButton);
const touchControls = document.getElementById('touch-controls');
let touchOpenButton = null;
if (touchControls) {
  touchOpenButton = document.createElement('button');
  touchOpenButton.type = 'button';
  touchOpenButton.id = 'touch-songs';
  touchOpenButton.textContent = 'Songs';
  touchControls.appendChild(touchOpenButton);
}

const dialog = document.createElement('dialog');
dialog.id = 'songs';
dialog.innerHTML = `
  <h2>Your songs</h2>
  <p>Add a .zip of one or more song folders, or a song folder (each holds a song.ini, its
    charts and its sounds), with the buttons or by dropping it on the page. The game lists
    added songs at its next start.</p>
  <div class="row">
    <button type="button" id="songs-add-zip">Add a .zip…</button>
    <button type="button" id="songs-add-folder">Add a folder…</button>
    <input type="file" id="songs-zip" accept=".zip,application/zip" multiple hidden>
    <input type="file" id="songs-folder" webkitdirectory hidden>
  </div>
  <p id="songs-result" role="status"></p>
  <div class="row">
    <button type="button" id="songs-restart" hidden>Restart the game now</button>
  </div>
  <h2>Kept in this browser</h2>
  <ul id="songs-list"></ul>
  <form method="dialog"><button id="songs-close" value="close">Close</button></form>`;
document.body.appendChild(dialog);
const zipInput = dialog.querySelector('#songs-zip');
const folderInput = dialog.querySelector('#songs-folder');
const result = dialog.querySelector('#songs-result');
const listBox = dialog.querySelector('#songs-list');
const restartButton = dialog.querySelector('#songs-restart');

const dropCover = document.createElement('div');
dropCover.id = 'songs-drop';
dropCover.hidden = true;
dropCover.textContent = 'Drop a .zip of song folders or a song folder to add it';
document.body.appendChild(dropCover);

function openSongs() {
  showList();
  if (!dialog.open) dialog.showModal();
}
openButton.addEventListener('click', openSongs);
if (touchOpenButton) touchOpenButton.addEventListener('click', openSongs);
dialog.addEventListener('close', () => {
  if (canvas.style.display !== 'none') canvas.focus();
});
dialog.querySelector('#songs-add-zip').addEventListener('click', () => zipInput.click());
dialog.querySelector('#songs-add-folder').addEventListener('click', () => folderInput.click());
zipInput.addEventListener('change', () => {
  const files = [...zipInput.files];
  zipInput.value = '';
  if (files.length > 0) add(files.map((file) => zipSource(file)));
});
folderInput.addEventListener('change', () => {
  const files = [...folderInput.files];
  folderInput.value = '';
  if (files.length > 0) add([folderSource(files)]);
});
restartButton.addEventListener('click', () => {
  restartButton.disabled = true;
  emit('restart');
});

// ---- dropping ------------------------------------------------------------------------------
const carriesFiles = (event) => !!event.dataTransfer &&
  [...event.dataTransfer.types].includes('Files');
let dragDepth = 0;
window.addEventListener('dragenter', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  ++dragDepth;
  dropCover.hidden = false;
});
window.addEventListener('dragover', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
});
window.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) dropCover.hidden = true;
});
window.addEventListener('drop', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  dragDepth = 0;
  dropCover.hidden = true;
  // The entries must be taken while the drop event runs.
  const sources = [];
  const loose = [];
  for (const item of [...event.dataTransfer.items]) {
    if (item.kind !== 'file') continue;
    const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) sources.push(droppedFolderSource(entry));
    else if (item.getAsFile()) loose.push(item.getAsFile());
  }
  for (const file of loose) {
    const zip = /\.zip$/i.test(file.name) || file.type === 'application/zip';
    if (zip) sources.push(zipSource(file));
  }
  openSongs();
  if (sources.length === 0) {
    report(false, 'Drop a .zip of song folders or a song folder: ' +
           loose.map((f) => f.name).join(', ') + ' is neither. Nothing was changed.');
    return;
  }
  add(sources);
});

// ---- the sources: a zip, a picked folder, a dropped folder -----------------------------------
// Each gives its name and its files: { path (with '/'), size, read() -> Uint8Array }.
function zipSource(file) {
  return {
    name: file.name,
    base: file.name.replace(/\.zip$/i, ''),
    files: async () => {
      if (file.size > MAX_INPUT_BYTES) {
        throw new AddError(`${file.name} is larger than ${mb(MAX_INPUT_BYTES)}`);
      }
      return zipEntries(new Uint8Array(await file.arrayBuffer()), file.name);
    },
  };
}

function folderSource(files) {
  const first = (files[0].webkitRelativePath || files[0].name).split('/')[0];
  return {
    name: first,
    base: first,
    files: async () => files.map((file) => ({
      path: file.webkitRelativePath || file.name,
      size: file.size,
      read: async () => new Uint8Array(await file.arrayBuffer()),
    })),
  };
}

function droppedFolderSource(entry) {
  return {
    name: entry.name,
    base: entry.name,
    files: async () => {
      const out = [];
      await walk(entry, entry.name, out, 0);
      return out;
    },
  };
}

async function walk(entry, path, out, depth) {
  if (out.length > MAX_ENTRIES) throw new AddError(`it holds more than ${MAX_ENTRIES} files`);
  if (depth > 16) throw new AddError(`${path} lies too deep`);
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    const read = async () => new Uint8Array(await file.arrayBuffer());
    out.push({ path, size: file.size, read });
    return;
  }
  if (!entry.isDirectory) return;
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await walk(child, path + '/' + child.name, out, depth + 1);
  }
}

// ---- the zip's directory ---------------------------------------------------------------------
// The central directory names every entry with its sizes and where its bytes are; each entry is
// unpacked (stored, or deflated through the browser's DecompressionStream) only when read, and
// its length and CRC-32 must match the directory's.
class AddError extends Error {}

function zipEntries(bytes, name) {
  const damaged = (why) => new AddError(`${name} is not a zip file or is damaged (${why})`);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  // The end record: 22 bytes and a comment of at most 65535 bytes, at the end of the file.
  let end = -1;
  for (let at = bytes.length - 22; at >= 0 && at >= bytes.length - 22 - 65535; --at) {
    if (view.getUint32(at, true) === 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw damaged('no zip directory at its end');
  const count = view.getUint16(end + 10, true);
  const dirSize = view.getUint32(end + 12, true);
  const dirStart = view.getUint32(end + 16, true);
  if (count === 0xffff || dirStart === 0xffffffff) {
    throw new AddError(`${name} is a zip of the 64-bit kind, which is larger than the page ` +
                       `takes (${mb(MAX_INPUT_BYTES)} at most)`);
  }
  if (count > MAX_ENTRIES) throw new AddError(`${name} holds more than ${MAX_ENTRIES} entries`);
  if (dirStart + dirSize > end) throw damaged('its directory lies outside the file');
  const entries = [];
  let at = dirStart;
  for (let i = 0; i < count; ++i) {
    if (at + 46 > end || view.getUint32(at, true) !== 0x02014b50) {
      throw damaged('a broken directory entry');
    }
    const madeBy = view.getUint16(at + 4, true);
    const flags = view.getUint16(at + 8, true);
    const method = view.getUint16(at + 10, true);
    const crc = view.getUint32(at + 16, true);
    const packedSize = view.getUint32(at + 20, true);
    const size = view.getUint32(at + 24, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const attributes = view.getUint32(at + 38, true);
    const local = view.getUint32(at + 42, true);
    if (at + 46 + nameLength > end) throw damaged('a broken directory entry');
    const raw = bytes.subarray(at + 46, at + 46 + nameLength);
    // Names are UTF-8 when the entry says so, and in practice from most tools without saying.
    const entryName = new TextDecoder('utf-8', { fatal: false }).decode(raw);
    at += 46 + nameLength + extraLength + commentLength;
    const path = safePath(entryName, name);
    // A link (its Unix mode in the upper half of the attributes) is never followed or kept.
    const unixMode = (madeBy >> 8) === 3 ? attributes >>> 16 : 0;
    if ((unixMode & 0o170000) === 0o120000) {
      throw new AddError(`${name} holds a link (${entryName}), which the page does not take`);
    }
    if (entryName.endsWith('/') || entryName.endsWith('\\')) continue;  // a folder
    if (flags & 1) throw new AddError(`${name} is encrypted (${entryName})`);
    if (method !== 0 && method !== 8) {
      throw new AddError(`${name} packs ${entryName} in a way the page cannot unpack ` +
                         `(method ${method}); zip it again with the usual compression`);
    }
    if (method === 0 && packedSize !== size) throw damaged(`${entryName} has two sizes`);
    entries.push({
      path, size,
      read: () => readZipEntry(bytes, view, { local, method, packedSize, size, crc, entryName },
                               damaged),
    });
  }
  return entries;
}

async function readZipEntry(bytes, view, e, damaged) {
  if (e.local + 30 > bytes.length || view.getUint32(e.local, true) !== 0x04034b50) {
    throw damaged(`${e.entryName} is not where the directory says`);
  }
  const start = e.local + 30 + view.getUint16(e.local + 26, true) +
    view.getUint16(e.local + 28, true);
  if (start + e.packedSize > bytes.length) throw damaged(`${e.entryName} is cut short`);
  const packed = bytes.subarray(start, start + e.packedSize);
  let out;
  if (e.method === 0) {
    out = packed;
  } else {
    if (typeof DecompressionStream !== 'function') {
      throw new AddError('this browser cannot unpack zip files (no DecompressionStream); add ' +
                         'the song folder itself instead');
    }
    out = new Uint8Array(e.size);
    let filled = 0;
    try {
      const reader = new Blob([packed]).stream()
        .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (filled + value.length > e.size) {
          reader.cancel().catch(() => {});
          throw damaged(`${e.entryName} unpacks to more than its size`);
        }
        out.set(value, filled);
        filled += value.length;
      }
    } catch (error) {
      if (error instanceof AddError) throw error;
      throw damaged(`${e.entryName} does not unpack`);
    }
    if (filled !== e.size) throw damaged(`${e.entryName} unpacks to less than its size`);
  }
  if (crc32(out) !== e.crc) throw damaged(`${e.entryName} fails its checksum`);
  return out;
}

let crcTable = null;
function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// An entry's path inside its song: '/' between names; an absolute path, a drive, "." or ".."
// among the names, or a control character refuses the whole zip.
function safePath(entryName, zipName) {
  const unsafe = () => new AddError(`${zipName} holds an entry with an unsafe name ` +
                                    `(${JSON.stringify(entryName)}), so none of it was taken`);
  const path = entryName.replace(/\\/g, '/');
  if (path.startsWith('/') || /^[A-Za-z]:/.test(path) || /[\u0000-\u001f\u007f]/.test(path)) {
    throw unsafe();
  }
  const names = path.split('/');
  if (names[names.length - 1] === '') names.pop();
  if (names.some((n) => n === '' || n === '.' || n === '..')) throw unsafe();
  return names.join('/');
}

// ---- song folders among the files ----------------------------------------------------------
// Every folder holding a song.ini (in any letter case) is a song folder: its files are those
// under it. A song.ini at the top of a zip makes the zip's own name the folder's.
function songFolders(source, files) {
  const folders = new Map();
  for (const f of files) {
    const names = f.path.split('/');
    if (names[0] === '__MACOSX') continue;
    if (names[names.length - 1].toLowerCase() !== 'song.ini') continue;
    const dir = names.slice(0, -1).join('/');
    if (!folders.has(dir)) folders.set(dir, []);
  }
  const taken = new Set();
  const out = [];
  for (const [dir, members] of folders) {
    const prefix = dir === '' ? '' : dir + '/';
    for (const f of files) {
      if (f.path.startsWith(prefix) && !f.path.startsWith('__MACOSX/')) {
        members.push({ ...f, inside: f.path.slice(prefix.length) });
      }
    }
    let name = folderName(dir === '' ? source.base : dir.split('/').pop());
    for (let n = 2; taken.has(name.toLowerCase()); ++n) name = folderName(`${name} (${n})`);
    taken.add(name.toLowerCase());
    out.push({ name, from: dir === '' ? source.name : `${source.name}: ${dir}`, files: members });
  }
  return out;
}

// A folder name the data folder takes: one name, no leading dot (the game passes those over).
function folderName(name) {
  let n = name.replace(/[\u0000-\u001f\u007f/\\:*?"<>|]/g, '_').trim().replace(/^\.+/, '');
  if ([...n].length > MAX_NAME_CHARS) n = [...n].slice(0, MAX_NAME_CHARS).join('').trim();
  return n === '' ? 'song' : n;
}

// ---- the data folder ---------------------------------------------------------------------
function exists(path) {
  try {
    FS.stat(path);
    return true;
  } catch {
    return false;
  }
}

function isFolder(path) {
  try {
    return FS.isDir(FS.stat(path).mode);
  } catch {
    return false;
  }
}

function storedSongs() {
  if (typeof FS === 'undefined' || !isFolder(songsDir)) return [];
  return FS.readdir(songsDir)
    .filter((n) => n !== '.' && n !== '..' && !n.startsWith('.') && isFolder(songsDir + n))
    .sort((a, b) => a.localeCompare(b));
}

// Every file under dir: [{ inside, data }].
function filesUnder(dir, prefix = '', out = []) {
  for (const n of FS.readdir(dir)) {
    if (n === '.' || n === '..') continue;
    const path = dir + '/' + n;
    if (isFolder(path)) filesUnder(path, prefix + n + '/', out);
    else out.push({ inside: prefix + n, data: FS.readFile(path) });
  }
  return out;
}

function removeTree(dir) {
  if (!exists(dir)) return;
  for (const n of FS.readdir(dir)) {
    if (n === '.' || n === '..') continue;
    const path = dir + '/' + n;
    if (isFolder(path)) removeTree(path);
    else FS.unlink(path);
  }
  FS.rmdir(dir);
}

function writeTree(dir, files) {
  FS.mkdirTree(dir);
  for (const f of files) {
    const cut = f.inside.lastIndexOf('/');
    if (cut > 0) FS.mkdirTree(dir + '/' + f.inside.slice(0, cut));
    FS.writeFile(dir + '/' + f.inside, f.data);
  }
}

// The game's check of a folder: { title, reasons }.
function check(dir) {
  const answer = withText(dir, (at) => textAt(Module._kest_check_song_folder(at)));
  const song = { title: '', reasons: [] };
  for (const line of answer.split('\n')) {
    if (line.startsWith('T\t')) song.title = line.slice(2).replace(/\s+/g, ' ').trim();
    else if (line.startsWith('R\t')) song.reasons.push(line.slice(2));
  }
  return song;
}

// What the browser says is left of the site's storage, in bytes; null when it does not say.
async function storageLeft() {
  try {
    if (!navigator.storage || !navigator.storage.estimate) return null;
    const { quota, usage } = await navigator.storage.estimate();
    if (typeof quota !== 'number' || typeof usage !== 'number') return null;
    return Math.max(0, quota - usage);
  } catch {
    return null;
  }
}

function mb(bytes) {
  return bytes >= 1024 * 1024 ? (bytes / 1048576).toFixed(1) + ' MB'
    : Math.ceil(bytes / 1024) + ' KB';
}

// Why this tab may not change the stored songs, or null when it may.
function whyNot() {
  if (typeof FS === 'undefined' || typeof Module === 'undefined' ||
      !Module._kest_check_song_folder) {
    return 'the game has not started yet';
  }
  if (storage.status === 'unreadable') {
    return 'the settings and records stored in this browser could not be read at the start, ' +
           'so this tab changes nothing there (reload the page to try again)';
  }
  if (pageState() !== 'running' || !mayWrite()) {
    return 'the game in this tab has ended, so it writes nothing more (reload the page)';
  }
  return null;
}

// One add or removal at a time, and none where this tab may not change the stored songs (said
// with why: nothing was done, as done says it).
async function changeSongs(done, work) {
  if (songs.busy) return;
  const refused = whyNot();
  if (refused) {
    report(false, `Nothing was ${done}: ${refused}.`);
    return;
  }
  songs.busy = true;
  try {
    await work();
  } finally {
    songs.busy = false;
    showList();
  }
}

// ---- adding ----------------------------------------------------------------------------------
function add(sources) {
  return changeSongs('added', async () => {
    report(null, 'Reading ' + sources.map((s) => s.name).join(', ') + '…');
    try {
      await addNow(sources);
    } catch (error) {
      const why = error instanceof AddError ? error.message
        : `${error && error.name || 'Error'}: ${error && error.message || error}`;
      report(false, `Nothing was added: ${why}. Nothing was changed.`);
    }
  });
}

async function addNow(sources) {
  // Every song folder of every source, its files' bytes read and the bounds kept.
  const folders = [];
  let total = 0;
  let entries = 0;
  for (const source of sources) {
    const files = await source.files();
    entries += files.length;
    if (entries > MAX_ENTRIES) throw new AddError(`it holds more than ${MAX_ENTRIES} files`);
    for (const f of files) safePath(f.path, source.name);
    const found = songFolders(source, files);
    if (found.length === 0) {
      throw new AddError(`${source.name} holds no song folder (a folder with a song.ini)`);
    }
    for (const folder of found) {
      for (const f of folder.files) {
        if (f.size > MAX_FILE_BYTES) {
          throw new AddError(`${f.path} is larger than ${mb(MAX_FILE_BYTES)}`);
        }
        total += f.size;
        if (total > MAX_UNPACKED_BYTES) {
          throw new AddError(`its songs come to more than ${mb(MAX_UNPACKED_BYTES)}`);
        }
      }
      folders.push(folder);
    }
  }
  for (const folder of folders) {
    for (const f of folder.files) f.data = await f.read();
  }
  // Names taken twice across sources get a number.
  const names = new Set();
  for (const folder of folders) {
    let name = folder.name;
    for (let n = 2; names.has(name.toLowerCase()); ++n) {
      name = folderName(`${folder.name} (${n})`);
    }
    names.add(name.toLowerCase());
    folder.name = name;
  }

  // The game's check, on a copy outside the stored folder.
  const good = [];
  const bad = [];
  removeTree(STAGING_DIR);
  try {
    folders.forEach((folder, i) => {
      const dir = `${STAGING_DIR}/${i}/${folder.name}`;
      writeTree(dir, folder.files);
      const song = check(dir);
      if (song.reasons.length === 0) good.push({ ...folder, title: song.title });
      else bad.push({ name: folder.name, from: folder.from, reasons: song.reasons });
    });
  } finally {
    removeTree(STAGING_DIR);
  }
  if (good.length === 0) {
    const from = sources.map((s) => s.name).join(', ');
    report(false, (folders.length === 1 ? `The song folder in ${from} cannot be played`
                                        : `None of the song folders in ${from} can be played`) +
           ', so nothing was added and nothing was changed:', bad);
    return;
  }

  // Room in the storage: the new bytes less those of songs they replace.
  let needed = STORAGE_MARGIN_BYTES;
  for (const folder of good) {
    for (const f of folder.files) needed += f.data.length;
    const dir = songsDir + folder.name;
    if (isFolder(dir)) for (const f of filesUnder(dir)) needed -= f.data.length;
  }
  const left = await storageLeft();
  if (left !== null && needed > left) {
    throw new AddError(`${good.map((g) => g.name).join(', ')} would take ${mb(needed)} of this ` +
                       `browser's storage for this page, which has ${mb(left)} left`);
  }
  // The add may have waited on the storage: the tab must still be allowed to write.
  const refused = whyNot();
  if (refused) throw new AddError(refused);

  // Into the data folder, then one copy to the storage; undone when that copy fails.
  const replaced = new Map();
  for (const folder of good) {
    const dir = songsDir + folder.name;
    if (isFolder(dir)) {
      replaced.set(folder.name, filesUnder(dir));
      removeTree(dir);
    }
    writeTree(dir, folder.files);
  }
  const saved = await saveFiles();
  if (!saved) {
    for (const folder of good) {
      const dir = songsDir + folder.name;
      removeTree(dir);
      if (replaced.has(folder.name)) writeTree(dir, replaced.get(folder.name));
    }
    // Back as it was in the storage too (a copy that changes nothing there when the failed
    // one wrote nothing).
    saveFiles();
    const room = await storageLeft();
    throw new AddError('the browser\'s storage did not take them (' + lastSaveError() +
                       ')' + (room !== null ? `; ${mb(room)} is left for this page` : ''));
  }
  const added = good.map((g) => g.name);
  const titles = good.map((g) => (g.title && g.title !== g.name ? `${g.name} (${g.title})`
                                                                 : g.name));
  report(true, `Added ${titles.join(', ')}` +
         (replaced.size > 0 ? `, in place of the older ${[...replaced.keys()].join(', ')}` : '') +
         '. The game lists ' + (added.length === 1 ? 'it' : 'them') + ' at its next start.' +
         (bad.length > 0 ? ' Left out, since the game cannot play them:' : ''), bad, added);
  restartButton.hidden = false;
  restartButton.disabled = false;
}

// ---- removing --------------------------------------------------------------------------------
function remove(name) {
  return changeSongs('removed', async () => {
    const dir = songsDir + name;
    if (!isFolder(dir)) return;
    const files = filesUnder(dir);
    removeTree(dir);
    if (!(await saveFiles())) {
      writeTree(dir, files);
      saveFiles();
      report(false, `${name} could not be removed from the browser's storage (` +
             lastSaveError() + '). Nothing was changed.');
      return;
    }
    report(true, `Removed ${name}; its records stay. The song list changes at the game's ` +
           'next start.');
    restartButton.hidden = false;
    restartButton.disabled = false;
  });
}

// ---- what the dialog shows -------------------------------------------------------------------
// Shows what an add or a removal ended with (ok null: under way) and keeps it for the tests.
function report(ok, text, bad = [], added = []) {
  result.textContent = '';
  result.classList.toggle('error', ok === false);
  result.append(text);
  if (bad.length > 0) result.append(reasonList(bad));
  songs.last = ok === null ? null : { ok, text: result.textContent, bad, added };
}

function reasonList(bad) {
  const ul = document.createElement('ul');
  for (const b of bad) {
    const li = document.createElement('li');
    li.append(b.from ? `${b.name} (from ${b.from})` : b.name);
    li.append(reasonLines(b.reasons));
    ul.append(li);
  }
  return ul;
}

// A list of lines, each marked as a reason.
function reasonLines(lines) {
  const ul = document.createElement('ul');
  for (const line of lines) {
    const li = document.createElement('li');
    li.className = 'reason';
    li.textContent = line;
    ul.append(li);
  }
  return ul;
}

// The folders the game left out at this start, from its file of them: { name: [reasons] }.
function leftOut() {
  const out = {};
  let text = '';
  try {
    text = FS.readFile(badSongsFile, { encoding: 'utf8' });
  } catch {
    return out;
  }
  for (const line of text.split(/\r?\n/)) {
    const tab = line.indexOf('\t');
    if (tab <= 0) continue;
    const name = line.slice(0, tab);
    (out[name] = out[name] || []).push(line.slice(tab + 1));
  }
  return out;
}

function showList() {
  listBox.textContent = '';
  const names = typeof FS === 'undefined' ? [] : storedSongs();
  if (names.length === 0) {
    const li = document.createElement('li');
    li.textContent = 'No songs of your own yet.';
    listBox.append(li);
    return;
  }
  const bad = typeof FS === 'undefined' ? {} : leftOut();
  for (const name of names) {
    const li = document.createElement('li');
    li.dataset.song = name;
    li.append(name);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Remove';
    button.setAttribute('aria-label', 'Remove ' + name);
    button.addEventListener('click', () => remove(name));
    li.append(button);
    if (bad[name])
      li.append(reasonLines(['Left out of the song list at this start:', ...bad[name]]));
    listBox.append(li);
  }
}
