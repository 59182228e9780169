// Masks personal data in the document: e-mail addresses, card numbers (groups of four digits
// with blanks or hyphens, or 16 digits), social-security-style numbers and phone numbers, also
// when nothing labels them. On a document that cannot be edited it reports what it would mask.
(() => {
  // No rule matches across a line break, so each runs on the lines of a block that could hold
  // a match of it: the e-mail rule on lines with an "@", the number rules on lines with a digit
  // or ")" before a blank or hyphen and three digits, or with 16 digits in a row (each number
  // rule's matches hold one of these; masks hold none of their characters, so no mask makes a
  // match where there was none). The rules run in this order.
  const needs = ['@', /[\d)][ -]\d{3}|\d{16}/g];
  const rules = [  // label, expression, what a line needs for it (an index into `needs`)
    ['[MASKED_EMAIL]', /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g, 0],
    ['[MASKED_CARD]', /\b\d{4}([ -])\d{4}\1\d{4}\1\d{4}\b|\b\d{16}\b/g, 1],
    ['[MASKED_SSN]', /\b\d{3}-\d{2}-\d{4}\b/g, 1],
    ['[MASKED_PHONE]', /(\+\d{1,3}[ -])?\(?\b\d{3}\)?[ -]\d{3}[ -]\d{4}\b|\+\d{1,3}-\d{3}-\d{4}\b/g, 1],
  ];
  // CR LF becomes LF, and so does a lone CR where the document counts it as a break (a mapped
  // original does): then the text holds fewer LFs than the `breaks` of its lines.
  const crToLf = (text, breaks) => {
    text = text.replace(/\r\n/g, '\n');
    if (text.indexOf('\r') < 0) return text;
    let lf = 0;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lf++;
    return lf < breaks ? text.replace(/\r/g, '\n') : text;
  };
  // Calls visit(text, first, last) with the text of lines [first, last), their breaks as LF, in
  // blocks of `bytes` to four times that: one host call per block instead of one per line. The
  // blocks are read through the selection, which is put back afterwards; under a rectangular
  // selection (which could not be put back) each line is a block of its own. visit may answer
  // false to stop.
  const eachBlock = (visit, bytes = 1048576) => {
    const count = document.getLineCount();
    const kept = selection.getRange();
    if (kept.isRect) {
      for (let i = 0; i < count; i++) if (visit(document.getLine(i), i, i + 1) === false) return;
      return;
    }
    try {
      for (let first = 0, step = 1024; first < count;) {
        const last = Math.min(count, first + step);
        if (last < count) selection.setRange(first, 0, last, 0);
        else selection.setRange(first, 0, count - 1, Number.MAX_SAFE_INTEGER);
        let text = selection.getSelectedText();
        if (text.indexOf('\r') >= 0) text = crToLf(text, last - first - (last < count ? 0 : 1));
        if (visit(text, first, last) === false) return;
        first = last;
        if (text.length > 4 * bytes) step = Math.max(16, step >> 1);
        else if (text.length < bytes && step < 1048576) step *= 2;
      }
    } finally {
      selection.setRange(kept.startLine, kept.startCol, kept.endLine, kept.endCol);
    }
  };

  // The counts are listed in the order a line-by-line pass meets them: by the line of each
  // label's first match, then by rule.
  const masked = {}, firstSeen = {};
  let lines = 0, refused = false;
  // Masks the matches of rule `rule` in `part`, the text of line `line`.
  const replace = (part, rule, line) => {
    const [label, re] = rules[rule];
    return part.replace(re, () => {
      if (!masked[label]) firstSeen[label] = [line, rule];
      masked[label] = (masked[label] || 0) + 1;
      return label;
    });
  };
  // The offset of the next `what` at or after `at` in `text` (-1 for none).
  const find = (text, what, at) => {
    if (typeof what === 'string') return text.indexOf(what, at);
    what.lastIndex = at;
    const found = what.exec(text);
    return found ? found.index : -1;
  };
  // Each line that holds what a rule needs has the rules that need it run on it in their order
  // (no rule matches across a line break, so this masks what rule-by-rule passes over the
  // whole text would); a changed line is put back or, where the document refuses, counted.
  eachBlock((text, first) => {
    const next = needs.map((what) => find(text, what, 0));
    let line = first, counted = 0;  // `line` begins at offset `counted`
    for (;;) {
      let at = -1;
      for (const n of next) if (n >= 0 && (at < 0 || n < at)) at = n;
      if (at < 0) return;
      const start = text.lastIndexOf('\n', at) + 1;
      let end = text.indexOf('\n', at);
      if (end < 0) end = text.length;
      for (let lf = text.indexOf('\n', counted); lf >= 0 && lf < start; lf = text.indexOf('\n', lf + 1)) line++;
      counted = start;
      const holds = next.map((n) => n >= 0 && n < end);
      const before = text.slice(start, end);
      let after = before;
      for (let rule = 0; rule < rules.length; rule++) if (holds[rules[rule][2]]) after = replace(after, rule, line);
      for (let w = 0; w < needs.length; w++) if (holds[w]) next[w] = find(text, needs[w], end);
      if (after === before) continue;
      lines++;
      if (refused) continue;
      try {
        document.replaceRange(line, 0, line, before.length, after);
      } catch (e) {
        refused = true;
      }
    }
  }, 262144);  // blocks of 256 KiB to 1 MiB stay in the processor's caches
  const parts = Object.keys(masked)
    .sort((a, b) => firstSeen[a][0] - firstSeen[b][0] || firstSeen[a][1] - firstSeen[b][1])
    .map((k) => `${k} x${masked[k]}`);
  const what = refused ? 'would mask' : 'masked';
  app.setStatus(`PII: ${what} ${lines} lines`);
  return `${what} ${lines} lines: ${parts.join(', ') || 'nothing found'}` + (refused ? ' (the document cannot be edited)' : '');
})()
