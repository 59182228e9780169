// Lists the data rows of the document that repeat an earlier row exactly (the header excluded).
(() => {
  const count = document.getLineCount();
  const seen = new Map();
  const dups = [];
  let total = 0;
  for (let i = 1; i < count; i++) {
    const line = document.getLine(i);
    if (line === '') continue;
    const first = seen.get(line);
    if (first === undefined) { seen.set(line, i + 1); continue; }
    total++;
    if (dups.length < 1000) dups.push(`line ${i + 1} repeats line ${first}: ${line}`);
  }
  app.setStatus(`Duplicate rows: ${total}`);
  return [`${total} duplicate rows`].concat(dups).join('\n');
})()
