// loader.js: the game's bytes and its start.
// The pictures' package and the game's code are fetched from the moment the page opens, while it
// settles which tab runs the game, by a worker of the page's own, which also unpacks them: none
// of it takes the page's main thread, which a phone needs for the title. The first time they
// come gzipped (a tenth and a third of their size: most of what the title waits for on a slow
// link); the service worker keeps them unpacked as well, so a later start reads them from its
// cache as they are. A browser without DecompressionStream or workers leaves both to
// emscripten's loaders, which fetch the plain files.
import { describe, progress } from './status.js';
import { pageState } from './state.js';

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
  if (shown === packed.shown || pageState() !== 'loading') return;
  packed.shown = shown;
  progress.value = shown / 100;
}

// Loads and starts the game with the Module settings given (emscripten reads window.Module);
// failed(words) hears of a file that could not be had.
export function loadGame(settings, failed) {
  window.Module = settings;
  // "Downloading data... (loaded/total)" while the package loads.
  settings.setStatus = (text) => {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m && +m[2] > 0) progress.value = +m[1] / +m[2];
  };
  if (!packed) {
    loadScripts(['kestrovan.data.js', 'kestrovan.js'], failed);
    return;
  }
  // The package's loader takes the unpacked bytes at once when they are there as it runs, so it
  // runs once they are; the game's code is compiled from its unpacked bytes.
  let packageBytes = null;
  settings.getPreloadedPackage = () => {
    const bytes = packageBytes;
    packageBytes = null;
    return bytes;
  };
  settings.instantiateWasm = (imports, receive) => {
    packed.wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => receive(result.instance, result.module),
            (error) => failed(describe(error)));
    return {};
  };
  packed.data.then((bytes) => {
    packageBytes = bytes;
    loadScripts(['kestrovan.data.js', 'kestrovan.js'], failed);
  }, (error) => failed(describe(error)));
}

// Emscripten's scripts, one after the other, as classic scripts: they make the game's globals.
function loadScripts(names, failed) {
  if (names.length === 0) return;
  const script = document.createElement('script');
  script.src = names[0];
  script.onload = () => loadScripts(names.slice(1), failed);
  script.onerror = () => failed(names[0] + ' is missing');
  document.body.appendChild(script);
}
