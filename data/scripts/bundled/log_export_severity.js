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

  // A level as a whole word (letters, digits and "_" end a word, as \b has it; the levels are
  // plain words). Once a line matched, the search goes on from the next line, so a line counts
  // once; the first 1000 lines are listed with their numbers. Past them the host counts the rest
  // in one pass of its own, the same lines by the same rule.
  const listed = 1000;
  const tag = new RegExp(`\\b(?:${levels.join('|')})\\b`, 'g');
  const hits = [];
  let total = 0, stopped = false;
  eachBlock((text, first) => {
    let line = first, counted = 0;  // line `line` starts at `counted`
    tag.lastIndex = 0;
    while (tag.test(text)) {
      total++;
      const end = text.indexOf('\n', tag.lastIndex);
      const start = text.lastIndexOf('\n', tag.lastIndex - 1) + 1;  // from the match's last letter
      for (let nl = text.indexOf('\n', counted); nl >= 0 && nl < start; nl = text.indexOf('\n', counted)) {
        line++;
        counted = nl + 1;
      }
      hits.push(`${line + 1}: ${text.slice(start, end < 0 ? text.length : end)}`);
      if (hits.length === listed) {
        stopped = true;
        return false;
      }
      if (end < 0) break;
      tag.lastIndex = end + 1;
    }
  }, 262144);  // blocks of 256 KiB to 1 MiB stay in the processor's caches
  if (stopped) total = log.getSeverityCount({ wholeWords: levels });
  const counts = levels.map((l) => `${l}=${log.getSeverityCount(l)}`).join(' ');
  app.setStatus(`Severity export: ${total} lines`);
  return [`${total} lines (${counts})`].concat(hits).join('\n');
})()
