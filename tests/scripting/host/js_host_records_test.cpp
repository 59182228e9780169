// csv.query's answer built straight into the script's array: for every text, the rows must be
// what JSON.parse makes of it (keys, their order, values, attributes, prototype) or the same
// error, whether the direct build takes the text or leaves it to the parser.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/scripting/host/fake_hosts.h"

namespace {

using JsHostRecordsTest = EditorContextTest;

// The text as a JavaScript string literal.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

constexpr char kDescribe[] =
    "function describe(make) {"
    "  var v; try { v = make(); } catch (e) { return 'threw ' + String(e); }"
    "  if (!Array.isArray(v)) return 'value ' + JSON.stringify(v);"
    "  return v.length + ' ' + v.map(function (o) {"
    "    return (Object.getPrototypeOf(o) === Object.prototype) + ':' + Reflect.ownKeys(o).map(function (k) {"
    "      var d = Object.getOwnPropertyDescriptor(o, k);"
    "      return JSON.stringify(k) + '=' + typeof d.value + ' ' + escape(d.value) + (d.writable ? 'w' : '') + (d.enumerable ? 'e' : '') +"
    "             (d.configurable ? 'c' : '');"
    "    }).join(',');"
    "  }).join('|');"
    "}";

TEST_F(JsHostRecordsTest, RowsAreWhatJsonParseMakesOfTheAnswer) {
  Eval(context, kDescribe);
  ASSERT_EQ(Eval(context, "typeof describe"), "function");
  const char* answers[] = {
      "[]",
      R"([{"a":"1","b":"x,y"},{"a":"2","b":""}])",
      R"([{"":"e","a":"1","a":"2"},{"":"f","a":"3","a":"4"}])",  // empty and repeated names
      R"([{"b":"1","1":"x","0":"y"}])",                          // index-like names come first
      R"([{"__proto__":"p","constructor":"c","toString":"t"}])",
      R"([{"t":"q\"b\\s\/\b\f\n\r\t\u0001\u00e9\ud83d\ude00\ud800 end"}])",
      "[{\"\xC3\xA9\":\"\xC3\xBC raw \xE2\x9C\x93\",\"k\":\"\\u00e9x\"}]",
      "[{\"a\":\"\xFF\xE2\x82\"},{\"a\":\"ok\"}]",  // ill-formed bytes
      "[{\"a\":\"line one\\nline two\"},{\"a\":\"\"}]",
      R"([{},{}])",
      // Texts the direct build leaves to the parser.
      R"([{"a":"1"},{"b":"1"}])",
      R"([{"a":"1"},{"a":"1","b":"2"}])",
      R"([{"a":"1","b":"2"},{"a":"1"}])",
      R"([{"a":"1"},{"\u0061":"2"}])",
      R"([ {"a":"1"} ])",
      R"([{"a":"1"}] )",
      R"([{"a":1}])",
      R"([{"a":"1","n":null}])",
      R"([{"a":{"b":"c"}}])",
      R"("x")",
      // Errors.
      R"([{"a":"1"},])",
      R"([{"a":"1"})",
      R"([{"a":"1"}]x)",
      "[{\"a\":\"\x01\"}]",
      R"([{"a":"\u12"}])",
      R"([{"a":"\q"}])",
      R"([{"a"})",
      "[{\"a\":\"1\"}",
  };
  std::vector<std::string> texts(std::begin(answers), std::end(answers));
  // Many rows of a few repeated values beside unique ones, past the first guess of their room.
  std::string many = "[";
  const char* states[] = {"ok", "pending", "failed", "x\\ny", "\u00e9t\u00e9"};
  for (int i = 0; i < 3000; ++i) {
    const std::string state = states[(i * 7) % 5], id = std::to_string(i);
    many += (i ? ",{" : "{") + std::string("\"state\":\"") + state + "\",\"id\":\"" + (i < 3 ? "" : id + id) +
            "\",\"again\":\"" + state + "\"}";
  }
  texts.push_back(many + "]");
  for (const std::string& answer : texts) {
    host.text = answer;
    const std::string direct = Eval(context, "describe(function () { return csv.query('q'); })");
    const std::string parsed = Eval(context, "describe(function () { return JSON.parse(" + Literal(answer) + "); })");
    EXPECT_EQ(direct, parsed) << answer;
    EXPECT_EQ(host.lastCall(), "query(q)");
  }
  host.text = R"([{"__proto__":"p","a":"1","a":"2"}])";
  EXPECT_EQ(Eval(context, "var r = csv.query('q'); Object.keys(r[0]).join() + ' ' + r[0].a + ' ' + r[0].__proto__"),
            "__proto__,a 2 p");
}

}  // namespace
