// keys.js: the browser's own keys. SDL listens for keys on the window in the bubbling phase and
// cancels the default action of every key it takes. The page listens on the window in the
// capturing phase, which runs first: a key pressed with Ctrl, Alt or Meta held, and a key the
// browser acts on alone (reload, full screen, developer tools) when no lane is bound to it, stop
// there, so the game never sees them and the browser acts. Every other key goes on to SDL once,
// and those that would scroll the page are cancelled. Which keys the lanes use, and which keys
// the browser acts on by the game's scan codes, come from the game (setKeys).
import { pageState } from './state.js';

// Keys the browser would use to scroll or move the focus; while the game runs they are its own.
const GAME_KEYS = new Set([' ', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Escape',
                           'PageUp', 'PageDown', 'Home', 'End', 'Tab', 'Backspace', 'Enter']);
// The modifier keys themselves always go to the game: a lane may be bound to one of them.
const MODIFIER_CODES = new Set(['ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
                                'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'ShiftLeft',
                                'ShiftRight']);
const MODIFIER_KEYS = new Set(['Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Shift']);

// The browser's keys by their code, each with its scan code in the game; the scan codes bound
// to the lanes. Until the game tells, F5, F11 and F12 stay the browser's.
let browserKeys = { F5: -1, F11: -1, F12: -1 };
let laneCodes = new Set();

export function setKeys(browser, lanes) {
  browserKeys = browser;
  laneCodes = new Set(lanes);
}

let lastDownToBrowser = false;

function forBrowser(event) {
  if (MODIFIER_CODES.has(event.code) || MODIFIER_KEYS.has(event.key)) return false;
  if (event.ctrlKey || event.altKey || event.metaKey) return true;
  const code = browserKeys[event.code];
  return code !== undefined && !laneCodes.has(code);
}

function onKey(event) {
  const state = pageState();
  // The handlers of a game that stopped or was taken over must not run again.
  if (state === 'stopped' || state === 'taken-over') {
    event.stopPropagation();
    return;
  }
  // Releases always reach the game: one it never saw pressed changes nothing there.
  if (event.type === 'keyup') return;
  // Keys in the songs' dialog work its buttons and never reach the game
  // (their releases do: one the game never saw pressed changes nothing there).
  if (event.target instanceof Element && event.target.closest('#songs')) {
    event.stopPropagation();
    return;
  }
  if (event.type === 'keypress') {
    if (lastDownToBrowser) event.stopPropagation();
    return;
  }
  lastDownToBrowser = forBrowser(event);
  if (lastDownToBrowser) {
    event.stopPropagation();
    return;
  }
  if (state === 'running' && GAME_KEYS.has(event.key)) event.preventDefault();
}

export function listenToKeys() {
  for (const type of ['keydown', 'keypress', 'keyup']) window.addEventListener(type, onKey, true);
}
