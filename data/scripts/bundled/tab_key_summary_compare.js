// Summarises the key=value pairs of the active tab: each key with how often it occurs and how
// many distinct values it has, for comparing one tab's log with another's.
(() => {
  // Calls visit(text) with the text of a block of lines, in blocks of `bytes` to four times
  // that: one host call per block instead of one per line. A pair never holds a break (a value
  // ends at white space, which CR and LF are), so the breaks need no rewriting. The blocks are
  // read through the selection, which is put back afterwards; under a rectangular selection
  // (which could not be put back) each line is a block of its own.
  const eachBlock = (visit, bytes = 1048576) => {
    const count = document.getLineCount();
    const kept = selection.getRange();
    if (kept.isRect) {
      for (let i = 0; i < count; i++) visit(document.getLine(i));
      return;
    }
    try {
      for (let first = 0, step = 1024; first < count;) {
        const last = Math.min(count, first + step);
        if (last < count) selection.setRange(first, 0, last, 0);
        else selection.setRange(first, 0, count - 1, Number.MAX_SAFE_INTEGER);
        const text = selection.getSelectedText();
        visit(text);
        first = last;
        if (text.length > 4 * bytes) step = Math.max(16, step >> 1);
        else if (text.length < bytes && step < 1048576) step *= 2;
      }
    } finally {
      selection.setRange(kept.startLine, kept.startCol, kept.endLine, kept.endCol);
    }
  };

  const keys = new Map();
  const pair = /\b([A-Za-z_][A-Za-z0-9_]*)=([^\s,;]+)/g;
  eachBlock((text) => {
    let m;
    pair.lastIndex = 0;
    while ((m = pair.exec(text)) !== null) {
      let k = keys.get(m[1]);
      if (!k) keys.set(m[1], (k = { n: 0, values: new Set() }));
      k.n++;
      if (k.values.size < 10000) k.values.add(m[2]);
    }
  }, 262144);
  const tab = app.getActiveTab();
  const name = tab && tab.title ? tab.title : 'this tab';
  const out = [`${keys.size} keys in ${name}`];
  for (const [key, k] of keys) out.push(`${key}: ${k.n} times, ${k.values.size}${k.values.size >= 10000 ? '+' : ''} values`);
  app.setStatus(`Key summary: ${keys.size} keys`);
  return out.join('\n');
})()
