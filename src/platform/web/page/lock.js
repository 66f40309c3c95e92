// lock.js: one game per browser profile. With the browser's page locks the lock goes with the
// page. Without them (plain HTTP from another host than this machine, older browsers) the page
// keeps its own: a heartbeat in localStorage, renewed every second and taken over only once it is
// stale, and checked before every copy to IndexedDB, so a tab that lost it (frozen in the
// background while another took over) stops instead of writing.
const LOCK_NAME = 'kestrovan-game';
const HEARTBEAT_KEY = 'kestrovan-game-tab';
const HEARTBEAT_MS = 1000;
const HEARTBEAT_STALE_MS = 10000;
// How long a tab waits after writing its heartbeat before it reads it back: two tabs opened at
// once both write, and only the one whose write stayed goes on.
const HEARTBEAT_SETTLE_MS = 300;
const tabId = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);

// kind: which lock keeps the game to one tab, 'locks' (the browser's) or 'heartbeat' (our own);
// held(): whether this tab holds it; beat(): renews the heartbeat; release(): lets it go.
export const lock = {
  kind: null,
  held: () => false,
  beat: () => {},
  release: () => {},
};

// Takes the lock for this tab. Calls granted() once it is this tab's, alreadyOpen() when another
// tab holds it, refused(error) when the browser refused it, and, with the heartbeat, takenOver()
// when another tab took it over later.
export function takeLock(calls) {
  if (navigator.locks && navigator.locks.request) withPageLocks(calls);
  else withHeartbeat(calls);
}

function withPageLocks({ granted, alreadyOpen, refused }) {
  lock.kind = 'locks';
  let held = false;
  const answered = (handle) => {
    if (!handle) {
      alreadyOpen();
      return undefined;
    }
    held = true;
    lock.held = () => held;
    granted();
    // Held until the game ends or the page goes away.
    return new Promise((resolve) => {
      lock.release = () => {
        held = false;
        resolve();
      };
    });
  };
  try {
    Promise.resolve(navigator.locks.request(LOCK_NAME, { ifAvailable: true }, answered))
      .catch(refused);
  } catch (e) {
    refused(e);
  }
}

function readBeat() {
  try {
    return JSON.parse(localStorage.getItem(HEARTBEAT_KEY));
  } catch {
    return null;
  }
}

function beatIsLive(beat) {
  return !!beat && typeof beat.time === 'number' &&
    Math.abs(Date.now() - beat.time) < HEARTBEAT_STALE_MS;
}

function withHeartbeat({ granted, alreadyOpen, refused, takenOver }) {
  lock.kind = 'heartbeat';
  let mine = false;
  let timer = null;
  const write = () => localStorage.setItem(HEARTBEAT_KEY,
                                           JSON.stringify({ id: tabId, time: Date.now() }));
  const stillMine = () => {
    if (!mine) return false;
    const beat = readBeat();
    if (beat && beat.id === tabId) return true;
    mine = false;
    clearInterval(timer);
    takenOver();
    return false;
  };
  lock.held = stillMine;
  lock.beat = () => {
    if (stillMine()) write();
  };
  lock.release = () => {
    clearInterval(timer);
    if (stillMine()) localStorage.removeItem(HEARTBEAT_KEY);
    mine = false;
  };
  try {
    const beat = readBeat();
    if (beat && beat.id !== tabId && beatIsLive(beat)) {
      alreadyOpen();
      return;
    }
    write();
  } catch (e) {
    refused(e);
    return;
  }
  setTimeout(() => {
    const beat = readBeat();
    if (!beat || beat.id !== tabId) {
      alreadyOpen();
      return;
    }
    mine = true;
    timer = setInterval(lock.beat, HEARTBEAT_MS);
    // Another tab that takes the lock over is seen at once.
    window.addEventListener('storage', (event) => {
      if (event.key === HEARTBEAT_KEY) stillMine();
    });
    granted();
  }, HEARTBEAT_SETTLE_MS);
}
