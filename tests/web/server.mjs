// server.mjs: a small static file server on 127.0.0.1 for the page's tests: the files of one
// folder (symbolic links followed), with the types a browser needs to run the game, and the
// headers docs/browser.md asks of a server: validators (ETag, Last-Modified) and "Cache-Control:
// no-cache", so a browser may keep a file but asks before using it again (a 304 answers with no
// body when it did not change).
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.pack': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

// One network link shared by every response: a round trip before each answer, then the bytes at
// the link's rate, in chunks, whoever asks (the page, its service worker, several at once).
function link({ bytesPerSecond, roundTripMs }) {
  let freeAt = 0;
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));
  return {
    roundTrip: () => sleep(roundTripMs),
    async send(res, data) {
      const CHUNK = 16384;
      for (let at = 0; at < data.length; at += CHUNK) {
        const chunk = data.subarray(at, Math.min(at + CHUNK, data.length));
        const now = performance.now();
        freeAt = Math.max(now, freeAt) + (chunk.length / bytesPerSecond) * 1000;
        await sleep(freeAt - now);
        if (!res.write(chunk)) await new Promise((resolve) => res.once('drain', resolve));
      }
      res.end();
    },
  };
}

// Serves root on a free port of 127.0.0.1 (or options.port); resolves to { url, served(),
// close() }, where served() tells how often each path was answered with its bytes.
// options.gate, when given, is awaited with each request's path before it is answered (a test
// holds files back); options.throttle ({ bytesPerSecond, roundTripMs }) sends everything over one
// slow link; options.headers(path), when given, returns more headers for a file's answer;
// options.body(path), when given, returns other bytes to send for a path (or undefined).
export async function serve(root, options = {}) {
  const base = path.resolve(root);
  const slow = options.throttle ? link(options.throttle) : null;
  const counts = new Map();
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let name = decodeURIComponent(url.pathname);
    if (options.gate) await options.gate(name);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(base, path.normalize(name));
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const other = options.body ? options.body(name) : undefined;
      const stat = other === undefined ? await fs.stat(file) : null;
      if (stat && !stat.isFile()) throw new Error('not a file');
      const size = other === undefined ? stat.size : other.length;
      const tag = other === undefined ? `"${stat.size.toString(16)}-${stat.mtimeMs.toString(16)}"`
        : `"other-${size}"`;
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'ETag': tag,
        ...(stat ? { 'Last-Modified': stat.mtime.toUTCString() } : {}),
        ...(options.headers ? options.headers(name) : {}),
      };
      if (req.headers['if-none-match'] === tag) {
        if (slow) await slow.roundTrip();
        res.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = size;
      counts.set(name, (counts.get(name) || 0) + 1);
      const data = other === undefined ? null : Buffer.from(other);
      if (slow) {
        await slow.roundTrip();
        res.writeHead(200, headers);
        await slow.send(res, data || await fs.readFile(file));
        return;
      }
      res.writeHead(200, headers);
      if (data) res.end(data);
      else createReadStream(file).pipe(res);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  await new Promise((resolve) => server.listen(options.port || 0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    served: () => new Map(counts),
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

// Run alone: node server.mjs FOLDER serves FOLDER until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const { url } = await serve(process.argv[2] || '.');
  console.log(`Serving ${process.argv[2] || '.'} at ${url}`);
}
