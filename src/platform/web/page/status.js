// status.js: the page's lines around the game: the status under it (loading, errors, the end),
// the notice above it about the browser's storage, and errors in words.
const status = document.getElementById('status');
const message = document.getElementById('message');
const notice = document.getElementById('notice');
export const progress = document.getElementById('progress');

// Text, or a list of nodes, as the status; isError shows it as an error.
export function show(text, isError) {
  status.style.display = '';
  progress.style.display = 'none';
  message.textContent = '';
  status.classList.toggle('error', !!isError);
  if (typeof text === 'string') message.textContent = text;
  else message.append(...text);
}

export function hideStatus() {
  status.style.display = 'none';
}

// A line above the game about the browser's storage; null hides it.
export function showNotice(text) {
  notice.hidden = text === null;
  notice.textContent = text || '';
}

export function describe(error) {
  if (!error) return 'no reason given';
  if (error.name && error.message) return error.name + ': ' + error.message;
  return String(error.message || error.name || error);
}
