// layout.js: the page's shape on a phone or tablet, and the line it shows for gamepads.
//   - The picture as large as the screen allows, scaled without smoothing, above the touch panel
//     (touch-zones.js); the page never scrolls, zooms, selects or shows a long-press menu while
//     the game runs there; portrait where the browser allows it.
//   - The screen stays awake while the game runs.
//   - The loading page tells gamepad players to press a button.
// It follows the page's state (state.js) and the picture's size the game tells (settings).
import { on, pageState } from './state.js';

// Below the picture: the page buttons' row and at least this much for the zones.
export const CONTROLS_PX = 52;
export const ZONES_MIN_PX = 88;

const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
const isTouchDevice = () => !!(coarse && coarse.matches);
export const gameRunning = () => pageState() === 'running';

const style = document.createElement('style');
style.textContent = `
html.kest-touch, html.kest-touch body {
  touch-action: none; user-select: none; -webkit-user-select: none;
  -webkit-touch-callout: none; overscroll-behavior: none; -webkit-tap-highlight-color: transparent; }
html.kest-touch main { justify-content: flex-start; gap: 0; }
html.kest-touch.kest-landscape main { flex-direction: row; align-items: stretch; }
#pad-hint { color: #a0a0b0; text-align: center; }
#pad-hint[hidden] { display: none; }
`;
document.head.appendChild(style);

const main = document.querySelector('main');
const canvas = document.getElementById('canvas');
const root = document.documentElement;

// The game's picture size in its own pixels, once the game told it.
let picture = null;

// The picture at the largest size that leaves the controls room: the whole width in portrait,
// the whole height in landscape. A whole number of device pixels per game pixel when that fills
// nine tenths of the room (sharp and even), else exactly the room.
function layout() {
  const touchLayout = isTouchDevice();
  root.classList.toggle('kest-touch', touchLayout);
  root.classList.toggle('kest-running', gameRunning());
  if (!touchLayout) {
    canvas.style.width = canvas.style.height = '';
    return;
  }
  const width = window.innerWidth, height = window.innerHeight;
  const landscape = width > height;
  root.classList.toggle('kest-landscape', landscape);
  if (!picture) return;
  let scale = landscape
    ? Math.min(height / picture.height, (width - 160) / picture.width)
    : Math.min(width / picture.width, (height - CONTROLS_PX - ZONES_MIN_PX) / picture.height);
  scale = Math.max(scale, 0.5);
  const dpr = window.devicePixelRatio || 1;
  const whole = Math.floor(scale * dpr) / dpr;
  if (whole >= 0.9 * scale) scale = whole;
  canvas.style.width = picture.width * scale + 'px';
  canvas.style.height = picture.height * scale + 'px';
}
window.addEventListener('resize', layout);
if (coarse && coarse.addEventListener) coarse.addEventListener('change', layout);
on('settings', (settings) => {
  picture = settings.picture;
  layout();
});
layout();

// ---- awake and upright ---------------------------------------------------------------------
// The wake lock's state: 'none', 'held', 'released' or the error's name.
export const awake = { wakeLock: 'none' };
let wakeLock = null;

function keepAwake() {
  if (!gameRunning() || document.visibilityState !== 'visible' || wakeLock) return;
  if (!navigator.wakeLock || !navigator.wakeLock.request) return;
  navigator.wakeLock.request('screen').then((lock) => {
    wakeLock = lock;
    awake.wakeLock = 'held';
    // The browser lets it go whenever the page is hidden; taken again when shown.
    lock.addEventListener('release', () => {
      wakeLock = null;
      awake.wakeLock = 'released';
    });
    if (!gameRunning()) lock.release();
  }, (error) => {
    awake.wakeLock = error && error.name || 'refused';
  });
}
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') keepAwake();
});

let orientationTried = false;
function lockOrientation() {
  if (orientationTried || !isTouchDevice() || !gameRunning()) return;
  orientationTried = true;
  try {
    const o = screen.orientation;
    // Most browsers allow it only in full screen or an installed app: a refusal is fine.
    if (o && o.lock) o.lock('portrait').catch(() => {});
  } catch {
    // Not offered.
  }
}
// The first gestures also ask for portrait (most browsers allow it only then).
for (const type of ['touchend', 'click', 'keydown'])
  window.addEventListener(type, lockOrientation, true);

// ---- gamepads -------------------------------------------------------------------------------
// A browser shows a pad to the page only after one of its buttons was pressed, and the game
// looks for pads when it starts: the loading page asks for a press. Starting without one is
// just as good.
let padHint = null;
if (navigator.getGamepads) {
  // A line of its own under the loading status, whose text the page replaces.
  const status = document.getElementById('status');
  const line = document.createElement('div');
  line.id = 'pad-hint';
  line.textContent = 'Playing with a gamepad? Press a button on your gamepad to use it.';
  if (status) status.after(line);
  else main.appendChild(line);
  padHint = line;
  window.addEventListener('gamepadconnected', (event) => {
    line.textContent = 'Gamepad ready: ' + event.gamepad.id;
  });
}

// ---- the game's start and end ------------------------------------------------------------------
on('state', (state) => {
  layout();
  if (state === 'running') keepAwake();
  else if (wakeLock) wakeLock.release();
  // Only the loading page asks for a gamepad button.
  if (padHint) padHint.hidden = state !== 'loading';
});
