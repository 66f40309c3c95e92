// loader.js: the game's bytes and its start.
// The pictures' package and the game's code come from the worker index.html starts as the page
// opens (bytes.js: it fetches, unpacks and compiles them off the page's main thread, gzipped the
// first time and as the service worker keeps them later), while the page loads its scripts and
// settles which tab runs the game. A browser without DecompressionStream or workers leaves both to
// emscripten's loaders, which fetch the plain files.
import { describe, progress } from './status.js';
import { pageState } from './state.js';

// What index.html started: { worker, messages (what it said before this module ran), failed }.
const early = window.kestrovanBytes;
const packed = early ? { loaded: {}, total: {}, shown: -1, waiting: {} } : null;
if (packed) {
  // Resolves to the package's bytes (an ArrayBuffer) and to the compiled code (a
  // WebAssembly.Module).
  const sent = (name) => new Promise((resolve, reject) => {
    packed.waiting[name] = { resolve, reject };
  });
  packed.data = sent('kestrovan.data');
  packed.wasm = sent('kestrovan.wasm');
  for (const message of early.messages) gameBytesMessage(message);
  early.worker.onmessage = (event) => gameBytesMessage(event.data);
  early.worker.onerror = workerFailed;
  if (early.failed) workerFailed();
  // Used or not (another tab may hold the game), a failure is reported only once it matters.
  packed.data.catch(() => {});
  packed.wasm.catch(() => {});
}

// The worker's own script could not be had: what it was to send never comes.
function workerFailed() {
  for (const name of Object.keys(packed.waiting)) {
    packed.waiting[name].reject(new Error('bytes.js could not be loaded'));
    delete packed.waiting[name];
  }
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
  if (!waiting) return;
  delete packed.waiting[name];
  if (message.error) waiting.reject(new Error(message.error));
  else waiting.resolve(message.result);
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

  // The game's code compiled: as it streams from the service worker's cache when that keeps it
  // (the browser may keep the compiled code with it), else from its bytes.
  async function codeOf(name, kept, base) {
    if (kept && typeof WebAssembly.compileStreaming === 'function') {
      const response = await fetch(new URL(name, base)).catch(() => null);
      if (response && response.ok) {
        const code = await WebAssembly.compileStreaming(response).catch(() => null);
        if (code) return code;
      }
    }
    return WebAssembly.compile(await bytesOf(name, kept, base));
  }

  self.onmessage = async (event) => {
    const { name, kept, code, base } = event.data;
    try {
      if (code) {
        self.postMessage({ name, result: await codeOf(name, kept, base) });
      } else {
        const bytes = await bytesOf(name, kept, base);
        self.postMessage({ name, result: bytes }, [bytes]);
      }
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
  if (shown === packed.shown || pageState() !== 'loading') return;
  packed.shown = shown;
  progress.value = shown / 100;
}

// Loads the game with the Module settings given (emscripten reads window.Module) and starts it
// once mayRun resolves (the page settled that this tab runs the game); failed(words) hears of a
// file that could not be had.
export function loadGame(settings, mayRun, failed) {
  window.Module = settings;
  if (!packed) {
    // "Downloading data... (loaded/total)" while emscripten's loader fetches the package. (Given
    // a status line, emscripten also starts the game a task later, to show "Running...": the
    // worker's path has nothing to show and starts it at once.)
    settings.setStatus = (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m && +m[2] > 0) progress.value = +m[1] / +m[2];
    };
    // Emscripten's own loaders start the game as soon as its scripts ran.
    mayRun.then(() => loadScript('kestrovan.data.js'))
      .then(() => loadScript('kestrovan.js')).catch(failed);
    return;
  }
  // The game's script is read at once, while its bytes come and the tab is settled: nothing of
  // the game runs before its code is made to run, which waits for all three. The package's loader
  // takes the unpacked bytes at once when they are there as it runs, so it runs once they are,
  // and before the game's code is made to run (which starts the game and looks for the package's
  // files).
  let packageBytes = null;
  settings.getPreloadedPackage = () => {
    const bytes = packageBytes;
    packageBytes = null;
    return bytes;
  };
  const packageLoaded = packed.data.then((bytes) => {
    packageBytes = bytes;
    return loadScript('kestrovan.data.js');
  });
  packageLoaded.catch(() => {});
  settings.instantiateWasm = (imports, receive) => {
    Promise.all([packed.wasm, packageLoaded, mayRun])
      .then(([module]) => WebAssembly.instantiate(module, imports)
        .then((instance) => ({ instance, module })))
      .then((made) => receive(made.instance, made.module), (error) => failed(words(error)));
    return {};
  };
  loadScript('kestrovan.js').catch(failed);
}

// What went wrong, in words (loadScript rejects with its own).
function words(error) {
  return typeof error === 'string' ? error : describe(error);
}

// One of emscripten's scripts, as a classic script: they make the game's globals. Resolves once
// it ran; rejects with the words for a failed load.
function loadScript(name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = name;
    script.onload = () => resolve();
    script.onerror = () => reject(name + ' is missing');
    document.body.appendChild(script);
  });
}
