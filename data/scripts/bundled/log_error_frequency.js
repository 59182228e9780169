// Counts the ERROR lines of a timestamped log per minute ("YYYY-MM-DD HH:MM").
(() => {
  const count = document.getLineCount();
  const perMinute = new Map();
  const stamp = /^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}/;
  let errors = 0;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    if (line.indexOf('ERROR') < 0) continue;
    errors++;
    const minute = stamp.exec(line);
    const key = minute ? minute[0] : '(no time)';
    perMinute.set(key, (perMinute.get(key) || 0) + 1);
  }
  const out = [`${errors} ERROR lines in ${perMinute.size} minutes`];
  let shown = 0;
  for (const [minute, n] of perMinute) {
    if (++shown > 500) { out.push('...'); break; }
    out.push(`${minute}  ${n}`);
  }
  app.setStatus(`ERROR lines: ${errors}`);
  return out.join('\n');
})()
