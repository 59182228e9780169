// What the value inspector window shows of an analysed value (search/inspect/value_inspector.h): its
// title and info line, the texts of the Overview, Decoded and Timestamp tabs, the JWT header
// line and claim rows, the outline of a JSON value, and the text "Copy Decoded Value" copies.
// Plain functions of the record, so the window only places them. Texts end their lines with
// CR LF, as the window's read-only fields take them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "search/inspect/value_inspector.h"

std::u16string InspectorWindowTitle(const InspectorResult& result);
std::u16string InspectorInfoLine(const InspectorResult& result);
std::u16string InspectorOverviewText(const InspectorResult& result);
std::u16string InspectorJwtHeaderLine(const InspectorResult& result);
// (Claim, Decoded Value) rows; for a value that is not a token the one explaining row.
std::vector<std::pair<std::u16string, std::u16string>> InspectorClaimRows(const InspectorResult& result);
std::u16string InspectorDecodedText(const InspectorResult& result);
std::u16string InspectorTimestampText(const InspectorResult& result);
// The first of: the JSON text, the token's payload, the URL-decoded text, the Base64-decoded
// text (each when found and not empty), the UTC time of an epoch value, else the raw value.
std::u16string InspectorCopyDecodedText(const InspectorResult& result);

// One line of the JSON outline: its text and its depth (0 for the top item).
struct JsonTreeItem {
  std::u16string text;
  int depth = 0;
};
// The value under the label, in outline order: an object as label + " { }" with its members
// below (labelled with their names), an array as label + " [ N items ]" with its elements
// ("[0]", "[1]" ...), a string as label + ": " + the text in double quotes, a number, true,
// false or null as label + ": " + the value. Stops at kJsonDocumentMaxDepth levels.
void JsonInspectorTreeItems(const JsonValue& value, const std::u16string& label, int depth,
                            std::vector<JsonTreeItem>& out);
