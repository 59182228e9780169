// Counts the ERROR lines of a timestamped log per minute ("YYYY-MM-DD HH:MM").
(() => {
  // CR LF becomes LF, and so does a lone CR where the document counts it as a break (a mapped
  // original does): then the text holds fewer LFs than the `breaks` of its lines.
  const crToLf = (text, breaks) => {
    text = text.replace(/\r\n/g, '\n');
    if (text.indexOf('\r') < 0) return text;
    let lf = 0;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lf++;
    return lf < breaks ? text.replace(/\r/g, '\n') : text;
  };
  // Calls visit(text, first, last) with the text of lines [first, last), their breaks as LF, in
  // blocks of `bytes` to four times that: one host call per block instead of one per line. The
  // blocks are read through the selection, which is put back afterwards; under a rectangular
  // selection (which could not be put back) each line is a block of its own. visit may answer
  // false to stop.
  const eachBlock = (visit, bytes = 1048576) => {
    const count = document.getLineCount();
    const kept = selection.getRange();
    if (kept.isRect) {
      for (let i = 0; i < count; i++) if (visit(document.getLine(i), i, i + 1) === false) return;
      return;
    }
    try {
      for (let first = 0, step = 1024; first < count;) {
        const last = Math.min(count, first + step);
        if (last < count) selection.setRange(first, 0, last, 0);
        else selection.setRange(first, 0, count - 1, Number.MAX_SAFE_INTEGER);
        let text = selection.getSelectedText();
        if (text.indexOf('\r') >= 0) text = crToLf(text, last - first - (last < count ? 0 : 1));
        if (visit(text, first, last) === false) return;
        first = last;
        if (text.length > 4 * bytes) step = Math.max(16, step >> 1);
        else if (text.length < bytes && step < 1048576) step *= 2;
      }
    } finally {
      selection.setRange(kept.startLine, kept.startCol, kept.endLine, kept.endCol);
    }
  };

  // A minute's key is a number made of its stamp's digits and separator, which the map takes for
  // far less than a text; the map gives each minute its number in the order first seen, and the
  // names and counts are kept for the minutes listed only.
  const listed = 500;
  const perMinute = new Map(), names = [], counts = [];
  const tally = (key, name, n) => {
    let at = perMinute.get(key);
    if (at === undefined) {
      at = perMinute.size;
      perMinute.set(key, at);
      if (at < listed) names.push(name), counts.push(0);
    }
    if (at < listed) counts[at] += n;
  };
  // The key of the minute a line starts with ("YYYY-MM-DD HH:MM", or with "T" between), -1 for
  // a line that starts with none.
  const minuteKeyAt = (text, start) => {
    let key = 0;
    for (let i = 0; i < 16; i++) {
      const c = text.charCodeAt(start + i);  // NaN past the end
      if (i === 4 || i === 7) {
        if (c !== 45) return -1;  // "-"
      } else if (i === 10) {
        if (c !== 32 && c !== 84) return -1;  // " " or "T"
      } else if (i === 13) {
        if (c !== 58) return -1;  // ":"
      } else if (c >= 48 && c <= 57) {
        key = key * 10 + c - 48;
      } else {
        return -1;
      }
    }
    return key * 2 + (text.charCodeAt(start + 10) === 84 ? 1 : 0);
  };
  let errors = 0;
  // The minute of the last lines counted and how many of them are not yet tallied: a line that
  // starts with that same stamp is counted without reading its stamp or the map.
  let minute = '', key = 0, pending = 0;
  const flush = () => {
    if (pending) tally(key, minute, pending);
    pending = 0;
  };
  // Where "ERROR" stood in the last line counted. A log mostly keeps its level at one column, so
  // a line is first looked for that far back from its "ERROR": it starts there when a break
  // comes just before, the minute being counted begins there and no break lies between that
  // minute and "ERROR". That spares most lines the engine call that searches back for the break.
  let column = 0;
  const startsLineAt = (text, start, at) => {
    if (start > 0 && text.charCodeAt(start - 1) !== 10) return false;
    if (!text.startsWith(minute, start)) return false;
    for (let i = start + 16; i < at; i++) if (text.charCodeAt(i) === 10) return false;
    return true;
  };
  eachBlock((text) => {
    let counted = -1;  // where the last line counted starts: a line counts once
    for (let at = text.indexOf('ERROR'); at >= 0; at = text.indexOf('ERROR', at + 5)) {
      let start = at - column;
      if (pending && start > counted && startsLineAt(text, start, at)) {
        counted = start;
        errors++;
        pending++;
        continue;
      }
      start = text.lastIndexOf('\n', at) + 1;
      if (start === counted) continue;
      counted = start;
      column = at - start;
      errors++;
      if (pending && text.startsWith(minute, start)) {
        pending++;
      } else {
        flush();
        key = minuteKeyAt(text, start);
        if (key >= 0) {
          minute = text.substring(start, start + 16);
          pending = 1;
        } else {
          tally(-1, '(no time)', 1);
        }
      }
    }
  }, 262144);  // blocks of 256 KiB to 1 MiB stay in the processor's caches
  flush();
  const out = [`${errors} ERROR lines in ${perMinute.size} minutes`];
  for (let at = 0; at < names.length; at++) out.push(`${names[at]}  ${counts[at]}`);
  if (perMinute.size > listed) out.push('...');
  app.setStatus(`ERROR lines: ${errors}`);
  return out.join('\n');
})()
