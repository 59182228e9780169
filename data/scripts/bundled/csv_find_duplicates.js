// Lists the data rows of the document that repeat an earlier row exactly (the header excluded).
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

  // Each row is known by a 32-bit hash of its text (never 0, which marks a free slot), kept in
  // an open-addressed table of typed arrays (nothing in it for the collector to trace) beside
  // 1 + the first line that gave it: rows are compared as texts only where hashes meet, so no
  // row is kept as a text of its own. The table starts at twice the lines (up to 4M slots) and
  // doubles once half full; probing reads only the hashes.
  let bits = 10;
  while (bits < 22 && 1 << bits < 2 * document.getLineCount()) bits++;
  let hashes = new Int32Array(1 << bits), firstLines = new Int32Array(1 << bits), used = 0;
  const grow = () => {
    const oldHashes = hashes, oldLines = firstLines;
    bits++;
    hashes = new Int32Array(1 << bits);
    firstLines = new Int32Array(1 << bits);
    const mask = (1 << bits) - 1;
    for (let i = 0; i < oldHashes.length; i++) {
      const h = oldHashes[i];
      if (h === 0) continue;
      let slot = Math.imul(h, 0x9e3779b1) >>> (32 - bits);
      while (hashes[slot] !== 0) slot = (slot + 1) & mask;
      hashes[slot] = h;
      firstLines[slot] = oldLines[i];
    }
  };
  const dups = [];
  let total = 0;
  eachBlock((text, first, last) => {
    for (let line = first, start = 0, end; line < last; line++, start = end + 1) {
      // The row runs to the next LF (or the text's end); its hash is taken on the way there.
      let h = 0x811c9dc5 | 0;  // an int32 from the start keeps the loop in integers
      for (end = start; end < text.length; end++) {
        const c = text.charCodeAt(end);
        if (c === 10) break;
        h = Math.imul(h ^ c, 16777619);
      }
      if (end > start && line > 0) {
        if (h === 0) h = 1;
        const mask = (1 << bits) - 1;
        for (let slot = Math.imul(h, 0x9e3779b1) >>> (32 - bits); ; slot = (slot + 1) & mask) {
          const kept = hashes[slot];
          if (kept === 0) {
            hashes[slot] = h;
            firstLines[slot] = line + 1;
            if (++used * 2 > mask) grow();
            break;
          }
          if (kept !== h) continue;
          const value = text.slice(start, end), seen = firstLines[slot];
          if (document.getLine(seen - 1) !== value) continue;
          total++;
          if (dups.length < 1000) dups.push(`line ${line + 1} repeats line ${seen}: ${value}`);
          break;
        }
      }
    }
  }, 262144);  // blocks of 256 KiB to 1 MiB stay in the processor's caches
  app.setStatus(`Duplicate rows: ${total}`);
  return [`${total} duplicate rows`].concat(dups).join('\n');
})()
