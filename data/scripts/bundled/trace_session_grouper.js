// Groups the log's lines by session: the trace_id=... value, else the [req-...] tag.
// Lists each session with its line count and first and last line numbers.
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
  const listed = 200;  // sessions shown; the others are only counted
  // A session's key: an id of at most 8 characters as a number (its characters as the digits 1 to
  // 64 in base 65), which the map takes for far less than a text; a longer id as it stands.
  const alphabet = '-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz';
  const digit = new Array(128).fill(0);
  for (let k = 0; k < alphabet.length; k++) digit[alphabet.charCodeAt(k)] = k + 1;
  const keyOf = (id) => {
    if (id.length > 8) return id;
    let key = 0;
    for (let k = 0; k < id.length; k++) key = key * 65 + digit[id.charCodeAt(k)];
    return key;
  };
  const idOf = (key) => {
    if (typeof key === 'string') return key;
    let id = '';
    for (; key > 0; key = (key - (key % 65)) / 65) id = alphabet[key % 65 - 1] + id;
    return id;
  };
  const sessions = new Map();  // key -> the session's number, in the order first seen
  const lines = [], firsts = [], lasts = [];  // of the listed sessions, by number
  const trace = /trace_id=([A-Za-z0-9_-]+)/, request = /\[(req-[A-Za-z0-9_-]+)\]/;
  let lastId = null, at = -1;  // the last line's id and session: a session's lines come together
  eachLine((line, i) => {
    const m = trace.exec(line) || request.exec(line);
    if (!m) return;
    if (m[1] !== lastId) {
      lastId = m[1];
      const key = keyOf(lastId);
      at = sessions.get(key);
      if (at === undefined) {
        at = sessions.size;
        sessions.set(key, at);
        if (at < listed) lines.push(0), firsts.push(i + 1), lasts.push(i + 1);
      }
    }
    if (at < listed) lines[at]++, lasts[at] = i + 1;
  });
  const out = [`${sessions.size} sessions in ${count} lines`];
  for (const [key, n] of sessions) {
    if (n >= listed) { out.push('...'); break; }
    out.push(`${idOf(key)}: ${lines[n]} lines (${firsts[n]}-${lasts[n]})`);
  }
  app.setStatus(`Trace sessions: ${sessions.size}`);
  return out.join('\n');
})()
