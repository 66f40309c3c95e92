// sound.js: the game's sound in the browser. Every sound slot plays as a voice of the browser's
// own audio engine (Web Audio), which mixes on its audio thread: nothing the page's main thread
// does (a frame, a touch, a stall) can delay or break the sound once a voice has started.
//   - The game decodes each sound itself and hands the samples over in pieces (begin, piece,
//     end): one AudioBuffer per sound, kept until the game frees it (the next song's load
//     frees the last one's).
//   - play(channel, sound) starts a new AudioBufferSourceNode at once; a channel struck again
//     fades its old voice out over a few milliseconds, as the desktop's mixer cuts a restarted
//     slot (without its click); stop(channel) fades one out, and freeing a sound stops its
//     voices.
//   - Voices at full level through one master gain: the same sum as the desktop's mixer, which
//     adds the voices' 16-bit samples unscaled; the float sum is clipped once, at the output,
//     where the desktop clips after every voice it adds.
//   - One AudioContext ('interactive', the output's own rate), made once the game opened its
//     sound and the browser's audio engine is up: the page asks for the list of audio devices
//     as it loads, which starts that engine without holding the page (the first context made
//     in a browser session otherwise holds the page's main thread while the engine starts: 0.4
//     to 0.7 s at a phone's speed here), and makes the context when the answer came, or at the
//     first gesture if that is sooner. The sounds are kept from the start either way.
//   - Browsers start the context only from a gesture: the first touchend, pointerup, click or
//     keydown resumes it (and still acts in the game), and so does the next one after the
//     browser suspended it (a call, a locked phone); "Tap to start" shows meanwhile. A voice
//     struck while it does not run is dropped rather than heard late.
//   - A browser without Web Audio runs the game silent and says so once.
// The game's side: sdl_audio.cpp, through Module.kestSound (page.js). window.kestrovanSound tells
// the tests what the sound is doing. The hint follows the page's state (state.js).
import { on, pageState } from './state.js';

const FADE_SECONDS = 0.004;
const CHANNELS = 256;
// The voices' sum at the output, unscaled: 1 is the desktop mixer's level.
const MASTER_GAIN = 1;
const SILENT_NOTE_MS = 6000;

// ---- the voices ---------------------------------------------------------------------------
// One voice per channel on a context (the page's, or an offline one for a rendering): a
// buffer source through its own gain (which fades it out at a restart) into the master gain.
function Mixer(context) {
  const master = new GainNode(context, { gain: MASTER_GAIN });
  master.connect(context.destination);
  const voices = new Array(CHANNELS).fill(null);
  let playing = 0;

  function fadeOut(voice, at) {
    voice.gain.gain.setValueAtTime(1, at);
    voice.gain.gain.linearRampToValueAtTime(0, at + FADE_SECONDS);
    voice.source.stop(at + FADE_SECONDS);
  }

  function stop(channel, at) {
    const voice = voices[channel];
    if (!voice) return;
    voices[channel] = null;
    fadeOut(voice, at);
  }

  return {
    // Starts buffer on channel at context time at (0: now), fading out what played there.
    play(channel, buffer, at) {
      stop(channel, at || context.currentTime);
      if (!buffer) return;
      const source = new AudioBufferSourceNode(context, { buffer });
      const gain = new GainNode(context);
      source.connect(gain).connect(master);
      const voice = { source, gain, buffer };
      voices[channel] = voice;
      ++playing;
      source.onended = () => {
        --playing;
        gain.disconnect();
        if (voices[channel] === voice) voices[channel] = null;
      };
      source.start(at || 0);
    },
    stop: (channel) => stop(channel, context.currentTime),
    // Every voice of a buffer that is about to be released.
    stopBuffer(buffer) {
      for (let c = 0; c < CHANNELS; ++c) {
        if (voices[c] && voices[c].buffer === buffer) stop(c, context.currentTime);
      }
    },
    stopAll() {
      for (let c = 0; c < CHANNELS; ++c) stop(c, context.currentTime);
    },
    playing: () => playing,
  };
}

// ---- the decoded sounds ---------------------------------------------------------------------
// By the game's number: { name, channels, rate, frames, buffer (null while silent) }. While
// one arrives its samples go straight into a buffer of the length announced, or, when the
// stream turns out longer, into pieces that end() joins.
const sounds = new Map();
let decodedBytes = 0;

function makeBuffer(channels, frames, rate) {
  if (typeof AudioBuffer === 'function') {
    try {
      return new AudioBuffer({ numberOfChannels: channels, length: frames, sampleRate: rate });
    } catch {
      // An older browser without the constructor: the context makes it.
    }
  }
  return context.createBuffer(channels, frames, rate);
}

function begin(id, channels, rate, frames, name) {
  const sound = { name, channels, rate, frames: 0, buffer: null, pieces: null,
                  written: new Array(channels).fill(0) };
  sounds.set(id, sound);
  if (!keeps()) return;  // silent: nothing to keep
  // A length beyond an hour is a damaged stream's claim: the pieces tell the real one.
  if (frames > 0 && frames <= rate * 3600) {
    try {
      sound.buffer = makeBuffer(channels, frames, rate);
    } catch {
      sound.buffer = null;
    }
  }
  if (!sound.buffer) sound.pieces = Array.from({ length: channels }, () => []);
}

function piece(id, channel, samples) {
  const sound = sounds.get(id);
  if (!sound || !keeps()) return;
  const at = sound.written[channel];
  sound.written[channel] += samples.length;
  if (sound.buffer && at + samples.length <= sound.buffer.length) {
    sound.buffer.copyToChannel(samples, channel, at);
    return;
  }
  if (sound.buffer) {
    // Longer than announced: what is there becomes the first piece of each channel.
    sound.pieces = Array.from({ length: sound.channels },
                              (_, c) => [sound.buffer.getChannelData(c).slice()]);
    sound.buffer = null;
  }
  sound.pieces[channel].push(samples.slice());
}

function end(id, ok) {
  const sound = sounds.get(id);
  if (!sound) return;
  if (!ok) {
    sounds.delete(id);
    return;
  }
  sound.frames = Math.min(...sound.written);
  if (!keeps()) return;
  if (sound.pieces || (sound.buffer && sound.frames < sound.buffer.length)) {
    const parts = sound.pieces ||
      Array.from({ length: sound.channels }, (_, c) => [sound.buffer.getChannelData(c)]);
    sound.buffer = sound.frames > 0 ? makeBuffer(sound.channels, sound.frames, sound.rate) : null;
    for (let c = 0; sound.buffer && c < sound.channels; ++c) {
      let at = 0;
      for (const part of parts[c]) {
        const take = part.subarray(0, Math.max(0, Math.min(part.length, sound.frames - at)));
        sound.buffer.copyToChannel(take, c, at);
        at += take.length;
      }
    }
    sound.pieces = null;
  }
  if (sound.buffer) decodedBytes += sound.frames * sound.channels * 4;
}

function free(id) {
  const sound = sounds.get(id);
  if (!sound) return;
  sounds.delete(id);
  if (sound.buffer) {
    decodedBytes -= sound.frames * sound.channels * 4;
    if (mixer) mixer.stopBuffer(sound.buffer);
  }
}

// ---- the context ----------------------------------------------------------------------------
let context = null;
let mixer = null;
let silentWhy = null;
// The game opened its sound (and has not closed it).
let opened = false;
const Context = window.AudioContext || window.webkitAudioContext;
// Buffers made without a context: the sounds are kept from the start, before it is made.
const freeBuffers = typeof AudioBuffer === 'function';

// Whether the sounds the game hands over are kept: its sound is open and can be heard.
function keeps() {
  return opened && silentWhy === null && (freeBuffers || !!context);
}

// Asking for the audio devices starts the browser's audio engine without holding the page. An
// answer that does not come within ENGINE_WAIT_MS is not waited for longer.
const ENGINE_WAIT_MS = 3000;
const engineUp = new Promise((resolve) => {
  setTimeout(resolve, ENGINE_WAIT_MS);
  try {
    const devices = navigator.mediaDevices && navigator.mediaDevices.enumerateDevices
      ? navigator.mediaDevices.enumerateDevices() : null;
    if (!devices) {
      setTimeout(resolve, 0);
      return;
    }
    devices.then(resolve, resolve);
  } catch {
    setTimeout(resolve, 0);
  }
});

function open() {
  if (opened) return;
  opened = true;
  if (!Context) {
    silent(new Error('this browser has no Web Audio'));
    return;
  }
  if (freeBuffers) engineUp.then(makeContext);
  else makeContext();
  showHint();
}

function makeContext() {
  if (context || !opened || silentWhy !== null) return;
  try {
    context = new Context({ latencyHint: 'interactive' });
    mixer = Mixer(context);
  } catch (error) {
    context = null;
    mixer = null;
    silent(error);
    return;
  }
  // Sound as a media player's: heard with a phone's ringer switched off, where offered.
  try {
    if (navigator.audioSession) navigator.audioSession.type = 'playback';
  } catch {
    // Not offered.
  }
  context.addEventListener('statechange', showHint);
  resume();
  showHint();
}

function close() {
  opened = false;
  if (!context) return;
  mixer.stopAll();
  const closing = context;
  context = null;
  mixer = null;
  closing.close().catch(() => {});
  showHint();
}

// The game runs without sound: said once, in the console and for a few seconds on the page.
let silentUntil = 0;
function silent(error) {
  if (silentWhy !== null) return;
  silentWhy = (error && error.message) || String(error);
  console.warn('Kestrovan: the game runs without sound: ' + silentWhy);
  silentUntil = performance.now() + SILENT_NOTE_MS;
  hintText('No sound in this browser: the game plays silent', true);
  setTimeout(showHint, SILENT_NOTE_MS);
}

function resume() {
  // A gesture before the engine answered makes the context now, so that it may start.
  makeContext();
  if (!context || context.state === 'running' || context.state === 'closed') return;
  // A resume the browser never answers leaves the hint up; nothing waits for it.
  context.resume().then(showHint, showHint);
}

function play(channel, id) {
  if (!mixer || channel < 0 || channel >= CHANNELS) return;
  const sound = sounds.get(id);
  // Struck while the context waits for a gesture: the voice would start late, with every other
  // one struck meanwhile, once it runs.
  const buffer = sound && context.state === 'running' ? sound.buffer : null;
  mixer.play(channel, buffer, 0);
}

function stop(channel) {
  if (mixer && channel >= 0 && channel < CHANNELS) mixer.stop(channel);
}

// ---- starting the sound -------------------------------------------------------------------
for (const type of ['touchend', 'pointerup', 'click', 'keydown'])
  window.addEventListener(type, resume, { capture: true, passive: true });
// Suspended by the browser while the page was away (another tab, a call, a locked phone): back
// as soon as the page is shown where the browser allows it, else at the next gesture.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') resume();
});

const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
const hint = document.createElement('div');
hint.id = 'sound-hint';
hint.setAttribute('role', 'status');
hint.hidden = true;
const hintStyle = document.createElement('style');
hintStyle.textContent = `
#sound-hint { position: fixed; left: 50%; top: 30%; transform: translateX(-50%);
  pointer-events: none; padding: 10px 18px; border-radius: 8px; background: rgba(0,0,0,0.85);
  color: #fff; font-size: 18px; z-index: 5; }
#sound-hint[hidden] { display: none; }`;
document.head.appendChild(hintStyle);
document.body.appendChild(hint);

function gameRunning() {
  return pageState() === 'running';
}

// Written only when it changes: a new text is a new layout of the page for the browser.
function hintText(text, shown) {
  if (hint.textContent !== text) hint.textContent = text;
  if (hint.hidden !== !shown) hint.hidden = !shown;
}

function showHint() {
  if (performance.now() < silentUntil) return;
  // Also while the context is not made yet: the sound waits for a gesture either way.
  const waiting = opened && silentWhy === null && gameRunning() &&
    (!context || context.state !== 'running');
  const tap = coarse && coarse.matches ? 'Tap to start' : 'Click or press a key to start';
  hintText(waiting ? tap : hint.textContent, waiting);
}
on('state', showHint);

// The game's calls never throw back into the game: a sound that fails is only not heard.
function guarded(call) {
  return (...args) => {
    try {
      call(...args);
    } catch (error) {
      console.warn('Kestrovan: sound: ' + call.name + ' failed', error);
    }
  };
}

export const forGame = {
  // The game's calls (sdl_audio.cpp).
  open: guarded(open), close: guarded(close), begin: guarded(begin), piece: guarded(piece),
  end: guarded(end), free: guarded(free), play: guarded(play), stop: guarded(stop),
  // The page's audio context (null before the game opened its sound and the browser's audio
  // engine answered or a gesture came, or without Web Audio).
  get context() { return context; },
  // Why the game runs silent, or null.
  silentWhy: () => silentWhy,
  // Voices sounding now, and the decoded sounds kept ({ name, channels, rate, frames }).
  voices: () => (mixer ? mixer.playing() : 0),
  sounds: () => [...sounds.values()].map(({ name, channels, rate, frames, buffer }) =>
    ({ name, channels, rate, frames, kept: !!buffer })),
  // Bytes of the decoded sounds kept (32-bit float samples).
  decodedBytes: () => decodedBytes,
  // A play rendered offline through the same voices: plays is [{ at (seconds), channel, name
  // (of a decoded sound) }] in time order; resolves to the rendered AudioBuffer.
  render(plays, seconds, rate) {
    const offline = new OfflineAudioContext({ numberOfChannels: 2, sampleRate: rate,
                                              length: Math.ceil(seconds * rate) });
    const voices = Mixer(offline);
    const byName = new Map([...sounds.values()].map((s) => [s.name, s.buffer]));
    for (const p of plays) voices.play(p.channel, byName.get(p.name) || null, p.at);
    return offline.startRendering();
  },
};
window.kestrovanSound = forGame;
