// frames.js: the game's frames and their pictures.
// The game decides itself when a frame is due (its 16/17/17 ms budgets); the page only calls it
// often enough: a timer for the long part of the wait, then messages (which no browser delays)
// through the last milliseconds, so a frame starts within a fraction of a millisecond of its time
// whatever the display's refresh rate.
import { emit } from './state.js';

export const frames = {
  // How many frames the game ran.
  total: 0,
  // performance.now() at the start of each frame the game ran (the last 4096).
  starts: [],
  // performance.now() when the first frame was drawn; null before.
  firstFrameMs: null,
};

const channel = new MessageChannel();
let running = false;
let ranPtr = 0;
let onStop = null;

channel.port1.onmessage = tick;

function schedule(left) {
  if (left > 3) setTimeout(tick, left - 3);
  else channel.port2.postMessage(0);
}

// The game's way out of its main loop, which is no error.
export function isExit(e) {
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
    if (!isExit(e)) onStop(String(e));
    return;
  }
  if (HEAP32[ranPtr >> 2]) {
    ++frames.total;
    frames.starts.push(now);
    if (frames.starts.length > 4096) frames.starts.shift();
    if (frames.firstFrameMs === null) {
      frames.firstFrameMs = performance.now();
      emit('first-frame', frames.firstFrameMs);
    }
  }
  if (left >= 0 && running) schedule(left);
}

// Runs the game's frames from now on; stopped(what) hears of a crash in one.
export function runFrames(stopped) {
  onStop = stopped;
  ranPtr = Module._malloc(4);
  running = true;
  schedule(0);
}

export function stopFrames() {
  running = false;
}

export function framesRunning() {
  return running;
}

// ---- the picture ------------------------------------------------------------------------------
// The game hands over each frame's pixels (0xAARRGGBB words) and the window's size, which the
// zoom keys change. They go into the page's canvas at their own size, scaled without smoothing by
// its CSS size: the window's on a desktop, the layout's on a phone (layout.js). SDL keeps a
// canvas of its own, never shown, for its window. (An OffscreenCanvas was tried: the frames reach
// the screen without the page's rendering, but its frame hand-over put a phone play's frames off
// their time more often, 90 % on time at full speed against 98 %.)
const canvas = document.getElementById('canvas');
const picture = { context: null, image: null, words: null };

export function present(pixels, width, height, shownWidth, shownHeight) {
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
