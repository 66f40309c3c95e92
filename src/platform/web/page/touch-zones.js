// touch-zones.js: the game's touch play on a phone or tablet.
//   - Three touch zones below the picture, one per lane (wide lane left, middle, right), each
//     finger followed from down to up by its identifier; a finger that slides into another zone
//     leaves the first lane and strikes the other, as a thumb sliding across keys would.
//   - Taps on the picture go to the game in picture pixels; a horizontal swipe on it is the
//     previous or next item.
//   - Back and the alternative chart (a toggle here) as page buttons.
// (The layout is layout.js's; the sound's start, "Tap to start", is sound.js's.)
// The game's side: Module._kest_touch_button(button, down) and Module._kest_touch_tap(x, y), the
// buttons by the numbers the game tells (settings). window.kestrovanTouch tells the tests what
// the page sent.
import { on } from './state.js';
import { frames } from './frames.js';
import { awake, CONTROLS_PX, gameRunning, ZONES_MIN_PX } from './layout.js';

// A finger on the picture that moves less than this (CSS px) is a tap; one that moves at least
// SWIPE_PX across, and more across than down, is a swipe.
const TAP_SLOP_PX = 12;
const SWIPE_PX = 40;

// The game's touch buttons by name, and how many there are (settings).
let buttons = null;

const touch = {
  // Every button change and tap sent to the game: { kind: 'button' | 'tap', button, down, x,
  // y, ms (the touch event's time), at (when it was sent), frame (frames run before it) }. The
  // last 512.
  sent: [],
  // The wake lock's state: 'none', 'held', 'released' or the error's name.
  get wakeLock() { return awake.wakeLock; },
  // Whether the alternative chart button is on.
  alternative: false,
};
window.kestrovanTouch = touch;

// ---- the page's elements -----------------------------------------------------------------
const style = document.createElement('style');
style.textContent = `
#touch-panel { display: none; }
html.kest-touch.kest-running #touch-panel { display: flex; flex-direction: column;
  align-self: stretch; flex: 1; min-height: ${CONTROLS_PX + ZONES_MIN_PX}px; }
#touch-controls { display: flex; gap: 8px; padding: 4px 8px; height: ${CONTROLS_PX - 8}px; }
#touch-controls button { flex: 1; min-height: 44px; min-width: 44px; padding: 0 8px;
  background: #24242c; color: #e0e0ea; border: 1px solid #50505c; border-radius: 6px; }
#touch-controls button[aria-pressed="true"] { background: #6a4a12; border-color: #e0a040;
  color: #fff4dc; }
#touch-zones { display: flex; flex: 1; min-height: ${ZONES_MIN_PX}px; }
/* A held zone does not change its look: the game lights the lane's beam on the picture just
   above it, and restyling the zones at every strike took more of a phone's main thread than
   the game itself (frames on time during a play at CPU/4: 58 % with it, 88 % without). */
#touch-zones div { flex: 1 1 0; min-height: 44px; display: flex; align-items: flex-end;
  justify-content: center; padding-bottom: 10px; box-sizing: border-box;
  border: 1px solid #30303a; background: #18181e; color: #9a9aa6; font-size: 13px; }
html.kest-touch.kest-landscape #touch-panel { min-height: 0; }
`;
document.head.appendChild(style);

const main = document.querySelector('main');
const canvas = document.getElementById('canvas');
const root = document.documentElement;

// The zones name the game's buttons they stand for.
const panel = document.createElement('div');
panel.id = 'touch-panel';
panel.innerHTML = `
  <div id="touch-controls">
    <button type="button" id="touch-back">Back</button>
    <button type="button" id="touch-alt" aria-pressed="false">Alternative chart: off</button>
  </div>
  <div id="touch-zones">
    <div data-button="wideLane">wide lane</div>
    <div data-button="middleLane">middle</div>
    <div data-button="rightLane">right</div>
  </div>`;
main.appendChild(panel);
const backButton = panel.querySelector('#touch-back');
const altButton = panel.querySelector('#touch-alt');
const zones = panel.querySelector('#touch-zones');

// ---- the game's calls ----------------------------------------------------------------------
function game() {
  return typeof Module !== 'undefined' && gameRunning() && buttons ? Module : null;
}

function record(entry) {
  entry.at = performance.now();
  entry.frame = frames.total;
  touch.sent.push(entry);
  if (touch.sent.length > 512) touch.sent.shift();
}

// Fingers (and page buttons) holding each game button, by its name: the game hears the first
// down and the last up.
const holders = new Map();

function setButton(name, down, ms) {
  const before = holders.get(name) || 0;
  const now = Math.max(0, before + (down ? 1 : -1));
  holders.set(name, now);
  if ((before > 0) === (now > 0)) return;
  const m = game();
  const button = buttons ? buttons[name] : -1;
  if (m && m._kest_touch_button) m._kest_touch_button(button, down ? 1 : 0);
  record({ kind: 'button', button, down: down ? 1 : 0, ms });
}

// A press and a release at once: the game still sees it down for one frame.
function pressOnce(button, ms) {
  setButton(button, true, ms);
  setButton(button, false, ms);
}

function tap(x, y, ms) {
  const m = game();
  if (m && m._kest_touch_tap) m._kest_touch_tap(x, y);
  record({ kind: 'tap', x, y, ms });
}

// ---- the fingers ---------------------------------------------------------------------------
// Each finger by its identifier: { kind: 'zone' | 'back' | 'alt' | 'picture', button (the
// name of the game button it holds, or null), x0, y0 }.
const fingers = new Map();

function zoneAt(x, y) {
  const hit = document.elementFromPoint(x, y);
  if (!hit || hit.parentElement !== zones) return null;
  return hit.dataset.button;
}

function surfaceOf(target) {
  if (target === canvas) return 'picture';
  if (target === backButton) return 'back';
  if (target === altButton) return 'alt';
  if (target && target.parentElement === zones) return 'zone';
  return null;
}

function setAlternative(on, ms) {
  if (touch.alternative === on) return;
  touch.alternative = on;
  altButton.setAttribute('aria-pressed', String(on));
  altButton.textContent = 'Alternative chart: ' + (on ? 'on' : 'off');
  setButton('alternative', on, ms);
}

function pictureTouchEnded(finger, t, ms) {
  const dx = t.clientX - finger.x0, dy = t.clientY - finger.y0;
  if (Math.abs(dx) >= SWIPE_PX && Math.abs(dx) > 1.5 * Math.abs(dy)) {
    // The finger pushes the list: to the left brings the next item.
    pressOnce(dx < 0 ? 'next' : 'previous', ms);
    return;
  }
  if (Math.hypot(dx, dy) > TAP_SLOP_PX) return;
  // The canvas is scaled by CSS: its box on the page is the whole 120 x 160 picture.
  const box = canvas.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return;
  const x = Math.floor((finger.x0 - box.left) * canvas.width / box.width);
  const y = Math.floor((finger.y0 - box.top) * canvas.height / box.height);
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  tap(x, y, ms);
}

// Touches on the game's surfaces are the page's alone: cancelled (no compatibility mouse
// events, no scrolling, zooming or selecting) and kept from SDL's own listeners on the canvas,
// which would turn a finger into a mouse click. The window's capturing phase sees them first.
function onTouch(event) {
  if (!gameRunning() || !root.classList.contains('kest-touch')) {
    // Touches to the game's surfaces before it runs or after it ended do nothing.
    if (surfaceOf(event.target)) event.preventDefault();
    return;
  }
  const ms = event.timeStamp;
  let ours = false;
  for (const t of event.changedTouches) {
    if (event.type === 'touchstart') {
      // Each finger by what it came down on (one event may carry fingers on several zones).
      const kind = surfaceOf(t.target);
      if (!kind) continue;
      ours = true;
      const finger = { kind, button: null, x0: t.clientX, y0: t.clientY };
      if (kind === 'zone') finger.button = t.target.dataset.button;
      else if (kind === 'back') finger.button = 'back';
      fingers.set(t.identifier, finger);
      if (finger.button) setButton(finger.button, true, ms);
      continue;
    }
    const finger = fingers.get(t.identifier);
    if (!finger) continue;
    ours = true;
    if (event.type === 'touchmove') {
      if (finger.kind !== 'zone') continue;
      const now = zoneAt(t.clientX, t.clientY);
      // Off the zones the finger keeps its lane.
      if (now && now !== finger.button) {
        setButton(finger.button, false, ms);
        finger.button = now;
        setButton(now, true, ms);
      }
      continue;
    }
    fingers.delete(t.identifier);
    if (finger.button) setButton(finger.button, false, ms);
    if (event.type !== 'touchend') continue;
    if (finger.kind === 'alt') setAlternative(!touch.alternative, ms);
    else if (finger.kind === 'picture') pictureTouchEnded(finger, t, ms);
  }
  if (ours || surfaceOf(event.target)) {
    event.preventDefault();
    event.stopPropagation();
  }
}
for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
  window.addEventListener(type, onTouch, { capture: true, passive: false });
// Safari's own pinch gesture, which it may start before the touches reach the page: none on
// the running game either (the viewport itself lets a reader zoom the page).
document.addEventListener('gesturestart', (event) => {
  if (gameRunning() && root.classList.contains('kest-touch')) event.preventDefault();
}, { passive: false });

// The page buttons also work with a mouse or the keyboard (a touch never makes a click here).
backButton.addEventListener('click', (event) => {
  pressOnce('back', event.timeStamp);
  canvas.focus();
});
altButton.addEventListener('click', (event) => {
  setAlternative(!touch.alternative, event.timeStamp);
  canvas.focus();
});

// A page that loses the focus loses its fingers: nothing stays held.
function releaseAll() {
  fingers.clear();
  for (const [name, held] of holders) {
    if (name === 'alternative' || held === 0) continue;
    holders.set(name, 1);
    setButton(name, false, performance.now());
  }
}
window.addEventListener('blur', releaseAll);

on('settings', (settings) => {
  buttons = settings.touchButtons;
});
// Leaving the running game lets every finger go.
on('state', (state) => {
  if (state !== 'running') releaseAll();
});
