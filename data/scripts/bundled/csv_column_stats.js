// Per column of a comma-separated document (first line the header): the count of values, the
// empty ones, and for numeric columns minimum, maximum and mean.
(() => {
  const split = (line) => {
    const out = [];
    let cur = '', quoted = false;
    for (let i = 0; i < line.length; i++) {
      const c = line[i];
      if (quoted) {
        if (c === '"' && line[i + 1] === '"') { cur += '"'; i++; } else if (c === '"') quoted = false; else cur += c;
      } else if (c === '"') quoted = true; else if (c === ',') { out.push(cur); cur = ''; } else cur += c;
    }
    out.push(cur);
    return out;
  };
  const count = document.getLineCount();
  if (count === 0) return 'empty document';
  const names = split(document.getLine(0));
  const stats = names.map(() => ({ values: 0, empty: 0, numbers: 0, min: Infinity, max: -Infinity, sum: 0 }));
  for (let i = 1; i < count; i++) {
    const line = document.getLine(i);
    if (line === '') continue;
    const cells = split(line);
    for (let c = 0; c < stats.length; c++) {
      const v = (cells[c] || '').trim();
      const s = stats[c];
      if (v === '') { s.empty++; continue; }
      s.values++;
      const n = Number(v);
      if (!Number.isNaN(n)) { s.numbers++; s.sum += n; if (n < s.min) s.min = n; if (n > s.max) s.max = n; }
    }
  }
  const out = names.map((name, c) => {
    const s = stats[c];
    const numeric = s.values > 0 && s.numbers === s.values;
    return numeric ? `${name}: ${s.values} values, min ${s.min}, max ${s.max}, mean ${(s.sum / s.numbers).toFixed(4)}`
                   : `${name}: ${s.values} values, ${s.empty} empty`;
  });
  app.setStatus(`Column stats: ${names.length} columns`);
  return out.join('\n');
})()
