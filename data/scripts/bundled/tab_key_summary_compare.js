// Summarises the key=value pairs of the active tab: each key with how often it occurs and how
// many distinct values it has, for comparing one tab's log with another's.
(() => {
  const count = document.getLineCount();
  const keys = new Map();
  const pair = /\b([A-Za-z_][A-Za-z0-9_]*)=([^\s,;]+)/g;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    let m;
    pair.lastIndex = 0;
    while ((m = pair.exec(line)) !== null) {
      let k = keys.get(m[1]);
      if (!k) keys.set(m[1], (k = { n: 0, values: new Set() }));
      k.n++;
      if (k.values.size < 10000) k.values.add(m[2]);
    }
  }
  const tab = app.getActiveTab();
  const name = tab && tab.title ? tab.title : 'this tab';
  const out = [`${keys.size} keys in ${name}`];
  for (const [key, k] of keys) out.push(`${key}: ${k.n} times, ${k.values.size}${k.values.size >= 10000 ? '+' : ''} values`);
  app.setStatus(`Key summary: ${keys.size} keys`);
  return out.join('\n');
})()
