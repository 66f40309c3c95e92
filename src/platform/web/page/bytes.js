// bytes.js: the worker that brings the game's bytes, started by index.html as the page opens so
// that they are on their way while the page's own scripts load, and none of the work takes the
// page's main thread, which a phone needs for the title. It fetches the pictures' package and the
// game's code at once, unpacks them and compiles the code; the page (loader.js) takes over what
// it sends: progress as the bytes come ({ name, loaded, total }), then { name, result } (the
// package's bytes, the code as a WebAssembly.Module) or { name, error }.
//
// The first time they come gzipped (a tenth and a third of their size: most of what the title
// waits for on a slow link). The service worker keeps them unpacked as well: a page it controls
// says so in its first message ({ kept: true }), and the worker then reads them from its cache as
// they are, compiling the code as it streams in (where the browser keeps the compiled code, from
// there); a file missing there still comes gzipped.
'use strict';

// Whether the service worker keeps the files unpacked (the page's first message says).
let KEPT = false;
// The page's folder: the files sit beside this one.
const BASE = new URL('.', self.location.href).href;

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

async function bytesOf(name) {
  if (KEPT) {
    const response = await fetch(new URL(name, BASE)).catch(() => null);
    if (response && response.ok) return response.arrayBuffer();
  }
  const response = await fetch(new URL(name + '.gz', BASE));
  if (!response.ok) {
    throw new Error(name + '.gz could not be fetched (HTTP ' + response.status + ')');
  }
  return new Response(await unpacked(counted(response, name))).arrayBuffer();
}

// The game's code compiled: as it streams from the service worker's cache when that keeps it
// (the browser may keep the compiled code with it), else from its bytes.
async function codeOf(name) {
  if (KEPT && typeof WebAssembly.compileStreaming === 'function') {
    const response = await fetch(new URL(name, BASE)).catch(() => null);
    if (response && response.ok) {
      const code = await WebAssembly.compileStreaming(response).catch(() => null);
      if (code) return code;
    }
  }
  return WebAssembly.compile(await bytesOf(name));
}

// name as the page wants it: the game's code compiled, the package as bytes (handed over).
async function send(name, code) {
  try {
    if (code) {
      self.postMessage({ name, result: await codeOf(name) });
    } else {
      const bytes = await bytesOf(name);
      self.postMessage({ name, result: bytes }, [bytes]);
    }
  } catch (error) {
    self.postMessage({ name, error: String((error && error.message) || error) });
  }
}

self.onmessage = (event) => {
  self.onmessage = null;
  KEPT = !!(event.data && event.data.kept);
  Promise.all([send('kestrovan.data', false), send('kestrovan.wasm', true)])
    .then(() => self.close());
};
