// The read copy of a text store another thread reads (a sort's, a query's, the autosave's): the
// same text as the table, sharing the decoded original and the typed text instead of copying
// them, and unharmed by what the table does afterwards (edits, a reload, being freed).
#include "core/buffer/piece_table_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/buffer/piece_table.h"

namespace {

using Document_Core::PieceTable;

std::u16string Rows(int64_t count) {
  std::u16string text = u"id,status,amount\n";
  for (int64_t i = 0; i < count; ++i) {
    const std::string line = std::to_string(i) + ",ok," + std::to_string(i % 97) + "\n";
    text.append(line.begin(), line.end());
  }
  return text;
}

std::u16string AllText(const PieceTable& pt) { return Document_Core::GetText(pt, 0, Document_Core::GetLength(pt)); }

TEST(CopyTextStoreForReading, AnEditedStoreSharesItsOriginalAndKeepsItsTextWhateverTheTableDoes) {
  PieceTable pt;
  ASSERT_EQ(Document_Core::SetText(pt, Rows(200000), "", 1), 1);
  Document_Core::InsertText(pt, Document_Core::GetLineStart(pt, 1), u"9");
  Document_Core::DeleteRange(pt, Document_Core::GetLineStart(pt, 5000), 3);
  Document_Core::InsertText(pt, Document_Core::GetLength(pt), u"last,edited,1\n");
  const std::u16string expected = AllText(pt);
  const int64_t lines = Document_Core::GetLineCount(pt);

  const std::shared_ptr<const PieceTable> copy = Document_Core::CopyTextStoreForReading(pt);
  ASSERT_TRUE(copy);
  // The copy costs pointers, not the text: its original is the table's own buffer.
  EXPECT_EQ(copy->originalText.data(), pt.originalText.data());
  EXPECT_EQ(AllText(*copy), expected);
  EXPECT_EQ(Document_Core::GetLineCount(*copy), lines);

  // The table goes on: more edits, then a reload with another text, then freed.
  Document_Core::InsertText(pt, 0, u"changed\n");
  EXPECT_EQ(AllText(*copy), expected);
  ASSERT_EQ(Document_Core::SetText(pt, Rows(10), "", 1), 1);
  EXPECT_EQ(AllText(*copy), expected);
  Document_Core::Free(pt);
  EXPECT_EQ(AllText(*copy), expected);
  EXPECT_EQ(Document_Core::GetLineText(*copy, 1), u"90,ok,0");
  EXPECT_EQ(Document_Core::GetLineCount(*copy), lines);
}

// Typed text is shared too: the table's open chunk is sealed for the copy, and what the table
// types afterwards goes elsewhere.
TEST(CopyTextStoreForReading, TypedTextIsSharedAndLaterTypingStaysOutOfTheCopy) {
  PieceTable pt;
  ASSERT_EQ(Document_Core::SetText(pt, u"", "", 1), 1);
  const std::u16string typed(1 << 20, u'a');
  Document_Core::InsertText(pt, 0, typed);
  const std::shared_ptr<const PieceTable> copy = Document_Core::CopyTextStoreForReading(pt);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->addBuffer.Units(0), pt.addBuffer.Units(0));
  for (int i = 0; i < 3; ++i) {  // each insert after the seal: the copy keeps its text
    Document_Core::InsertText(pt, Document_Core::GetLength(pt), u"b");
    Document_Core::InsertText(pt, 1, u"c");
  }
  EXPECT_EQ(AllText(*copy), typed);
  EXPECT_EQ(AllText(pt), u"a" + std::u16string(3, u'c') + std::u16string(typed.size() - 1, u'a') + u"bbb");
  // A second copy shares the first one's chunk and the text typed since.
  const std::shared_ptr<const PieceTable> again = Document_Core::CopyTextStoreForReading(pt);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->addBuffer.Units(0), pt.addBuffer.Units(0));
  EXPECT_EQ(AllText(*again), AllText(pt));
}

}  // namespace
