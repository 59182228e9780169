// Checks a comma-separated document against its header: every row has as many cells as the
// header, and columns whose first value is numeric stay numeric. Lists the rows that break it.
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

  const count = document.getLineCount();
  if (count === 0) return 'empty document';
  const width = document.getLine(0).split(',').length;
  let numeric = null;
  const problems = [];
  let bad = 0;
  eachLine((line, i) => {
    if (i === 0 || line === '' || line.indexOf('"') >= 0) return;
    const cells = line.split(',');
    if (numeric === null) numeric = cells.map((v) => v.trim() !== '' && !Number.isNaN(Number(v)));
    let why = '';
    if (cells.length !== width) why = `${cells.length} cells, header has ${width}`;
    else for (let c = 0; c < width; c++)
      if (numeric[c] && cells[c].trim() !== '' && Number.isNaN(Number(cells[c]))) { why = `column ${c + 1} is not a number`; break; }
    if (!why) return;
    bad++;
    if (problems.length < 1000) problems.push(`line ${i + 1}: ${why}`);
  });
  app.setStatus(bad ? `Schema: ${bad} rows break it` : 'Schema: all rows valid');
  return [`${bad} invalid rows of ${count - 1}`].concat(problems).join('\n');
})()
