// Groups the log's lines by session: the trace_id=... value, else the [req-...] tag.
// Lists each session with its line count and first and last line numbers.
(() => {
  const count = document.getLineCount();
  const sessions = new Map();
  const trace = /trace_id=([A-Za-z0-9_-]+)/, request = /\[(req-[A-Za-z0-9_-]+)\]/;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    const m = trace.exec(line) || request.exec(line);
    if (!m) continue;
    const s = sessions.get(m[1]);
    if (s) { s.lines++; s.last = i + 1; } else sessions.set(m[1], { lines: 1, first: i + 1, last: i + 1 });
  }
  const out = [`${sessions.size} sessions in ${count} lines`];
  let shown = 0;
  for (const [id, s] of sessions) {
    if (++shown > 200) { out.push('...'); break; }
    out.push(`${id}: ${s.lines} lines (${s.first}-${s.last})`);
  }
  app.setStatus(`Trace sessions: ${sessions.size}`);
  return out.join('\n');
})()
