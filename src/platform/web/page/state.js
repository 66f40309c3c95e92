// state.js: what the page is doing, one state at a time, and the events the page's parts follow
// instead of looking again and again. The states:
//   loading       the page settles which tab runs the game, fetches and starts it
//   running       the game's frames run
//   ended         the game ended (QUIT, or after its error dialog); its files were copied last
//   stopped       the game crashed or aborted: nothing more is copied
//   taken-over    another tab took the game over while this one was in the background
//   already-open  another tab of this browser runs the game
//   load-error    the game could not be loaded or started
// Only the changes in NEXT happen; the last five states end the page's game. The events:
//   'state' (to, from)   every change of state
//   'first-frame' (ms)   the game drew its first frame (the title)
//   'settings' (object)  the game handed the page its bindings and the constants it needs
//   'restart'            a part of the page asks for the game to start again (songs added)
const NEXT = {
  loading: ['running', 'ended', 'load-error', 'already-open', 'taken-over'],
  running: ['ended', 'stopped', 'taken-over'],
};

let current = 'loading';
const listeners = new Map();

export function pageState() {
  return current;
}

// Moves to state next when the current one leads there; false (and nothing happens) otherwise.
export function enter(next) {
  if (!(NEXT[current] || []).includes(next)) return false;
  const from = current;
  current = next;
  emit('state', next, from);
  return true;
}

export function on(event, listener) {
  if (!listeners.has(event)) listeners.set(event, []);
  listeners.get(event).push(listener);
}

// Every listener hears the event; one that throws does not keep it from the others.
export function emit(event, ...args) {
  for (const listener of listeners.get(event) || []) {
    try {
      listener(...args);
    } catch (error) {
      console.error('Kestrovan: the page\'s ' + event + ' listener failed', error);
    }
  }
}
