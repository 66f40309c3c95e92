// memory.js: text to and from the game's memory, as its C strings (UTF-8, ending in a zero).

// The text of the C string at address at.
export function textAt(at) {
  let stop = at;
  while (HEAPU8[stop] !== 0) ++stop;
  return new TextDecoder().decode(HEAPU8.slice(at, stop));
}

// Calls use(address) with text as a C string in the game's memory, freed after.
export function withText(text, use) {
  const encoded = new TextEncoder().encode(text);
  const at = Module._malloc(encoded.length + 1);
  HEAPU8.set(encoded, at);
  HEAPU8[at + encoded.length] = 0;
  try {
    return use(at);
  } finally {
    Module._free(at);
  }
}
