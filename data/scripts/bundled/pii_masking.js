// Masks personal data in the document: e-mail addresses, card numbers (groups of four digits
// with blanks or hyphens, or 16 digits), social-security-style numbers and phone numbers, also
// when nothing labels them. On a document that cannot be edited it reports what it would mask.
(() => {
  // No rule matches across a line break, so each runs over a whole block of lines at once
  // (blocks of 128 KiB to 512 KiB: the engine gives up on the card rule over a few megabytes).
  const rules = [
    ['[MASKED_EMAIL]', /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g, '@'],
    ['[MASKED_CARD]', /\b\d{4}([ -])\d{4}\1\d{4}\1\d{4}\b|\b\d{16}\b/g],
    ['[MASKED_SSN]', /\b\d{3}-\d{2}-\d{4}\b/g],
    ['[MASKED_PHONE]', /(\+\d{1,3}[ -])?\(?\b\d{3}\)?[ -]\d{3}[ -]\d{4}\b|\+\d{1,3}-\d{3}-\d{4}\b/g],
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
  // label's first match, then by rule (masks hold no line break, so lines stay where they were).
  const masked = {}, firstSeen = {};
  const lineOf = (text, offset, first) => {
    let line = first;
    for (let at = text.indexOf('\n'); at >= 0 && at < offset; at = text.indexOf('\n', at + 1)) line++;
    return line;
  };
  let lines = 0, refused = false;
  // Masks the matches of rule `rule` in `text` (lines [first, ...)): over the whole text, or,
  // for a rule that needs a character, only in the lines that hold it (the e-mail rule would
  // otherwise try every word of the block).
  const mask = (text, first, rule) => {
    const [label, re, needs] = rules[rule];
    const replace = (part, at) => part.replace(re, (...args) => {
      if (!masked[label]) firstSeen[label] = [lineOf(text, at + args[args.length - 2], first), rule];
      masked[label] = (masked[label] || 0) + 1;
      return label;
    });
    if (!needs) return replace(text, 0);
    let out = '', from = 0;
    for (let at = text.indexOf(needs); at >= 0;) {
      const start = text.lastIndexOf('\n', at) + 1;
      let end = text.indexOf('\n', at);
      if (end < 0) end = text.length;
      out += text.slice(from, start) + replace(text.slice(start, end), start);
      from = end;
      at = text.indexOf(needs, end);
    }
    return from === 0 ? text : out + text.slice(from);
  };
  eachBlock((text, first, last) => {
    let next = text;
    for (let rule = 0; rule < rules.length; rule++) next = mask(next, first, rule);
    if (next === text) return;
    const before = text.split('\n'), after = next.split('\n');
    for (let k = 0; k < last - first; k++) {
      if (before[k] === after[k]) continue;
      lines++;
      if (refused) continue;
      try {
        document.replaceRange(first + k, 0, first + k, before[k].length, after[k]);
      } catch (e) {
        refused = true;
      }
    }
  }, 131072);
  const parts = Object.keys(masked)
    .sort((a, b) => firstSeen[a][0] - firstSeen[b][0] || firstSeen[a][1] - firstSeen[b][1])
    .map((k) => `${k} x${masked[k]}`);
  const what = refused ? 'would mask' : 'masked';
  app.setStatus(`PII: ${what} ${lines} lines`);
  return `${what} ${lines} lines: ${parts.join(', ') || 'nothing found'}` + (refused ? ' (the document cannot be edited)' : '');
})()
