// Finds the first line at or after a time (edit "after") that matches a pattern (edit "pattern")
// and selects it. The lines are read forward from the start and the run stops at the first one
// stamped at or after the time that matches: it never asks for the line count or the last line,
// so on a big file only the lines up to the match are read (and indexed).
(() => {
  const after = '2026-08-15 01:01:00';
  const pattern = /ERROR|FATAL/;
  // The "YYYY-MM-DD HH:MM:SS" (or with "T") a line starts with, with a blank; null when none.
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
  let found = -1, text = null;
  for (let i = 0; ; i++) {
    let line;
    try {
      line = document.getLine(i);
    } catch (e) {
      if (e instanceof RangeError) break;  // past the last line
      throw e;
    }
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
