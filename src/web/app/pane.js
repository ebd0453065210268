// The communications pane: every telemetry line kept, the last PANE_LINES shown, in batches.
export const PANE_LINES = 1000;
const CHUNK_LINES = 50;
// Lines reach the pane in one batch per frame of the page, and at most ten batches a second:
// at x60 a frame of its own for every line would cost the browser a quarter of a core.
const PANE_EVERY_MS = 100;

export function createPane(pane, schedule) {
  const lines = [];
  let waiting = [];
  const chunks = [];
  let count = 0;
  // Whether the pane is at its end (the user has not scrolled back), and is to be kept there.
  let follows = true;
  let scrollDue = false;
  let due = false;
  let timer = 0;
  let shownAt = -PANE_EVERY_MS;
  let touchedAt = -Infinity;
  let held = false;

  // The pane's lines sit in blocks of up to CHUNK_LINES, each one text: a new batch extends the
  // last block, so the browser lays out only that block rather than the whole pane, and the
  // oldest block goes once the pane holds more than PANE_LINES.
  function flush() {
    due = false;
    shownAt = performance.now();
    if (!waiting.length) return;
    const touched = new Set();
    for (const text of waiting.slice(-PANE_LINES)) {
      let chunk = chunks.at(-1);
      if (!chunk || chunk.lines.length >= CHUNK_LINES) {
        chunk = { lines: [], node: document.createElement('div') };
        chunks.push(chunk);
        pane.append(chunk.node);
      }
      chunk.lines.push(text);
      touched.add(chunk);
      ++count;
    }
    waiting = [];
    for (const chunk of touched) chunk.node.textContent = chunk.lines.join('\n') + '\n';
    while (count > PANE_LINES) {
      count -= chunks[0].lines.length;
      chunks.shift().node.remove();
    }
    // The next frame takes the pane to its new end.
    scrollDue = follows;
    if (scrollDue) schedule();
  }

  function add(text) {
    lines.push(text);
    waiting.push(text);
    if (timer || due) return;
    const wait = shownAt + PANE_EVERY_MS - performance.now();
    if (wait <= 0) {
      due = true;
      schedule();
      return;
    }
    timer = setTimeout(() => {
      timer = 0;
      due = true;
      schedule();
    }, wait);
  }

  // Done first in a frame, while the layout is still the last frame's, so that following the
  // lines costs the browser no layout of its own.
  function follow() {
    if (!scrollDue) return;
    scrollDue = false;
    pane.scrollTop = pane.scrollHeight;
  }

  function clear() {
    lines.length = 0;
    waiting = [];
    chunks.length = 0;
    count = 0;
    follows = true;
    scrollDue = false;
    pane.textContent = '';
  }

  // The user scrolling back stops the pane following the lines; back at the end, it follows.
  // Only a scroll of the user's own counts: the oldest lines going move the pane too.
  for (const type of ['wheel', 'touchmove', 'keydown', 'pointerdown']) {
    pane.addEventListener(type, () => { touchedAt = performance.now(); }, { passive: true });
  }
  pane.addEventListener('pointerdown', () => { held = true; });
  document.addEventListener('pointerup', () => { held = false; });
  pane.addEventListener('scroll', () => {
    if (pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 4) follows = true;
    else if (held || performance.now() - touchedAt < 1000) follows = false;
  }, { passive: true });

  return { lines, add, clear, follow, flushDue: () => due, flush };
}
