// The hash join core: kinds, order, header suffixes, keys, quoting, caps, cancels and chunks.
#include "tabular/join/csv_hash_join.h"

#include <random>
#include <utility>
#include <vector>

#include "core/text/text_utf.h"
#include "tabular/join/csv_table_peek.h"
#include "tests/tabular/join/csv_join_fixture.h"

namespace {

// Runs the hash join over small CSV pairs and compares the whole output text, byte for byte as
// UTF-8 in most tests, along with the row count, warning and error code. Most tests go through
// Join, which writes both texts to files, peeks them into the shared table infos and joins into
// the shared result. A test can then change those infos and join again. The later tests build
// larger inputs and work out the expected text with plain loops, or hand lines and headers
// straight to the inner functions without files.
class CsvHashJoin : public CsvJoinTest {
 protected:
  // Peeks both texts written as files and joins them; the whole output as UTF-8.
  std::string Join(const std::string& left, const std::string& right, int64_t kind, int64_t leftKey = 0,
                   int64_t rightKey = 0, int64_t cap = kCsvJoinMaxRows) {
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void and this one returns the text.
    EXPECT_EQ(CsvPeekFile(File("l.csv", left), &l_, 5), 1);
    EXPECT_EQ(CsvPeekFile(File("r.csv", right), &r_, 5), 1);
    // Token 0 and a null cancel callback run the join outside any background operation. The return
    // value is dropped here, so callers look at result_.ok and result_.errorCode.
    CsvBuildHashJoin(&l_, leftKey, &r_, rightKey, kind, &result_, 0, nullptr, cap);
    return Utf16ToUtf8(CsvJoinResultText(result_));
  }
  // Filled by Join but also used directly: a peek holds the path, header and first lines, while
  // the join reads the rows from the path itself.
  CsvTableInfo l_, r_;
  // Reused by every join in a test, so values left by an earlier join must not show through in the
  // next one.
  CsvJoinResult result_;
};

TEST_F(CsvHashJoin, TheFourKindsInTheirOrder) {
  const struct {
    const char* what;
    const char* left;
    // A std::string, unlike the left side, because the UTF-16 case contains zero bytes at which a
    // C string would end. That case passes its length of 18: two mark bytes and eight characters
    // of two bytes.
    std::string right;
    int64_t kind;
    // Matching trims spaces but the fields are written with them. In the blank key case the left
    // key of ",c" and the right key of "  ,z" are both empty once trimmed, so they match and give
    // ",c,  ,z", while a tab before the 2 keeps that row from matching.
    const char* output;
  } cases[] = {
      {"inner", "id,name\n1,Alice\n2,Bob\n3,Carol", "id,city\n1,NYC\n3,LA", CsvJoin_Inner,
       "id,name,id,city\n1,Alice,1,NYC\n3,Carol,3,LA"},
      {"left, duplicates in right order", "id,name\n1,Alice\n2,Bob", "id,city\n1,NYC\n1,Boston\n2,LA", CsvJoin_Left,
       "id,name,id,city\n1,Alice,1,NYC\n1,Alice,1,Boston\n2,Bob,2,LA"},
      {"left keeps the unmatched", "id,name\n1,Alice\n5,Eve", "id,city\n1,NYC", CsvJoin_Left,
       "id,name,id,city\n1,Alice,1,NYC\n5,Eve,,"},
      {"right", "id,name\n1,Alice\n2,Bob\n3,Charlie", "id,city\n1,NYC\n2,Boston\n4,Denver", CsvJoin_Right,
       "id,name,id,city\n1,Alice,1,NYC\n2,Bob,2,Boston\n,,4,Denver"},
      {"full", "id,name\n1,Alice\n2,Bob\n3,Charlie", "id,city\n1,NYC\n2,Boston\n4,Denver", CsvJoin_Full,
       "id,name,id,city\n1,Alice,1,NYC\n2,Bob,2,Boston\n3,Charlie,,\n,,4,Denver"},
      {"another kind joins like inner", "id,name\n1,Alice\n2,Bob", "id,city\n2,LA", 0, "id,name,id,city\n2,Bob,2,LA"},
      {"non-key collisions get suffixes", "id,status,age,name\n1,active,25,Alice\n2,pending,30,Bob",
       "id,status,age,city\n1,verified,25,NYC\n2,unverified,30,LA", CsvJoin_Inner,
       "id,status_left,age_left,name,id,status_right,age_right,city\n1,active,25,Alice,1,verified,25,NYC\n"
       "2,pending,30,Bob,2,unverified,30,LA"},
      {"blank and quoted keys; spaces trimmed, tabs kept", "id,name\n\" 1 \",a\n\t2,b\n,c",
       "id,v\n1,x\n2,y\n  ,z", CsvJoin_Inner, "id,name,id,v\n 1 ,a,1,x\n,c,  ,z"},
      {"keys are exact text", "id,n\n1.0,a\n01,b\nA,c", "id,v\n1,x\na,y", CsvJoin_Inner, "id,n,id,v"},
      {"extra right fields dropped, missing ones empty", "id,n\n1,a\n2,b", "id,v,w\n1,x,y,z\n2", CsvJoin_Inner,
       "id,n,id,v,w\n1,a,1,x,y\n2,b,2,,"},
      {"non-ASCII passes through", "id,n\n1,M\xC3\xBCller", "id,c\n1,Z\xC3\xBCrich", CsvJoin_Inner,
       "id,n,id,c\n1,M\xC3\xBCller,1,Z\xC3\xBCrich"},
      {"a quoted key with a doubled quote", "id,n\n\"a\"\"b\",1", "id,v\n\"a\"\"b\",x\nab,y", CsvJoin_Inner,
       "id,n,id,v\n\"a\"\"b\",1,\"a\"\"b\",x"},
      {"a UTF-16 side", "id,n\n1,a\n2,b", std::string("\xFF\xFEi\0d\0,\0c\0\n\0" "2\0,\0\xFC\0", 18), CsvJoin_Inner,
       "id,n,id,c\n2,b,2,\xC3\xBC"},
      {"semicolons throughout, right fields quoted for them", "id;n\n1;a", "id,c\n1,\"x;y\"", CsvJoin_Inner,
       "id;n;id;c\n1;a;1;\"x;y\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Join(c.left, c.right, c.kind), c.output) << c.what;
    EXPECT_EQ(result_.ok, 1) << c.what;
    EXPECT_EQ(result_.errorCode, 0) << c.what;
  }
  // These three look at the result of the last case, so the semicolon case has to stay at the end
  // of the table. The left side is split by semicolons and the right by commas, and the output
  // takes the left one.
  EXPECT_EQ(result_.delimiter, u";");
  EXPECT_EQ(result_.columnCount, 4);
  EXPECT_EQ(result_.rowCount, 1);
}

TEST_F(CsvHashJoin, TypeWarningCapsAndKeyRange) {
  Join("id,name\n1,Alice\n2,Bob", "id,city\n1,NYC\nx,LA", CsvJoin_Inner);
  EXPECT_EQ(result_.ok, 1);
  // Every left key is a number but the right side has an x. The join still succeeds with the one
  // matching row; the warning only tells that the key columns differ in type.
  EXPECT_EQ(result_.warning, 1);
  EXPECT_EQ(result_.rowCount, 1);

  // Two left rows that each match: the estimate (2) is above a cap of 1, so no row is made.
  EXPECT_EQ(Join("id,n\n1,a\n2,b", "id,c\n1,x\n2,y", CsvJoin_Inner, 0, 0, 1), "");
  EXPECT_EQ(result_.ok, 0);
  EXPECT_EQ(result_.errorCode, CsvJoinError_ResultTooLarge);
  Join("id,n\n1,a\n2,b", "id,c\n1,x\n2,y", CsvJoin_Inner, 0, 0, 2);
  EXPECT_EQ(result_.ok, 1) << "a result of exactly the cap";
  // Two left rows times one right row per key, plus two right rows, gives an estimate of 4, above
  // the cap of 3. The real result would have had two rows, so the refusal comes from the estimate
  // and not from counting output.
  Join("id,n\n1,a\n2,b", "id,c\n1,x\n3,y", CsvJoin_Right, 0, 0, 3);
  EXPECT_EQ(result_.ok, 0) << "right joins add the right rows to the estimate";

  // Keys are zero-based, so with two columns 2 is the first index past the end; the next call
  // tries the other side with an index below zero.
  Join("id,n\n1,a", "id,c\n1,x", CsvJoin_Inner, 2, 0);
  EXPECT_EQ(result_.errorCode, CsvJoinError_KeyOutOfRange);
  Join("id,n\n1,a", "id,c\n1,x", CsvJoin_Inner, 0, -1);
  EXPECT_EQ(result_.errorCode, CsvJoinError_KeyOutOfRange);
}

TEST_F(CsvHashJoin, MissingInputsAndUnreadableFiles) {
  // With no result to write to, the return value is the sole sign of failure. The next call has a
  // result and also gets an error code.
  EXPECT_EQ(CsvBuildHashJoin(&l_, 0, &r_, 0, CsvJoin_Inner, nullptr, 0, nullptr, 10), 0);
  EXPECT_EQ(CsvBuildHashJoin(nullptr, 0, &r_, 0, CsvJoin_Inner, &result_, 0, nullptr, 10), 0);
  EXPECT_EQ(result_.errorCode, CsvJoinError_MissingInput);
  ASSERT_EQ(CsvPeekFile(File("l.csv", "id\n1"), &l_, 5), 1);
  ASSERT_EQ(CsvPeekFile(File("r.csv", "id\n1"), &r_, 5), 1);
  // The peek succeeded, so the info still has its columns and preview. The join must notice by
  // itself that the file cannot be read.
  r_.path = dir_ + "/gone.csv";
  EXPECT_EQ(CsvBuildHashJoin(&l_, 0, &r_, 0, CsvJoin_Inner, &result_, 0, nullptr, 10), 0);
  EXPECT_EQ(result_.ok, 0);
  EXPECT_EQ(result_.errorCode, CsvJoinError_MissingInput);
}

// Asks to stop at the first call, whatever progress it is given.
int64_t CancelAtOnce(int64_t) { return 1; }

TEST_F(CsvHashJoin, CancelsAreCleanAndStaleTokensStop) {
  ASSERT_EQ(CsvPeekFile(File("l.csv", "id\n1\n2"), &l_, 5), 1);
  ASSERT_EQ(CsvPeekFile(File("r.csv", "id\n1\n2"), &r_, 5), 1);
  EXPECT_EQ(CsvBuildHashJoin(&l_, 0, &r_, 0, CsvJoin_Inner, &result_, 0, CancelAtOnce, 10), 0);
  EXPECT_EQ(result_.ok, 0);
  // A cancel is told from a failure by this pair: ok is 0 and the error code is 0 too, so a caller
  // has no error to show.
  EXPECT_EQ(result_.errorCode, 0);

  const int64_t token = BeginBackgroundOp(kOpCsvJoin);
  // The cancel is recorded before the join begins, so the join has to look at its token's state
  // and not wait for a new signal.
  RequestBackgroundCancel(token);
  EXPECT_EQ(CsvBuildHashJoin(&l_, 0, &r_, 0, CsvJoin_Inner, &result_, token, nullptr, 10), 0);
  EXPECT_EQ(result_.errorCode, 0);
  EndBackgroundOp(token);
  // Beginning a sort replaces the join as the current operation, which leaves the old token stale
  // although nobody canceled it again.
  const int64_t other = BeginBackgroundOp(kOpCsvSort);
  EXPECT_EQ(CsvBuildHashJoin(&l_, 0, &r_, 0, CsvJoin_Inner, &result_, token, nullptr, 10), 0) << "not kind 9";
  EndBackgroundOp(other);
  // A fresh token of the right kind lets the same inputs join, which shows that the refusals above
  // came from the token and left nothing behind.
  const int64_t current = BeginBackgroundOp(kOpCsvJoin);
  EXPECT_EQ(CsvBuildHashJoin(&l_, 0, &r_, 0, CsvJoin_Inner, &result_, current, nullptr, 10), 1);
  EndBackgroundOp(current);
}

TEST_F(CsvHashJoin, LongOutputsComeInChunksThatMakeTheWholeText) {
  std::string left = "id,pad\n", right = "id,v\n";
  // Wide padding makes each output row about 222 bytes, so 6000 rows come to some 1.3 MB and need
  // more than one chunk.
  const std::string pad(200, 'p');
  for (int i = 0; i < 6000; ++i) {
    left += std::to_string(i) + "," + pad + "\n";
    // The field reads as q,"0 for row 0. It holds both a comma and a quote, so the output must
    // quote it and double the quote again.
    right += std::to_string(i) + ",\"q,\"\"" + std::to_string(i) + "\"\n";
  }
  const std::string all = Join(left, right, CsvJoin_Inner);
  ASSERT_EQ(result_.ok, 1);
  EXPECT_EQ(result_.rowCount, 6000);
  // A result in several chunks leaves text empty; CsvJoinResultText gives the whole text in either
  // form.
  EXPECT_TRUE(result_.text.empty());
  ASSERT_GE(result_.chunks.size(), 2u);
  for (size_t i = 0; i + 1 < result_.chunks.size(); ++i)
    EXPECT_GE(int64_t(result_.chunks[i].size()), kCsvJoinChunkBytes);
  EXPECT_GT(int64_t(all.size()), kCsvJoinChunkBytes);
  // The last 24 characters are 8 of padding, 6 for the id between its commas and 10 for the quoted
  // field, so a cut or missing tail shows here.
  EXPECT_EQ(all.substr(all.size() - 24), std::string(pad.substr(0, 8)) + ",5999,\"q,\"\"5999\"");
  // An empty line would mean that a line break was written twice where two chunks meet.
  EXPECT_EQ(all.find("\n\n"), std::string::npos);

  Join("id\n1", "id\n1", CsvJoin_Inner);
  // A short result after a long one has a single chunk and the text filled in as well, with no
  // chunks left from before.
  ASSERT_EQ(result_.chunks.size(), 1u);
  EXPECT_EQ(result_.text, u"id,id\n1,1");
}

TEST_F(CsvHashJoin, ManyLeftRowsAreProbedInPartsAndStayInOrder) {
  // Enough rows for the probe and the keying to run in parts; every third right row has no left
  // partner.
  std::string left = "id,n\n", right = "id,v\n", expected = "id,n,id,v";
  // Kept apart because a full join puts the unmatched right rows after all left rows, in right
  // order.
  std::string unmatchedRight;
  for (int i = 0; i < 90000; ++i) left += std::to_string(i) + ",l" + std::to_string(i) + "\n";
  for (int i = 0; i < 90000; ++i) {
    const int id = i % 3 == 2 ? 100000 + i : i;
    // Some right keys quoted, which read as the same keys in every part.
    const std::string key = i % 5 == 0 ? "\"" + std::to_string(id) + "\"" : std::to_string(id);
    right += key + ",r" + std::to_string(i) + "\n";
    if (id >= 100000) unmatchedRight += "\n,," + std::to_string(id) + ",r" + std::to_string(i);
  }
  for (int i = 0; i < 90000; ++i)
    expected += "\n" + std::to_string(i) + ",l" + std::to_string(i) +
                (i % 3 == 2 ? std::string(",,") : "," + std::to_string(i) + ",r" + std::to_string(i));
  EXPECT_EQ(Join(left, right, CsvJoin_Full), expected + unmatchedRight);
  // Each left row gives exactly one row, matched or not, and the 30000 right rows with ids from
  // 100000 up follow them.
  EXPECT_EQ(result_.rowCount, 90000 + 30000);
  // Quoted numbers count as numbers, so the two key columns agree in type.
  EXPECT_EQ(result_.warning, 0);
  // A chunk is closed soon after it reaches its size. Rows here are under 64 bytes, so none may
  // run over by more than about one row.
  for (const std::string& chunk : result_.chunks) EXPECT_LT(int64_t(chunk.size()), kCsvJoinChunkBytes + 64);
}

// Keys repeated on both sides, drawn under a fixed seed: every kind gives what a nested loop over
// the rows gives (left order, then each key's right rows in their order, then the unmatched
// right rows), and the cap's worst case counts the most rows any one key has.
TEST_F(CsvHashJoin, RepeatedKeysJoinAsANestedLoopDoesAndTheCapCountsTheLargestKey) {
  // The generator's sequence is fixed by the standard, and taking remainders keeps the data the
  // same on every library, which a distribution class would not promise.
  std::mt19937 random(20261229);
  std::vector<std::pair<int, std::string>> left, right;
  for (int i = 0; i < 3000; ++i) left.emplace_back(10 + int(random() % 700), "l" + std::to_string(i));
  for (int i = 0; i < 2000; ++i) right.emplace_back(10 + int(random() % 900), "r" + std::to_string(i));
  // With the 40 rows below this makes 41 on key 5. No left row in the loop has that key, so right
  // and full joins must list all of them as unmatched.
  right.emplace_back(5, "many");
  for (int i = 0; i < 40; ++i) right.emplace_back(5, "five" + std::to_string(i));
  std::string leftText = "id,n\n", rightText = "id,v\n";
  for (const auto& [k, v] : left) leftText += std::to_string(k) + "," + v + "\n";
  for (const auto& [k, v] : right) rightText += std::to_string(k) + "," + v + "\n";
  for (const int64_t kind : {CsvJoin_Inner, CsvJoin_Left, CsvJoin_Right, CsvJoin_Full}) {
    std::string expected = "id,n,id,v";
    // Marks right rows rather than keys, and is read only for the kinds that list unmatched right
    // rows.
    std::vector<bool> matched(right.size(), false);
    int64_t rows = 0;
    for (const auto& [k, v] : left) {
      bool any = false;
      for (size_t j = 0; j < right.size(); ++j)
        if (right[j].first == k) {
          expected += "\n" + std::to_string(k) + "," + v + "," + std::to_string(k) + "," + right[j].second;
          matched[j] = any = true;
          ++rows;
        }
      if (!any && (kind == CsvJoin_Left || kind == CsvJoin_Full)) {
        expected += "\n" + std::to_string(k) + "," + v + ",,";
        ++rows;
      }
    }
    if (kind == CsvJoin_Right || kind == CsvJoin_Full)
      for (size_t j = 0; j < right.size(); ++j)
        if (!matched[j]) {
          expected += "\n,," + std::to_string(right[j].first) + "," + right[j].second;
          ++rows;
        }
    EXPECT_EQ(Join(leftText, rightText, kind), expected) << "kind " << kind;
    EXPECT_EQ(result_.rowCount, rows) << "kind " << kind;
  }
  // Key 5 has 41 right rows (the drawn keys start at 10): two left rows on it may give 82, so a
  // cap of 81 refuses the join.
  const std::string twoFives = "id,n\n5,a\n5,b\n";
  Join(twoFives, rightText, CsvJoin_Inner, 0, 0, 81);
  EXPECT_EQ(result_.errorCode, CsvJoinError_ResultTooLarge);
  Join(twoFives, rightText, CsvJoin_Inner, 0, 0, 82);
  EXPECT_EQ(result_.ok, 1);
  // Both left rows use the largest key, so here the worst case and the real row count are the same
  // 82.
  EXPECT_EQ(result_.rowCount, 82);
}

TEST_F(CsvHashJoin, DelimiterBeyondAscii) {
  // Keys and rows of a side split by a character that is more than one UTF-8 byte.
  CsvTableInfo left, right;
  // The section sign takes two bytes in UTF-8, so a split that compares single bytes would cut
  // fields in the wrong place.
  left.delimiter = right.delimiter = u"\u00a7";
  left.columns = {u"id", u"n"};
  right.columns = {u"id", u"c"};
  left.columnCount = right.columnCount = 2;
  // These hold data lines only; the header comes from the columns set above.
  CsvJoinLines leftLines, rightLines;
  for (const char16_t* line : {u"1\u00a7a", u"\" 2 \"\u00a7b\u00a7extra"}) leftLines.push_back(line);
  for (const char16_t* line : {u"2\u00a7x", u"1\u00a7y\u00a7"}) rightLines.push_back(line);
  ASSERT_EQ(CsvBuildHashJoinFromLines(&left, 0, leftLines, &right, 0, rightLines, CsvJoin_Inner, &result_, 0, nullptr,
                                      kCsvJoinMaxRows),
            1);
  // The quoted key matches 2 after trimming yet is written with its spaces and without quotes. The
  // extra left field and the empty one after the last right delimiter are dropped, as each side
  // has two columns.
  EXPECT_EQ(CsvJoinResultText(result_), u"id\u00a7n\u00a7id\u00a7c\n1\u00a7a\u00a71\u00a7y\n 2 \u00a7b\u00a72\u00a7x");
}

TEST_F(CsvHashJoin, HeaderPlaceholdersAndRowFormatting) {
  CsvTableInfo left, right;
  left.columnCount = 2;
  right.columnCount = 1;
  // With a column count but no names, each column gets its side and its number counted from 1.
  EXPECT_EQ(CsvJoin_BuildHeader(left, 0, right, 0, u",", u"_l", u"_r"), u"left1,left2,right1");
  left.columns = {u"id", u"a,b"};
  right.columns = {u"a,b", u"id"};
  // The suffix is added before quoting, so it lands inside the quotes. Both id columns are the
  // keys and keep their name.
  EXPECT_EQ(CsvJoin_BuildHeader(left, 0, right, 1, u",", u"_l", u"_r"), u"id,\"a,b_l\",\"a,b_r\",id");
  // Each side is filled up or cut to its column count: two left fields become three, and the empty
  // right line adds two more, five in all.
  EXPECT_EQ(CsvJoin_FormatRow(u"1;\"x\"\"y\"", u";", 3, u"", u",", 2, 0, u","), u"1,\"x\"\"y\",,,");
  EXPECT_EQ(CsvJoin_FormatRow(u"", u",", 2, u"a\tb\tc", u"\t", 2, 1, u","), u",,a,b");
}

}  // namespace
