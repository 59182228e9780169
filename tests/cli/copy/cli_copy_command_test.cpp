// Operations copied as command lines: the quoting survives a real POSIX shell, each builder
// writes its options only when they matter, and the last export round-trips to its format key.
#include "cli/copy/cli_copy_command.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/buffer/clipboard_slot.h"
#include "core/text/text_utf.h"

// Checks the text of copied commands and the state kept for the last export. ShellWord hands
// quoted text to a real sh and returns the word it made of it, so the quoting table is measured
// against the shell itself, while the builder test compares whole command lines. The last test
// puts its own function in the clipboard hook and follows an export from RememberLastExport to the
// copied line; it works on globals, so it clears them at its start and its end.
extern char** environ;

namespace {

// What `sh -c 'printf %s <quoted>'` prints: the word the shell made of the quoted text.
std::string ShellWord(const std::u16string& quoted) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "<pipe failed>";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // printf %s reuses its format for each argument, so a text that the shell split at a blank would
  // come back without the blank and fail the comparison.
  const std::string script = "printf %s " + Utf16ToUtf8(quoted);
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its own write end before it reads: read reports the end only when no
  // writer is left, and the loop below would otherwise wait forever.
  close(pipeFds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(pipeFds[0]);
  // There is a child to wait for only if the spawn worked.
  if (spawned == 0) waitpid(pid, nullptr, 0);
  return out;
}

TEST(CliQuoting, EveryTextComesBackFromTheShellUnchanged) {
  const struct {
    std::u16string text, quoted;
  } cases[] = {
      {u"C:\\My Data\\sales.csv", u"'C:\\My Data\\sales.csv'"},
      {u"/data/sales.csv", u"/data/sales.csv"},
      {u"^(WARN|ERR)$", u"'^(WARN|ERR)$'"},
      {u";", u"';'"},
      {u"", u"''"},
      {u"it's", u"'it'\\''s'"},
      {u"SELECT \"a b\" FROM current WHERE x = '$HOME' AND y = `id`", u""},
      {u"a=b,c:d+e-f_g.h", u"a=b,c:d+e-f_g.h"},
      {u"two\nlines \u00e9\u4e2d", u""},
  };
  for (const auto& c : cases) {
    const std::u16string q = QuoteCliArgument(c.text);
    // An empty expected value skips the exact comparison and leaves only the round trip through
    // the shell. The empty text is the reverse: it must become '' exactly, and the shell is not
    // asked.
    if (!c.quoted.empty()) {
      EXPECT_EQ(q, c.quoted) << Utf16ToUtf8(c.text);
    }
    if (!c.text.empty()) {
      EXPECT_EQ(ShellWord(q), Utf16ToUtf8(c.text)) << Utf16ToUtf8(q);
    }
  }
  // The text has 20 characters and gains only the two quotes; its backslashes are not doubled.
  EXPECT_EQ(QuoteCliArgument(u"C:\\My Data\\sales.csv").size(), 22u);
}

TEST(CliBuilders, OptionsOnlyWhenTheyMatter) {
  EXPECT_EQ(BuildSqlCliCommand(u"/d/a.csv", u"SELECT * FROM current", u""),
            u"quorvex --sql 'SELECT * FROM current' --in /d/a.csv");
  EXPECT_EQ(BuildSqlCliCommand(u"", u"", u"tsv"), u"quorvex --sql '' --format tsv");
  // The column argument counts from 0 and the option from 1, so 2 is written as --column 3. In the
  // next call -1, 0 and a comma leave out the column, invert and delimiter options.
  EXPECT_EQ(BuildFilterCliCommand(u"/d/a.csv", u"^(WARN|ERR)$", 2, 1, u";"),
            u"quorvex --filter '^(WARN|ERR)$' --in /d/a.csv --column 3 --invert --delimiter ';'");
  EXPECT_EQ(BuildFilterCliCommand(u"", u"x", -1, 0, u","), u"quorvex --filter x");
  EXPECT_EQ(BuildConvertCliCommand(u"/d/in.csv", u"/d/my out.tsv", u"tsv", u"\t", u"t1"),
            u"quorvex --convert --in /d/in.csv --out '/d/my out.tsv' --format tsv --delimiter '\t' --table t1");
  // Both column names go into one quoted word because of the blank in the second. The join type is
  // written in lower case, and an inner join, in any case of letters here, gets no --type.
  EXPECT_EQ(BuildJoinCliCommand(u"/d/a.csv", u"/d/b.csv", u"id", u"user id", u"LEFT", u""),
            u"quorvex --join --in /d/a.csv --file2 /d/b.csv --on 'id=user id' --type left");
  EXPECT_EQ(BuildJoinCliCommand(u"a.csv", u"b.csv", u"id", u"id", u"Inner", u"o.csv"),
            u"quorvex --join --in a.csv --file2 b.csv --on id=id --out o.csv");
}

TEST(CliCopy, LastExportAndStatusTexts) {
  G_LastExportInfo = {};
  G_LastCopiedCliCommand.clear();
  std::u16string clip;
  Document_Core::G_SetClipboardText = [&](std::u16string&& t) {
    clip = std::move(t);
    return true;
  };
  EXPECT_EQ(CopyLastExportAsCli(0), u"No recent export operation found to copy as CLI command.");
  EXPECT_EQ(clip, u"");

  const struct {
    const char16_t *label, *key;
  } labels[] = {{u"CSV", u"csv"},           {u"tsv", u"tsv"},        {u"JSON Lines", u"jsonl"},
                {u"Markdown Table", u"md"}, {u"SQL INSERT", u"sql"}, {u"Parquet", u"parquet"},
                {u"Excel XLSX", u"xlsx"}};
  for (const auto& l : labels) EXPECT_EQ(CliFormatKeyOfLabel(l.label, u""), l.key);
  EXPECT_EQ(CliFormatKeyOfLabel(u"Plugin Custom", u"yaml"), u"yaml");

  RememberLastExport(u"/d/in.csv", u"/d/out.jsonl", CliFormatKeyOfLabel(u"json lines", u""), u",", u"", 7);
  // The argument 1 adds the notice to the status text only; the clipboard still gets the bare
  // command.
  EXPECT_EQ(CopyLastExportAsCli(1),
            u"CLI command copied to clipboard (Export) [Notice: document has unsaved changes; CLI operates on disk file]");
  EXPECT_EQ(clip, u"quorvex --convert --in /d/in.csv --out /d/out.jsonl --format jsonl");
  EXPECT_EQ(G_LastCopiedCliCommand, clip);
  EXPECT_EQ(CopyCliCommand(u"", u"SQL", 0), u"");
  EXPECT_EQ(CopyCliCommand(u"quorvex --sql x", u"SQL", 0), u"CLI command copied to clipboard (SQL)");

  // The hook refers to the local clip, so it must be removed before the test returns.
  Document_Core::G_SetClipboardText = nullptr;
  G_LastExportInfo = {};
  G_LastCopiedCliCommand.clear();
}

}  // namespace
