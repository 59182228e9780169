// Replaces words by a dictionary (edit the map below). On a document that cannot be edited
// (read-only, mapped) it reports what it would change instead.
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
  const map = { 'WARN': 'WARNING', 'ERR_500': 'HTTP_500_INTERNAL_ERROR', 'STATUS_FAIL': 'STATUS_FAILED' };
  const pattern = new RegExp('\\b(' + Object.keys(map).join('|') + ')\\b', 'g');
  let changed = 0, replaced = 0, refused = false;
  // No word spans a line break: the words are found in a block of lines at once and only the
  // lines that hold one are rewritten, each from its text in the block (the line as the document
  // has it, without its break).
  eachBlock((text, first) => {
    const lines = [];  // line number, start and end in the block of each line that holds a word
    let line = first, lineStart = 0, lineEnd = text.indexOf('\n');
    pattern.lastIndex = 0;
    for (let m; (m = pattern.exec(text));) {
      while (lineEnd >= 0 && lineEnd < m.index) {
        line++;
        lineStart = lineEnd + 1;
        lineEnd = text.indexOf('\n', lineStart);
      }
      replaced++;
      if (lines.length && lines[lines.length - 3] === line) continue;
      lines.push(line, lineStart, lineEnd < 0 ? text.length : lineEnd);
      changed++;
    }
    for (let k = 0; k < lines.length && !refused; k += 3) {
      const i = lines[k], before = text.slice(lines[k + 1], lines[k + 2]);
      try {
        document.replaceRange(i, 0, i, before.length, before.replace(pattern, (w) => map[w]));
      } catch (e) {
        refused = true;
      }
    }
  });
  const what = refused ? 'would replace' : 'replaced';
  app.setStatus(`Dictionary: ${what} ${replaced} words on ${changed} lines`);
  return `${what} ${replaced} words on ${changed} lines` + (refused ? ' (the document cannot be edited)' : '');
})()
