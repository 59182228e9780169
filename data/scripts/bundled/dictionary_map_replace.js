// Replaces words by a dictionary (edit the map below). On a document that cannot be edited
// (read-only, mapped) it reports what it would change instead.
(() => {
  const map = { 'WARN': 'WARNING', 'ERR_500': 'HTTP_500_INTERNAL_ERROR', 'STATUS_FAIL': 'STATUS_FAILED' };
  const pattern = new RegExp('\\b(' + Object.keys(map).join('|') + ')\\b', 'g');
  const count = document.getLineCount();
  let changed = 0, replaced = 0, refused = false;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    let hits = 0;
    const next = line.replace(pattern, (w) => { hits++; return map[w]; });
    if (!hits) continue;
    replaced += hits;
    changed++;
    if (refused) continue;
    try {
      document.replaceRange(i, 0, i, line.length, next);
    } catch (e) {
      refused = true;
    }
  }
  const what = refused ? 'would replace' : 'replaced';
  app.setStatus(`Dictionary: ${what} ${replaced} words on ${changed} lines`);
  return `${what} ${replaced} words on ${changed} lines` + (refused ? ' (the document cannot be edited)' : '');
})()
