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

  // Rows go into typed arrays (nothing in them for the collector to trace) of their two hashes
  // and their line, made when the first row comes, for as many rows as lines are left (pages of
  // memory that a kind of row never needs are never touched).
  const count = document.getLineCount();
  const makeRows = (capacity) => ({
    n: 0,
    firsts: new Int32Array(capacity),
    seconds: new Int32Array(capacity),
    lines: new Int32Array(capacity),
  });
  const addRow = (rows, h1, h2, line) => {
    if (rows.lines.length === 0) Object.assign(rows, makeRows(count - line));
    rows.firsts[rows.n] = h1;
    rows.seconds[rows.n] = h2;
    rows.lines[rows.n++] = line;
  };
  const short = makeRows(0), long = makeRows(0);
  let shared = null, reread = null;  // the second pass's marks on the lines and its rows
  let keys = true;  // long rows are known first by their keys (see below)

  // Hashes the data rows among the lines [first, last) of a block's text. The first pass takes
  // every row: one of up to 64 units whole (into short), a longer one by a key that reads only 24
  // of its units, its first 12 and its last 12 (into long). Rows whose keys differ differ; the
  // second pass hashes whole only the rows whose lines are marked in shared (into reread).
  //
  // A row is told apart by its length and two 32-bit hashes of its text. Reading a character is
  // the costly step, so the hashes take them as whole 32-bit words of two UTF-16 units, four
  // units a step. The first hash is FNV-1a over the words with a rotation after each product
  // (which only carries bits upwards); the second starts from the row's length. In tests over
  // 16M rows of several shapes neither hash shares its value between rows more often than a
  // random 32-bit hash would, within a factor of ten, and no two rows shared both (about once in
  // 10^18 pairs of rows).
  const hashRows = (text, first, last, secondPass) => {
    for (let line = first, start = 0, end; line < last; line++, start = end + 1) {
      // The row runs to the next LF (or the text's end), found natively.
      end = text.indexOf('\n', start);
      if (end < 0) end = text.length;
      if (end === start || line === 0) continue;  // an empty row or the header
      const units = end - start, keyed = keys && !secondPass && units > 64;
      if (secondPass && !shared[line]) continue;
      // The units hashed: the whole row, or for a key its first 12 and then its last 12.
      let h1 = 0x811c9dc5 | 0, h2 = units;
      for (let from = start, to = keyed ? start + 12 : end;; from = end - 12, to = end) {
        let i = from;
        for (; i + 3 < to; i += 4) {
          const w = text.charCodeAt(i) | (text.charCodeAt(i + 1) << 16);
          const v = text.charCodeAt(i + 2) | (text.charCodeAt(i + 3) << 16);
          h1 = Math.imul(h1 ^ w, 16777619);
          h1 = (h1 << 13) | (h1 >>> 19);
          h2 = Math.imul(h2 + w, 0x5bd1e995) ^ (h2 >>> 13);
          h1 = Math.imul(h1 ^ v, 16777619);
          h1 = (h1 << 13) | (h1 >>> 19);
          h2 = Math.imul(h2 + v, 0x5bd1e995) ^ (h2 >>> 13);
        }
        for (; i < to; i++) {  // the last one to three units
          const c = text.charCodeAt(i);
          h1 = Math.imul(h1 ^ c, 16777619);
          h2 = Math.imul(h2 + c, 0x5bd1e995) ^ (h2 >>> 13);
        }
        if (to === end) break;
      }
      addRow(secondPass ? reread : keyed ? long : short, h1, h2, line);
    }
  };

  // Marks in repeats, on the line of each of the rows (in line order) whose two numbers an earlier
  // row shares, the first such row's line plus one; answers how many it marked. The rows are dealt into
  // groups by the top bits of the first number, about 2048 rows a group (one streaming pass;
  // each group keeps its rows in line order). Within a group a small open-addressed table (it
  // stays in the processor's caches) indexed by the first number's low bits finds the earlier row.
  const findRepeats = ({n, firsts, seconds, lines}, repeats) => {
    let marked = 0;
    let bits = 1;
    while (bits < 12 && n >>> bits > 2048) bits++;
    const groups = 1 << bits, shift = 32 - bits;
    const starts = new Int32Array(groups + 1);  // group g's rows are [starts[g], starts[g + 1])
    for (let r = 0; r < n; r++) starts[(firsts[r] >>> shift) + 1]++;
    for (let g = 0; g < groups; g++) starts[g + 1] += starts[g];
    // The rows group after group, three numbers each: the first, the second and the line.
    const grouped = new Int32Array(Math.max(3, 3 * n));
    const next = starts.slice(0, groups);
    for (let r = 0; r < n; r++) {
      const at = 3 * next[firsts[r] >>> shift]++;
      grouped[at] = firsts[r];
      grouped[at + 1] = seconds[r];
      grouped[at + 2] = lines[r];
    }
    let largest = 0;
    for (let g = 0; g < groups; g++) largest = Math.max(largest, starts[g + 1] - starts[g]);
    let size = 16;
    while (size < 2 * largest) size *= 2;
    const slots = new Int32Array(size);  // a row's place in grouped plus one; 0 is a free slot
    for (let g = 0; g < groups; g++) {
      const first = 3 * starts[g], last = 3 * starts[g + 1];
      let mask = 15;
      while (mask + 1 < 2 * (starts[g + 1] - starts[g])) mask = mask * 2 + 1;
      for (let k = first; k < last; k += 3) {
        const h = grouped[k], second = grouped[k + 1];
        for (let j = h & mask;; j = (j + 1) & mask) {
          const seen = slots[j] - 1;
          if (seen < 0) {
            slots[j] = k + 1;
            break;
          }
          if (grouped[seen] === h && grouped[seen + 1] === second) {
            repeats[grouped[k + 2]] = grouped[seen + 2] + 1;
            marked++;
            break;
          }
        }
      }
      slots.fill(0, 0, mask + 1);
    }
    return marked;
  };

  // The first pass over the document, in line order; no row is kept as a text. Blocks of 256 KiB
  // to 1 MiB stay in the processor's caches. Where about one long row in 16 of a block shares
  // its key with another of that block, the keys do not tell this document's rows apart (a fixed
  // start and end, or many repeats): the blocks so far are hashed again and every row after them
  // whole. The sharing is counted on a small table of the keys' first hashes by their low bits.
  const repeats = new Int32Array(Math.max(1, count));
  const seenKeys = new Int32Array(16384), seenIn = new Int32Array(16384);  // a key, and its block
  let blocks = 0;
  eachBlock((text, first, last) => {
    const before = long.n;
    hashRows(text, first, last, false);
    if (!keys || long.n - before < 64) return;
    blocks++;
    let sharing = 0;
    for (let r = before; r < long.n; r++) {
      const key = long.firsts[r], slot = key & 16383;
      if (seenIn[slot] === blocks && seenKeys[slot] === key) sharing++;
      seenKeys[slot] = key;
      seenIn[slot] = blocks;
    }
    if (sharing * 16 <= long.n - before) return;
    keys = false;
    Object.assign(short, makeRows(0));
    Object.assign(long, makeRows(0));
    eachBlock((again, from, to) => {
      hashRows(again, from, Math.min(to, last), false);
      return to < last;
    }, 262144);
  }, 262144);

  // The long rows that share their key with another, hashed whole: each read on its own when
  // they are few, else in a second pass over the blocks. Their marks use repeats for a while.
  reread = makeRows(0);
  if (long.n > 0) {
    shared = new Uint8Array(Math.max(1, count));
    findRepeats(long, repeats);
    for (let r = 0; r < long.n; r++) {
      const line = long.lines[r], earlier = repeats[line];
      if (earlier) shared[line] = shared[earlier - 1] = 1;
    }
    repeats.fill(0);
    let sharedCount = 0;
    for (let r = 0; r < long.n; r++) sharedCount += shared[long.lines[r]];
    reread = makeRows(sharedCount);
    if (sharedCount <= 16384) {
      for (let r = 0; r < long.n; r++) {
        const line = long.lines[r];
        if (shared[line]) hashRows(document.getLine(line), line, line + 1, true);
      }
    } else {
      eachBlock((text, first, last) => hashRows(text, first, last, true), 262144);
    }
  }

  // The repeats among the short rows and among the long ones read again, marked on their lines
  // (with the line they repeat plus one) and listed in line order.
  const total = findRepeats(short, repeats) + findRepeats(reread, repeats);
  const dups = [];
  for (let line = 0; line < count && dups.length < 1000; line++)
    if (repeats[line]) dups.push(`line ${line + 1} repeats line ${repeats[line]}: ${document.getLine(line)}`);
  app.setStatus(`Duplicate rows: ${total}`);
  return [`${total} duplicate rows`].concat(dups).join('\n');
})()
