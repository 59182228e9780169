// Lists the lines of the chosen severities (edit "levels") with their line numbers, and the
// count of each severity in the whole log.
(() => {
  const levels = ['ERROR', 'FATAL'];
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

  // Where the next of the levels stands as a whole word (letters, digits and "_" end a word) at
  // or after `from`, -1 when none does. Each level's next place is kept, so a rare level is not
  // searched for again and again.
  const isWordChar = (c) => (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95;
  const tagFinder = (text) => {
    const next = levels.map(() => -2);  // -2: not searched yet
    return (from) => {
      let best = -1;
      for (let k = 0; k < levels.length; k++) {
        const level = levels[k];
        let at = next[k];
        if (at !== -1 && at < from) {
          for (at = text.indexOf(level, from); at >= 0; at = text.indexOf(level, at + 1))
            if (!isWordChar(text.charCodeAt(at - 1)) && !isWordChar(text.charCodeAt(at + level.length))) break;
          next[k] = at;
        }
        if (at >= 0 && (best < 0 || at < best)) best = at;
      }
      return best;
    };
  };
  const hits = [];
  let total = 0;
  eachBlock((text, first) => {
    const nextTag = tagFinder(text);
    let line = first, counted = 0;  // line `line` starts at `counted`
    for (let at = nextTag(0); at >= 0;) {
      total++;
      const start = text.lastIndexOf('\n', at) + 1;
      let end = text.indexOf('\n', at);
      if (end < 0) end = text.length;
      if (hits.length < 1000) {
        for (let nl = text.indexOf('\n', counted); nl >= 0 && nl < start; nl = text.indexOf('\n', counted)) {
          line++;
          counted = nl + 1;
        }
        hits.push(`${line + 1}: ${text.slice(start, end)}`);
      }
      at = nextTag(end);
    }
  }, 262144);  // blocks of 256 KiB to 1 MiB stay in the processor's caches
  const counts = levels.map((l) => `${l}=${log.getSeverityCount(l)}`).join(' ');
  app.setStatus(`Severity export: ${total} lines`);
  return [`${total} lines (${counts})`].concat(hits).join('\n');
})()
