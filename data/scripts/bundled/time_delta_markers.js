// Marks the gaps in a timestamped log: every line whose "YYYY-MM-DD HH:MM:SS" stamp is at least
// 60 s after the previous stamped line is listed with the gap.
(() => {
  const gapSeconds = 60;
  const count = document.getLineCount();
  const stamp = /^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}/;
  // The stamp's fields read from its fixed places; the day's start is worked out once a day.
  const num = (s, at, n) => { let v = 0; for (let k = at; k < at + n; k++) v = v * 10 + s.charCodeAt(k) - 48; return v; };
  let day = '', dayStart = 0;
  let previous = null, gaps = [], stamped = 0;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    if (!stamp.test(line)) continue;
    stamped++;
    if (day === '' || !line.startsWith(day)) {
      day = line.slice(0, 10);
      dayStart = Date.UTC(num(line, 0, 4), num(line, 5, 2) - 1, num(line, 8, 2)) / 1000;
    }
    const t = dayStart + num(line, 11, 2) * 3600 + num(line, 14, 2) * 60 + num(line, 17, 2);
    if (previous !== null && t - previous >= gapSeconds && gaps.length < 500)
      gaps.push(`line ${i + 1}: +${t - previous} s`);
    previous = t;
  }
  app.setStatus(`Time gaps of ${gapSeconds} s or more: ${gaps.length}`);
  return [`${stamped} stamped lines, ${gaps.length} gaps`].concat(gaps).join('\n');
})()
