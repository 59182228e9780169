// Finds the first line at or after a time (edit "after") that matches a pattern (edit "pattern")
// and selects it. The log is taken to be in time order: the first line stamped at or after the
// time is found by a search over the stamps (a few lines read, wherever it lies), and from there
// the lines are checked forward, block by block, until one matches.
(() => {
  const after = '2026-08-15 01:01:00';
  const pattern = /ERROR|FATAL/g;
  const count = document.getLineCount();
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
  // The time of line i, or of the first stamped line after it within a few lines (null: none).
  const stampAtOrAfter = (i) => {
    for (let k = i; k < count && k < i + 64; k++) {
      const t = timeOf(document.getLine(k));
      if (t !== null) return t;
    }
    return null;
  };
  // Seconds of a stamp (comparable, not a calendar date).
  const seconds = (t) =>
    ((((+t.slice(0, 4) * 12 + +t.slice(5, 7)) * 31 + +t.slice(8, 10)) * 24 + +t.slice(11, 13)) * 60 + +t.slice(14, 16)) *
      60 + +t.slice(17, 19);
  const goal = seconds(after);
  let probed = null;  // the seconds of the stamp the last `early` found, null when none
  const early = (i) => {
    const t = stampAtOrAfter(i);
    probed = t === null ? null : seconds(t);
    return t !== null && t < after;
  };
  // lo is a line known to be early, hi the first not known to be. The guesses go where the time
  // would stand if the log ran at an even pace between the two (a few guesses for most logs),
  // every other one halving the range instead, so an uneven log costs at most twice the halving.
  let lo = -1, hi = 0, loTime = null, hiTime = null;
  if (count > 0 && early(0)) {
    lo = 0, loTime = probed, hi = count;
    if (!early(count - 1)) hi = count - 1, hiTime = probed;
    else lo = count - 1;
  }
  for (let turn = 0; hi - lo > 1; turn++) {
    let mid = lo + ((hi - lo) >> 1);
    if (turn % 2 === 0 && hiTime !== null && hiTime > loTime)
      mid = Math.min(hi - 1, Math.max(lo + 1, lo + Math.round(((goal - loTime) / (hiTime - loTime)) * (hi - lo))));
    if (early(mid)) lo = mid, loTime = probed;
    else hi = mid, hiTime = probed !== null ? probed : hiTime;
  }

  // Forward from the first line not known to be early, in blocks that grow (read through the
  // selection, which is put back; under a rectangular selection, which could not be, line by
  // line): the first match of the pattern whose line is stamped at or after the time.
  const kept = selection.getRange();
  const found = (() => {
    try {
      for (let first = Math.max(0, lo), step = 64; first < count;) {
        const last = kept.isRect ? first + 1 : Math.min(count, first + step);
        let text;
        if (kept.isRect) text = document.getLine(first);
        else if (last < count) selection.setRange(first, 0, last, 0), text = selection.getSelectedText();
        else selection.setRange(first, 0, count - 1, Number.MAX_SAFE_INTEGER), text = selection.getSelectedText();
        let line = first, lineStart = 0;
        pattern.lastIndex = 0;
        for (let m; (m = pattern.exec(text)) !== null;) {
          for (let nl = text.indexOf('\n', lineStart); nl >= 0 && nl < m.index; nl = text.indexOf('\n', lineStart)) {
            line++;
            lineStart = nl + 1;
          }
          const end = text.indexOf('\n', m.index);
          const t = timeOf(text.slice(lineStart, end < 0 ? text.length : end).replace(/\r$/, ''));
          if (t !== null && t >= after) return line;
          if (end < 0) break;
          pattern.lastIndex = end + 1;
        }
        first = last;
        if (step < 1048576) step *= 2;
      }
      return -1;
    } finally {
      if (!kept.isRect) selection.setRange(kept.startLine, kept.startCol, kept.endLine, kept.endCol);
    }
  })();
  if (found < 0) {
    app.setStatus(`No match after ${after}`);
    return `no line matching ${pattern.source} at or after ${after}`;
  }
  const line = document.getLine(found);
  selection.setRange(found, 0, found, line.length);
  app.setStatus(`First match after ${after}: line ${found + 1}`);
  return `line ${found + 1}: ${line}`;
})()
