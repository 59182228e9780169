// Marks the gaps in a timestamped log: every line whose "YYYY-MM-DD HH:MM:SS" stamp is at least
// 60 s after the previous stamped line is listed with the gap.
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
  // Calls visit(line, index) for every line, the lines cut from blocks.
  const eachLine = (visit) => eachBlock((text, first, last) => {
    let start = 0;
    for (let i = first; i < last; i++) {
      let end = text.indexOf('\n', start);
      if (end < 0) end = text.length;
      visit(text.slice(start, end), i);
      start = end + 1;
    }
  });

  const gapSeconds = 60;
  const stamp = /^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}/;
  // The stamp's fields read from its fixed places; the day's start is worked out once a day.
  const num = (s, at, n) => { let v = 0; for (let k = at; k < at + n; k++) v = v * 10 + s.charCodeAt(k) - 48; return v; };
  let day = '', dayStart = 0;
  let previous = null, gaps = [], stamped = 0;
  eachLine((line, i) => {
    if (!stamp.test(line)) return;
    stamped++;
    if (day === '' || !line.startsWith(day)) {
      day = line.slice(0, 10);
      dayStart = Date.UTC(num(line, 0, 4), num(line, 5, 2) - 1, num(line, 8, 2)) / 1000;
    }
    const t = dayStart + num(line, 11, 2) * 3600 + num(line, 14, 2) * 60 + num(line, 17, 2);
    if (previous !== null && t - previous >= gapSeconds && gaps.length < 500)
      gaps.push(`line ${i + 1}: +${t - previous} s`);
    previous = t;
  });
  app.setStatus(`Time gaps of ${gapSeconds} s or more: ${gaps.length}`);
  return [`${stamped} stamped lines, ${gaps.length} gaps`].concat(gaps).join('\n');
})()
