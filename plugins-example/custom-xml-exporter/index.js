// Writes each row as <record> with one element per column, named after its header.
var special = /[&<>]/;
function escapeText(text) {
  text = String(text);
  if (!special.test(text)) return text;
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}
// The element names are made once for a header row and kept while the headers stay the same.
var names = [];
var namesFor = [];
function sameHeaders(headers) {
  if (headers.length !== namesFor.length) return false;
  for (var i = 0; i < headers.length; i++) if (headers[i] !== namesFor[i]) return false;
  return true;
}
function elementNames(headers) {
  if (sameHeaders(headers)) return names;
  namesFor = headers.slice();
  names = headers.map(function (h, i) {
    var n = String(h).replace(/[^A-Za-z0-9_.-]/g, '_');
    if (!/^[A-Za-z_]/.test(n)) n = '_' + n;
    return n === '_' ? 'col' + (i + 1) : n;
  });
  return names;
}
plugin.registerExporter({
  id: 'xml-records',
  label: 'XML Records (*.xml)',
  fileExtension: 'xml',
  serializeRow: function (values, headers) {
    var n = elementNames(headers);
    var out = '<record>';
    for (var i = 0; i < values.length; i++) {
      var name = n[i] || 'col' + (i + 1);
      out += '<' + name + '>' + escapeText(values[i]) + '</' + name + '>';
    }
    return out + '</record>\n';
  }
});
