// Finds the first line at or after a time (edit "after") that matches a pattern (edit "pattern")
// and selects it. The log is taken to be in time order. The first line stamped at or after the
// time is found from the start, by stamps read at lines 1, 2, 4, 8, ... and then by halving
// between the last two; from there the lines are checked forward until one matches. The run
// never asks for the line count or the last line: on a big file only the lines up to about twice
// the match are indexed and a few of them read.
(() => {
  const after = '2026-08-15 01:01:00';
  const pattern = /ERROR|FATAL/;
  // The "YYYY-MM-DD HH:MM:SS" (or with "T") a line starts with; null when none.
  // Read by hand: an expression would be compiled again on every run.
  const shape = '0000-00-00 00:00:00';
  const timeOf = (line) => {
    if (line.length < shape.length) return null;
    for (let i = 0; i < shape.length; i++) {
      const c = line.charCodeAt(i), want = shape.charCodeAt(i);
      if (want === 48 ? c < 48 || c > 57 : i === 10 ? c !== 32 && c !== 84 : c !== want) return null;
    }
    return line.charCodeAt(10) === 84 ? `${line.slice(0, 10)} ${line.slice(11, 19)}` : line.slice(0, 19);
  };
  // Line i, or null past the last line (reading there throws).
  const lineAt = (i) => {
    try {
      return document.getLine(i);
    } catch (e) {
      if (e instanceof RangeError) return null;
      throw e;
    }
  };
  // Whether line i is known to be early: it, or the first stamped line within a few after it,
  // is stamped before the time.
  const early = (i) => {
    for (let k = i; k < i + 64; k++) {
      const line = lineAt(k);
      if (line === null) return false;
      const t = timeOf(line);
      if (t !== null) return t < after;
    }
    return false;
  };
  // lo is a line known to be early (-1: none), hi the first not known to be.
  let lo = -1, hi = 0;
  if (early(0)) {
    lo = 0;
    for (let step = 1; ; step *= 2) {
      if (!early(lo + step)) {
        hi = lo + step;
        break;
      }
      lo += step;
    }
  }
  while (hi - lo > 1) {
    const mid = lo + ((hi - lo) >> 1);
    if (early(mid)) lo = mid;
    else hi = mid;
  }

  let found = -1, text = null;
  for (let i = Math.max(0, lo); ; i++) {
    const line = lineAt(i);
    if (line === null) break;
    if (!pattern.test(line)) continue;
    const t = timeOf(line);
    if (t !== null && t >= after) {
      found = i, text = line;
      break;
    }
  }
  if (found < 0) {
    app.setStatus(`No match after ${after}`);
    return `no line matching ${pattern.source} at or after ${after}`;
  }
  selection.setRange(found, 0, found, text.length);
  app.setStatus(`First match after ${after}: line ${found + 1}`);
  return `line ${found + 1}: ${text}`;
})()
