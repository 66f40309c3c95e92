// sound-probe.mjs: what the page's sound does, seen from inside the page, for the sound tests and
// benchmarks. soundProbe() runs before the page's own scripts (evaluateOnNewDocument) and
//   - puts a tap (an AudioWorklet that passes the sound through unchanged) between the page's
//     sound and the output of every live AudioContext;
//   - notes every press (a key going down, a finger landing on a lane's zone) with its event time
//     and the frames run so far;
//   - notes every voice started, and connects the voices that the first frame after a press
//     starts to the tap's second input, where the tap finds the first sample of that press's
//     sound in the quantum it reaches the output; getOutputTimestamp() turns that into page time;
//   - notes whether a ScriptProcessorNode was ever made.
// pressFigures() reads the presses back: press to the voice's start (the sound leaving the game)
// and press to the first sample heard at the output.

export function soundProbe() {
  const probe = {
    presses: [],
    voices: 0,
    scriptProcessors: 0,
    tap: 'none',
    contexts: [],
  };
  window.kestProbe = probe;
  const TAP = `registerProcessor('kest-tap', class extends AudioWorkletProcessor {
    constructor() { super(); this.quiet = true; }
    process(inputs, outputs) {
      const mix = inputs[0], marked = inputs[1], out = outputs[0];
      for (let c = 0; c < out.length; ++c) {
        const from = mix[c] || mix[0];
        if (from) out[c].set(from); else out[c].fill(0);
      }
      const m = marked && marked[0];
      let first = -1;
      if (m) for (let i = 0; i < m.length; ++i) if (Math.abs(m[i]) > 1e-4) { first = i; break; }
      if (first >= 0 && this.quiet) this.port.postMessage(currentTime + first / sampleRate);
      this.quiet = first < 0;
      return true;
    }
  });`;
  const connect = AudioNode.prototype.connect;
  const disconnect = AudioNode.prototype.disconnect;
  const taps = new Map();

  function heard(context, contextTime) {
    const press = probe.presses.find((p) => p.marked && p.heard === null);
    if (!press) return;
    const stamp = context.getOutputTimestamp();
    press.heard = stamp.performanceTime + (contextTime - stamp.contextTime) * 1000;
    const tap = taps.get(context).tap;
    for (const voice of press.marked) disconnect.call(voice, tap);
    press.marked = true;
  }

  function tapOf(context) {
    let t = taps.get(context);
    if (t) return t;
    const pre = new GainNode(context);
    connect.call(pre, context.destination);
    t = { pre, tap: null };
    taps.set(context, t);
    probe.contexts.push(context);
    const url = URL.createObjectURL(new Blob([TAP], { type: 'text/javascript' }));
    context.audioWorklet.addModule(url).then(() => {
      const tap = new AudioWorkletNode(context, 'kest-tap', {
        numberOfInputs: 2, numberOfOutputs: 1, outputChannelCount: [2],
      });
      tap.port.onmessage = (event) => heard(context, event.data);
      disconnect.call(pre);
      connect.call(pre, tap, 0, 0);
      connect.call(tap, context.destination);
      t.tap = tap;
      probe.tap = 'ready';
    }, (error) => { probe.tap = 'failed: ' + error; });
    return t;
  }

  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && this.context instanceof AudioContext &&
        this !== taps.get(this.context)?.pre) {
      return connect.call(this, tapOf(this.context).pre, ...rest);
    }
    return connect.call(this, target, ...rest);
  };

  const frameCount = () => (window.kestrovan ? window.kestrovan.frameCount() : -1);
  function pressed(event) {
    probe.presses.push({ at: event.timeStamp, frame: frameCount(), started: null, heard: null,
                         marked: null });
  }
  window.addEventListener('keydown', (event) => {
    if (!event.repeat) pressed(event);
  }, true);
  window.addEventListener('touchstart', (event) => {
    const lane = [...event.changedTouches].some((t) => t.target && t.target.parentElement &&
                                                 t.target.parentElement.id === 'touch-zones');
    if (lane) pressed(event);
  }, true);

  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    const result = start.apply(this, args);
    if (!(this.context instanceof AudioContext)) return result;
    ++probe.voices;
    const press = probe.presses.at(-1);
    const t = taps.get(this.context);
    // The voices of the first frame after the press (it runs before the frame count moves on).
    if (press && press.heard === null && press.marked !== true && frameCount() === press.frame &&
        t && t.tap) {
      if (press.started === null) press.started = performance.now();
      press.marked = press.marked || [];
      press.marked.push(this);
      connect.call(this, t.tap, 0, 1);
    }
    return result;
  };

  const scriptProcessor = AudioContext.prototype.createScriptProcessor;
  if (scriptProcessor) {
    AudioContext.prototype.createScriptProcessor = function (...args) {
      ++probe.scriptProcessors;
      return scriptProcessor.apply(this, args);
    };
  }
}

// The presses since index from: { count, heard, game: { median, p95 }, heardMs: { median, p95 } }
// where game is press to the voice's start and heardMs press to the first sample at the output.
export async function pressFigures(page, from = 0) {
  const presses = await page.evaluate((f) => window.kestProbe.presses.slice(f)
    .map((p) => ({ at: p.at, started: p.started, heard: p.heard })), from);
  const game = presses.filter((p) => p.started !== null).map((p) => p.started - p.at);
  const heard = presses.filter((p) => p.heard !== null).map((p) => p.heard - p.at);
  return { count: presses.length, heard: heard.length, game: spread(game),
           heardMs: spread(heard) };
}

export function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (share) => sorted.length === 0 ? NaN
    : sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
  return { median: at(0.5), p95: at(0.95), max: sorted.at(-1) ?? NaN };
}

// The output's underruns so far (Web Audio's playback statistics, updated about once a second),
// or null where the engine does not count them.
export async function underruns(page) {
  return page.evaluate(() => {
    const context = window.kestrovanSound && window.kestrovanSound.context;
    const stats = context && context.playbackStats;
    if (!stats || typeof stats.underrunEvents !== 'number') return null;
    return { events: stats.underrunEvents, seconds: stats.underrunDuration,
             total: stats.totalDuration };
  });
}
