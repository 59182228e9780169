// Masks personal data in the document: e-mail addresses, card numbers (groups of four digits
// with blanks or hyphens, or 16 digits), social-security-style numbers and phone numbers, also
// when nothing labels them. On a document that cannot be edited it reports what it would mask.
(() => {
  const rules = [
    ['[MASKED_EMAIL]', /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g, '@'],
    ['[MASKED_CARD]', /\b\d{4}([ -])\d{4}\1\d{4}\1\d{4}\b|\b\d{16}\b/g],
    ['[MASKED_SSN]', /\b\d{3}-\d{2}-\d{4}\b/g],
    ['[MASKED_PHONE]', /(\+\d{1,3}[ -])?\(?\b\d{3}\)?[ -]\d{3}[ -]\d{4}\b|\+\d{1,3}-\d{3}-\d{4}\b/g],
  ];
  const count = document.getLineCount();
  const masked = {};
  let lines = 0, refused = false;
  for (let i = 0; i < count; i++) {
    const line = document.getLine(i);
    let next = line;
    for (const [label, re, needs] of rules) {
      if (needs && next.indexOf(needs) < 0) continue;  // a text that cannot match is not searched
      next = next.replace(re, () => { masked[label] = (masked[label] || 0) + 1; return label; });
    }
    if (next === line) continue;
    lines++;
    if (refused) continue;
    try {
      document.replaceRange(i, 0, i, line.length, next);
    } catch (e) {
      refused = true;
    }
  }
  const parts = Object.keys(masked).map((k) => `${k} x${masked[k]}`);
  const what = refused ? 'would mask' : 'masked';
  app.setStatus(`PII: ${what} ${lines} lines`);
  return `${what} ${lines} lines: ${parts.join(', ') || 'nothing found'}` + (refused ? ' (the document cannot be edited)' : '');
})()
