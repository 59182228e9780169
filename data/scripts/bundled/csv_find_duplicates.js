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

  // One pass in line order. Each data row is known by its length and two independent 32-bit
  // hashes of its text (rows that differ share all three about once in 10^19 pairs), looked up
  // in an open-addressing table of typed arrays (nothing in it for the collector to trace): a
  // row found there repeats the line that put it there. No row is read twice and none is kept
  // as a text; only the lines listed at the end are read again.
  const count = document.getLineCount();
  let bits = 16;
  let keys1 = new Int32Array(1 << bits), keys2 = new Int32Array(1 << bits), owners = new Int32Array(1 << bits);
  let used = 0;
  // The slot of a key: its own (owners[slot] > 0, the first line + 1) or the empty one to fill.
  const slotOf = (h1, h2) => {
    const mask = (1 << bits) - 1;
    let slot = Math.imul(h1 ^ (h2 >>> 7), 0x9e3779b1) >>> (32 - bits);
    while (owners[slot] !== 0 && (keys1[slot] !== h1 || keys2[slot] !== h2)) slot = (slot + 1) & mask;
    return slot;
  };
  const grow = () => {
    const old1 = keys1, old2 = keys2, oldOwners = owners;
    bits++;
    keys1 = new Int32Array(1 << bits), keys2 = new Int32Array(1 << bits), owners = new Int32Array(1 << bits);
    for (let s = 0; s < oldOwners.length; s++) {
      if (oldOwners[s] === 0) continue;
      const slot = slotOf(old1[s], old2[s]);
      keys1[slot] = old1[s], keys2[slot] = old2[s], owners[slot] = oldOwners[s];
    }
  };
  const listed = [];  // [line, first line] of the first repeats, in line order
  let total = 0;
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
      const slot = slotOf(h1, h2);
      if (owners[slot] !== 0) {
        if (listed.length < 1000) listed.push([line, owners[slot]]);
        total++;
        continue;
      }
      keys1[slot] = h1, keys2[slot] = h2, owners[slot] = line + 1;
      if (++used * 2 > 1 << bits) grow();
    }
  }, 262144);  // blocks of 256 KiB to 1 MiB stay in the processor's caches

  const dups = listed.map(([line, firstLine]) => `line ${line + 1} repeats line ${firstLine}: ${document.getLine(line)}`);
  app.setStatus(`Duplicate rows: ${total}`);
  return [`${total} duplicate rows`].concat(dups).join('\n');
})()
