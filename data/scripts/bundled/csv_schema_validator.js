// Checks a comma-separated document against its header: every row has as many cells as the
// header, and columns whose first value is numeric stay numeric. Lists the rows that break it.
(() => {
  const count = document.getLineCount();
  if (count === 0) return 'empty document';
  const width = document.getLine(0).split(',').length;
  let numeric = null;
  const problems = [];
  let bad = 0;
  for (let i = 1; i < count; i++) {
    const line = document.getLine(i);
    if (line === '' || line.indexOf('"') >= 0) continue;
    const cells = line.split(',');
    if (numeric === null) numeric = cells.map((v) => v.trim() !== '' && !Number.isNaN(Number(v)));
    let why = '';
    if (cells.length !== width) why = `${cells.length} cells, header has ${width}`;
    else for (let c = 0; c < width; c++)
      if (numeric[c] && cells[c].trim() !== '' && Number.isNaN(Number(cells[c]))) { why = `column ${c + 1} is not a number`; break; }
    if (!why) continue;
    bad++;
    if (problems.length < 1000) problems.push(`line ${i + 1}: ${why}`);
  }
  app.setStatus(bad ? `Schema: ${bad} rows break it` : 'Schema: all rows valid');
  return [`${bad} invalid rows of ${count - 1}`].concat(problems).join('\n');
})()
