// Finds the first line at or after a time (edit "after") that matches a pattern (edit "pattern")
// and selects it.
(() => {
  const after = '2026-08-15 01:01:00';
  const pattern = /ERROR|FATAL/;
  const stamp = /^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}/;
  const count = document.getLineCount();
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    const ts = stamp.exec(line);
    if (!ts || ts[0].replace('T', ' ') < after || !pattern.test(line)) continue;
    selection.setRange(i, 0, i, line.length);
    app.setStatus(`First match after ${after}: line ${i + 1}`);
    return `line ${i + 1}: ${line}`;
  }
  app.setStatus(`No match after ${after}`);
  return `no line matching ${pattern} at or after ${after}`;
})()
