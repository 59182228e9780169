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

  // One pass over the document in line order. Each data row is known by its length and two
  // independent 32-bit hashes of its text (rows that differ share all three about once in 10^19
  // pairs), kept in typed arrays (nothing in them for the collector to trace) beside its line.
  // The rows are then sorted by the first hash (a stable radix sort: streaming passes, no
  // random access over a big table), so rows of one hash stand together in line order: a row
  // whose second hash an earlier row of its run shares repeats that row. No row is read twice
  // and none is kept as a text; only the lines listed at the end are read again.
  const count = document.getLineCount();
  let hashes = new Int32Array(Math.max(1, count)), seconds = new Int32Array(Math.max(1, count));
  let lines = new Int32Array(Math.max(1, count));
  let rows = 0;
  eachBlock((text, first, last) => {
    for (let line = first, start = 0, end; line < last; line++, start = end + 1) {
      // The row runs to the next LF (or the text's end), found natively; then its hashes (int32
      // from the start keeps the loop in integers).
      end = text.indexOf('\n', start);
      if (end < 0) end = text.length;
      if (end === start || line === 0) continue;  // an empty row or the header
      let h1 = 0x811c9dc5 | 0, h2 = (end - start) | 0;
      for (let i = start; i < end; i++) {
        const c = text.charCodeAt(i);
        h1 = Math.imul(h1 ^ c, 16777619);
        h2 = Math.imul(h2 + c, 0x5bd1e995) ^ (h2 >>> 13);
      }
      hashes[rows] = h1;
      seconds[rows] = h2;
      lines[rows++] = line;
    }
  }, 262144);  // blocks of 256 KiB to 1 MiB stay in the processor's caches

  // Three passes of 11, 11 and 10 bits, each stable, leave the rows sorted by the first hash
  // and, within one hash, by line.
  {
    let toHashes = new Int32Array(Math.max(1, rows)), toSeconds = new Int32Array(Math.max(1, rows));
    let toLines = new Int32Array(Math.max(1, rows));
    const starts = new Int32Array(2049);
    for (const [shift, width] of [[0, 11], [11, 11], [22, 10]]) {
      const mask = (1 << width) - 1;
      starts.fill(0);
      for (let r = 0; r < rows; r++) starts[((hashes[r] >>> shift) & mask) + 1]++;
      for (let b = 1; b <= mask + 1; b++) starts[b] += starts[b - 1];
      for (let r = 0; r < rows; r++) {
        const at = starts[(hashes[r] >>> shift) & mask]++;
        toHashes[at] = hashes[r];
        toSeconds[at] = seconds[r];
        toLines[at] = lines[r];
      }
      [hashes, toHashes] = [toHashes, hashes];
      [seconds, toSeconds] = [toSeconds, seconds];
      [lines, toLines] = [toLines, lines];
    }
  }

  // Within each run of one first hash, a row repeats the first earlier row of the same second
  // hash: the run's distinct second hashes are kept with their first lines (a run holds one or
  // two texts, however many times they repeat). The repeats are marked on their lines and listed
  // in line order after.
  const repeats = new Int32Array(Math.max(1, count));
  const distinctSeconds = [], distinctLines = [];
  let total = 0;
  for (let r = 0; r < rows;) {
    let end = r + 1;
    while (end < rows && hashes[end] === hashes[r]) end++;
    if (end - r > 1) {
      let distinct = 0;
      for (let k = r; k < end; k++) {
        let j = 0;
        while (j < distinct && distinctSeconds[j] !== seconds[k]) j++;
        if (j < distinct) {
          repeats[lines[k]] = distinctLines[j] + 1;
          total++;
        } else {
          distinctSeconds[distinct] = seconds[k];
          distinctLines[distinct++] = lines[k];
        }
      }
    }
    r = end;
  }
  hashes = seconds = lines = null;
  const dups = [];
  for (let line = 0; line < count && dups.length < 1000; line++)
    if (repeats[line]) dups.push(`line ${line + 1} repeats line ${repeats[line]}: ${document.getLine(line)}`);
  app.setStatus(`Duplicate rows: ${total}`);
  return [`${total} duplicate rows`].concat(dups).join('\n');
})()
