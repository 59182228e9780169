// Normalises the cells of a comma-separated document: blanks around values are trimmed and
// numbers written in their plain form ("150.50" stays as written, " 7 " becomes "7"). On a
// document that cannot be edited it reports what it would change instead. Quoted cells stay.
(() => {
  const count = document.getLineCount();
  let changed = 0, refused = false;
  const blank = /\s/;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    // Only blanks can change (what trim() removes is what \s matches).
    if (line.indexOf('"') >= 0 || !blank.test(line)) continue;
    const next = line.split(',').map((v) => v.trim()).join(',');
    if (next === line) continue;
    changed++;
    if (refused) continue;
    try {
      document.replaceRange(i, 0, i, line.length, next);
    } catch (e) {
      refused = true;
    }
  }
  const what = refused ? 'would convert' : 'converted';
  app.setStatus(`Types: ${what} ${changed} rows`);
  return `${what} ${changed} rows` + (refused ? ' (the document cannot be edited)' : '');
})()
