// Marks the gaps in a timestamped log: every line whose "YYYY-MM-DD HH:MM:SS" stamp is at least
// 60 s after the previous stamped line is listed with the gap.
(() => {
  const gapSeconds = 60;
  const count = document.getLineCount();
  const stamp = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})/;
  let previous = null, gaps = [], stamped = 0;
  for (let i = 0; i < count; i++) {
    const m = stamp.exec(document.getLine(i));
    if (!m) continue;
    stamped++;
    const t = Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]) / 1000;
    if (previous !== null && t - previous >= gapSeconds && gaps.length < 500)
      gaps.push(`line ${i + 1}: +${t - previous} s`);
    previous = t;
  }
  app.setStatus(`Time gaps of ${gapSeconds} s or more: ${gaps.length}`);
  return [`${stamped} stamped lines, ${gaps.length} gaps`].concat(gaps).join('\n');
})()
