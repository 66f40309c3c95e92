// touch.js: the page on a phone or tablet, and the line it shows for gamepads.
//   - Three touch zones below the picture, one per lane (wide lane left, middle, right), each
//     finger followed from down to up by its identifier; a finger that slides into another zone
//     leaves the first lane and strikes the other, as a thumb sliding across keys would.
//   - Taps on the picture go to the game in picture pixels; a horizontal swipe on it is the
//     previous or next item.
//   - Back (Escape) and the alternative chart (held right Shift, a toggle here) as page buttons.
//   - The picture as large as the screen allows, scaled without smoothing; the page never
//     scrolls, zooms, selects or shows a long-press menu; the screen stays awake while the game
//     runs; portrait where the browser allows it.
//   - The loading page tells gamepad players to press a button.
// (The sound's start, "Tap to start", is sound.js's.)
// The game's side: Module._kest_touch_button(button, down) and Module._kest_touch_tap(x, y).
// window.kestrovanTouch tells the tests what the page sent.
'use strict';

(function () {
  // The game's touch buttons.
  const WIDE_LANE = 0, MIDDLE_LANE = 1, RIGHT_LANE = 2, PREVIOUS = 3, NEXT = 4, BACK = 6,
    ALTERNATIVE = 7;
  const PICTURE_WIDTH = 120, PICTURE_HEIGHT = 160;
  // A finger on the picture that moves less than this (CSS px) is a tap; one that moves at least
  // SWIPE_PX across, and more across than down, is a swipe.
  const TAP_SLOP_PX = 12;
  const SWIPE_PX = 40;
  // Below the picture: the page buttons' row and at least this much for the zones.
  const CONTROLS_PX = 52;
  const ZONES_MIN_PX = 88;

  const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  const isTouchDevice = () => !!(coarse && coarse.matches);

  const touch = {
    // Every button change and tap sent to the game: { kind: 'button' | 'tap', button, down, x,
    // y, ms (the touch event's time), at (when it was sent), frame (frames run before it) }. The
    // last 512.
    sent: [],
    // The wake lock's state: 'none', 'held', 'released' or the error's name.
    wakeLock: 'none',
    // Whether the alternative chart button is on.
    alternative: false,
  };
  window.kestrovanTouch = touch;

  // ---- the page's elements -----------------------------------------------------------------
  const style = document.createElement('style');
  style.textContent = `
  html.kest-touch, html.kest-touch body {
    touch-action: none; user-select: none; -webkit-user-select: none;
    -webkit-touch-callout: none; overscroll-behavior: none; -webkit-tap-highlight-color: transparent; }
  html.kest-touch main { justify-content: flex-start; gap: 0; }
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
  html.kest-touch.kest-landscape main { flex-direction: row; align-items: stretch; }
  html.kest-touch.kest-landscape #touch-panel { min-height: 0; }
  #pad-hint { color: #a0a0b0; text-align: center; }
  #pad-hint[hidden] { display: none; }
  `;
  document.head.appendChild(style);

  const main = document.querySelector('main');
  const canvas = document.getElementById('canvas');
  const root = document.documentElement;

  const panel = document.createElement('div');
  panel.id = 'touch-panel';
  panel.innerHTML = `
    <div id="touch-controls">
      <button type="button" id="touch-back">Back</button>
      <button type="button" id="touch-alt" aria-pressed="false">Alternative chart: off</button>
    </div>
    <div id="touch-zones">
      <div data-button="${WIDE_LANE}">wide lane</div>
      <div data-button="${MIDDLE_LANE}">middle</div>
      <div data-button="${RIGHT_LANE}">right</div>
    </div>`;
  main.appendChild(panel);
  const backButton = panel.querySelector('#touch-back');
  const altButton = panel.querySelector('#touch-alt');
  const zones = panel.querySelector('#touch-zones');

  // ---- the game's calls ----------------------------------------------------------------------
  function game() {
    return typeof Module !== 'undefined' && gameRunning() ? Module : null;
  }

  function gameRunning() {
    return !!(window.kestrovan && window.kestrovan.state === 'running');
  }

  function record(entry) {
    entry.at = performance.now();
    entry.frame = window.kestrovan ? window.kestrovan.frameCount() : 0;
    touch.sent.push(entry);
    if (touch.sent.length > 512) touch.sent.shift();
  }

  // Fingers (and page buttons) holding each game button: the game hears the first down and the
  // last up.
  const holders = new Array(8).fill(0);

  function setButton(button, down, ms) {
    const before = holders[button];
    holders[button] = Math.max(0, before + (down ? 1 : -1));
    if ((before > 0) === (holders[button] > 0)) return;
    const m = game();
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
  // Each finger by its identifier: { kind: 'zone' | 'back' | 'alt' | 'picture', button, x0, y0 }.
  const fingers = new Map();

  function zoneAt(x, y) {
    const hit = document.elementFromPoint(x, y);
    if (!hit || hit.parentElement !== zones) return -1;
    return Number(hit.dataset.button);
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
    setButton(ALTERNATIVE, on, ms);
  }

  function pictureTouchEnded(finger, t, ms) {
    const dx = t.clientX - finger.x0, dy = t.clientY - finger.y0;
    if (Math.abs(dx) >= SWIPE_PX && Math.abs(dx) > 1.5 * Math.abs(dy)) {
      // The finger pushes the list: to the left brings the next item.
      pressOnce(dx < 0 ? NEXT : PREVIOUS, ms);
      return;
    }
    if (Math.hypot(dx, dy) > TAP_SLOP_PX) return;
    // The canvas is scaled by CSS: its box on the page is the whole 120 x 160 picture.
    const box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return;
    const x = Math.floor((finger.x0 - box.left) * PICTURE_WIDTH / box.width);
    const y = Math.floor((finger.y0 - box.top) * PICTURE_HEIGHT / box.height);
    if (x < 0 || y < 0 || x >= PICTURE_WIDTH || y >= PICTURE_HEIGHT) return;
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
        const finger = { kind, button: -1, x0: t.clientX, y0: t.clientY };
        if (kind === 'zone') finger.button = Number(t.target.dataset.button);
        else if (kind === 'back') finger.button = BACK;
        fingers.set(t.identifier, finger);
        if (finger.button >= 0) setButton(finger.button, true, ms);
        continue;
      }
      const finger = fingers.get(t.identifier);
      if (!finger) continue;
      ours = true;
      if (event.type === 'touchmove') {
        if (finger.kind !== 'zone') continue;
        const now = zoneAt(t.clientX, t.clientY);
        // Off the zones the finger keeps its lane.
        if (now >= 0 && now !== finger.button) {
          setButton(finger.button, false, ms);
          finger.button = now;
          setButton(now, true, ms);
        }
        continue;
      }
      fingers.delete(t.identifier);
      if (finger.button >= 0) setButton(finger.button, false, ms);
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
    pressOnce(BACK, event.timeStamp);
    canvas.focus();
  });
  altButton.addEventListener('click', (event) => {
    setAlternative(!touch.alternative, event.timeStamp);
    canvas.focus();
  });

  // A page that loses the focus loses its fingers: nothing stays held.
  function releaseAll() {
    fingers.clear();
    for (let b = 0; b < holders.length; ++b) {
      if (b === ALTERNATIVE) continue;
      if (holders[b] > 0) {
        holders[b] = 1;
        setButton(b, false, performance.now());
      }
    }
  }
  window.addEventListener('blur', releaseAll);

  // ---- the layout ----------------------------------------------------------------------------
  // The picture at the largest size that leaves the controls room: the whole width in
  // portrait, the whole height in landscape. A whole number of device pixels per game pixel
  // when that fills nine tenths of the room (sharp and even), else exactly the room.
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
    let scale = landscape
      ? Math.min(height / PICTURE_HEIGHT, (width - 160) / PICTURE_WIDTH)
      : Math.min(width / PICTURE_WIDTH, (height - CONTROLS_PX - ZONES_MIN_PX) / PICTURE_HEIGHT);
    scale = Math.max(scale, 0.5);
    const dpr = window.devicePixelRatio || 1;
    const whole = Math.floor(scale * dpr) / dpr;
    if (whole >= 0.9 * scale) scale = whole;
    canvas.style.width = PICTURE_WIDTH * scale + 'px';
    canvas.style.height = PICTURE_HEIGHT * scale + 'px';
  }
  window.addEventListener('resize', layout);
  if (coarse && coarse.addEventListener) coarse.addEventListener('change', layout);
  layout();

  // The first gestures also ask for portrait (most browsers allow it only then).
  for (const type of ['touchend', 'click', 'keydown'])
    window.addEventListener(type, lockOrientation, true);

  // ---- awake and upright ---------------------------------------------------------------------
  let wakeLock = null;
  function keepAwake() {
    if (!gameRunning() || document.visibilityState !== 'visible' || wakeLock) return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    navigator.wakeLock.request('screen').then((lock) => {
      wakeLock = lock;
      touch.wakeLock = 'held';
      // The browser lets it go whenever the page is hidden; taken again when shown.
      lock.addEventListener('release', () => {
        wakeLock = null;
        touch.wakeLock = 'released';
      });
      if (!gameRunning()) lock.release();
    }, (error) => {
      touch.wakeLock = error && error.name || 'refused';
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

  // ---- gamepads -------------------------------------------------------------------------------
  // A browser shows a pad to the page only after one of its buttons was pressed, and the game
  // looks for pads when it starts: the loading page asks for a press. Starting without one is
  // just as good.
  let padHint = null;
  if (navigator.getGamepads) {
    // A line of its own under the loading status, whose text page.js replaces.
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

  // ---- the game's start and end ----------------------------------------------------------------
  // page.js owns the game's state; a quarter-second look is enough for what follows from it.
  let wasRunning = false;
  setInterval(() => {
    const now = gameRunning();
    if (now !== wasRunning) {
      wasRunning = now;
      layout();
      if (now) {
        keepAwake();
      } else {
        releaseAll();
        if (wakeLock) wakeLock.release();
      }
    }
    // Only the loading page asks for a gamepad button.
    if (padHint) padHint.hidden = !(window.kestrovan && window.kestrovan.state === 'loading');
  }, 250);
})();
