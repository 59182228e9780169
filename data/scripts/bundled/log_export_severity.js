// Lists the lines of the chosen severities (edit "levels") with their line numbers, and the
// count of each severity in the whole log.
(() => {
  const levels = ['ERROR', 'FATAL'];
  const count = document.getLineCount();
  const tag = new RegExp('\\b(' + levels.join('|') + ')\\b');
  const hits = [];
  let total = 0;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    if (!tag.test(line)) continue;
    total++;
    if (hits.length < 1000) hits.push(`${i + 1}: ${line}`);
  }
  const counts = levels.map((l) => `${l}=${log.getSeverityCount(l)}`).join(' ');
  app.setStatus(`Severity export: ${total} lines`);
  return [`${total} lines (${counts})`].concat(hits).join('\n');
})()
