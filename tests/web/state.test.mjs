// state.test.mjs: the page's state machine (src/platform/web/page/state.js) on its own, under
// node: which changes it makes, which it refuses, and that its events reach every listener.
import assert from 'node:assert/strict';
import test from 'node:test';

// A fresh machine for each case: the module keeps one state, so each import gets its own copy.
let copies = 0;
async function machine() {
  return import(`../../src/platform/web/page/state.js?copy=${++copies}`);
}

// Each path from the start, and the state the page should be in after it. A change the machine
// refuses leaves the state as it was: a game that ended or was taken over never runs again,
// whatever a late call of the game or a lock asks.
const paths = [
  { steps: ['running', 'ended'], ends: 'ended' },
  { steps: ['running', 'stopped'], ends: 'stopped' },
  { steps: ['running', 'taken-over', 'running'], ends: 'taken-over' },
  { steps: ['taken-over', 'running'], ends: 'taken-over' },
  { steps: ['already-open', 'running'], ends: 'already-open' },
  { steps: ['load-error', 'load-error', 'running'], ends: 'load-error' },
  { steps: ['stopped'], ends: 'loading' },
  { steps: ['running', 'ended', 'stopped', 'running'], ends: 'ended' },
];

test('the page\'s state changes only along its paths', async () => {
  for (const { steps, ends } of paths) {
    const { enter, on, pageState } = await machine();
    const heard = [];
    on('state', (to, from) => heard.push(`${from}>${to}`));
    for (const step of steps) enter(step);
    assert.equal(pageState(), ends, steps.join(' > '));
    // One event for each change made, none for a refused one.
    const made = heard.map((h) => h.split('>')[1]);
    assert.deepEqual(made, steps.slice(0, made.length), steps.join(' > '));
  }
});

test('a listener that throws keeps the event from no other listener', async () => {
  const { emit, on } = await machine();
  const heard = [];
  const error = console.error;
  console.error = () => {};
  try {
    on('first-frame', () => { throw new Error('a broken listener'); });
    on('first-frame', (ms) => heard.push(ms));
    emit('first-frame', 12);
  } finally {
    console.error = error;
  }
  assert.deepEqual(heard, [12]);
});
