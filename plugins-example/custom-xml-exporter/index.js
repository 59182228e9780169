// Writes each row as <record> with one element per column, named after its header.
function escapeText(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}
var names = [];
var namesFor = null;
function elementNames(headers) {
  if (namesFor === headers.join('\u0001')) return names;
  namesFor = headers.join('\u0001');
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
