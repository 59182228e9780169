// Text made ready for one insert: its line breaks normalised to the document's and the line
// starts inside it found.
//
// A large paste is prepared on a worker thread (PrepareText polls its caller so that the work
// shows progress and can stop); the piece table then takes the prepared text over without
// copying or scanning it again (InsertPrepared in piece_table.h). NormalizeLineBreaks is the same
// normalisation for the small texts inserted at once. Any thread: nothing here touches a table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/buffer/line_start_index.h"

namespace Document_Core {

struct PreparedText {
  std::shared_ptr<const std::u16string> text;  // never null once prepared
  LineStartIndex lineStarts;                   // the offset after every LF of the text, relative
  int64_t breaks = 0;                          // lineStarts.size()
  int64_t tailLength = 0;                      // units after the last LF (the whole text without one)
  // False only when the text is known to hold no tab (PrepareText looks, on its thread).
  bool mayHoldTab = true;
};

// Every line break of the text (LF, CR LF, a lone CR) becomes LF, or CR LF when crlf. A text
// that needs no change comes back as it is, without a copy.
std::u16string NormalizeLineBreaks(std::u16string text, bool crlf);

// Units of source text between two polls of PrepareText.
inline constexpr int64_t kPreparePollUnits = int64_t(1) << 20;

// NormalizeLineBreaks of the source into out.text (always a text of its own) with the line starts
// found on the way, and whether it holds a tab. poll(done, total) runs every kPreparePollUnits
// units of the source; when it answers false the work stops and the answer is false (out is then
// empty). False too when memory ran out.
bool PrepareText(std::u16string_view source, bool crlf, PreparedText& out,
                 const std::function<bool(int64_t done, int64_t total)>& poll);

// The line starts of a text already in its final form (a redo inserting it again).
PreparedText PrepareFinalText(std::shared_ptr<const std::u16string> text);

}  // namespace Document_Core
