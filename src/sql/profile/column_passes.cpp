// ProfileByPasses: the statements over all columns at once and the reading of their answers.
#include "sql/profile/column_passes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "core/text/number_text.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/profile/column_analysis.h"
#include "sql/profile/profile_answer.h"
#include "sql/profile/statement_pool.h"

namespace {

// What the summary computes for a column, and which of the one-column statements the engine
// accepts for it, by the column's type.
enum class Kind { Text, Flag, Number, Day, Clock, Moment };

struct KindOfType {
  const char* type;
  Kind kind;
};
constexpr KindOfType kKinds[] = {{"VARCHAR", Kind::Text},    {"BOOLEAN", Kind::Flag},  {"TINYINT", Kind::Number},
                                 {"SMALLINT", Kind::Number}, {"INTEGER", Kind::Number}, {"BIGINT", Kind::Number},
                                 {"FLOAT", Kind::Number},    {"DOUBLE", Kind::Number},  {"DATE", Kind::Day},
                                 {"TIME", Kind::Clock},      {"TIMESTAMP", Kind::Moment},
                                 {"TIMESTAMP WITH TIME ZONE", Kind::Moment}};

bool KindOf(const std::string& type, Kind& kind) {
  for (const KindOfType& known : kKinds)
    if (type == known.type) {
      kind = known.kind;
      return true;
    }
  return false;
}

bool HasAverage(Kind kind) { return kind != Kind::Text && kind != Kind::Flag; }  // and the quartiles
bool HasDeviation(Kind kind) { return kind == Kind::Number; }
// The number statement's bucket arithmetic binds for these (a timestamp's span is an interval,
// which does not divide); the text statement's trim binds only for text.
bool HasHistogram(Kind kind) { return kind == Kind::Number || kind == Kind::Day; }
bool HasValueCounts(Kind kind) { return kind == Kind::Text; }

// Above this many distinct values (the summary's estimate) a text column's values are counted by
// their hash, in a statement of their own: a map of every value would not fit.
constexpr int64_t kFewValues = 100000;

// The figures pass: per column, in this order.
enum Figure { kMin, kMax, kDistinct, kAverage, kDeviation, kQ25, kQ50, kQ75, kQ95, kNullShare, kFigures };

std::string Identifier(const std::string& name) { return Utf16ToUtf8(SqlQuotedIdentifier(Utf8ToUtf16(name))); }
std::string Quoted(const std::string& text) { return "'" + SqlSingleQuotedBody(std::string_view(text)) + "'"; }

// The summary's aggregates, each quantile from one sketch per column, cast to text outside.
std::string FiguresQuery(const std::vector<ColumnProfile>& columns, const std::vector<Kind>& kinds,
                         const std::string& source) {
  std::string inner = "SELECT count(*) AS n", outer = "SELECT n";
  for (size_t k = 0; k < columns.size(); ++k) {
    const std::string q = Identifier(columns[k].name), at = std::to_string(k);
    inner += ", min(" + q + ") AS mn" + at + ", max(" + q + ") AS mx" + at + ", approx_count_distinct(" + q + ") AS ad" +
             at + ", count(" + q + ") AS nn" + at;
    outer += ", CAST(mn" + at + " AS VARCHAR), CAST(mx" + at + " AS VARCHAR), ad" + at;
    if (HasAverage(kinds[k])) {
      inner += ", avg(" + q + ") AS av" + at + ", approx_quantile(" + q + ", [0.25, 0.5, 0.75, 0.95]) AS qs" + at;
      outer += ", CAST(av" + at + " AS VARCHAR)";
    } else {
      outer += ", NULL";
    }
    if (HasDeviation(kinds[k])) {
      inner += ", stddev(" + q + ") AS sd" + at;
      outer += ", CAST(sd" + at + " AS VARCHAR)";
    } else {
      outer += ", NULL";
    }
    for (int i = 1; i <= 4; ++i)
      outer += HasAverage(kinds[k]) ? ", CAST(qs" + at + "[" + std::to_string(i) + "] AS VARCHAR)" : ", NULL";
    outer += ", CAST(CASE WHEN n > 0 THEN (1.0 - CAST(nn" + at + " AS DOUBLE) / CAST(n AS DOUBLE)) * 100.0 ELSE NULL END AS "
             "DECIMAL(9,2))";
  }
  return outer + " FROM (" + inner + " FROM " + source + ");";
}

// The number statement's bucket of a value, with the bounds the figures pass found.
std::string BucketExpression(const std::string& q, const ColumnProfile& column) {
  const std::string lo = "CAST(" + Quoted(column.min) + " AS " + column.type + ")";
  const std::string hi = "CAST(" + Quoted(column.max) + " AS " + column.type + ")";
  return "CASE WHEN " + hi + " = " + lo + " THEN 0 ELSE LEAST(9, CAST(floor(10.0 * (" + q + " - " + lo + ") / NULLIF(" +
         hi + " - " + lo + ", 0)) AS BIGINT)) END";
}

// A value the text statement leaves out of the top values: NULL, or nothing but what trim takes
// (trim runs only when the first byte is not a printable ASCII character other than the space).
std::string BlankTest(const std::string& q) {
  return "(" + q + " IS NULL OR (NOT (" + q + " >= '!' AND " + q + " < chr(127)) AND trim(" + q + ") = ''))";
}

// One pass for the histograms and the few-valued text columns: each an ungrouped histogram (a
// bucket's NULL rows filtered out: LEAST would put them in the last bucket), then one row per
// bucket or value, the values ranked as the text statement ranks them, with the column's counts.
std::string CountsQuery(const std::vector<ColumnProfile>& columns, const std::vector<int64_t>& buckets,
                        const std::vector<int64_t>& valued, const std::string& source) {
  std::string maps, entries;
  auto entry = [&](int64_t k, const std::string& label, const std::string& isNumber, const std::string& eligible) {
    const std::string at = std::to_string(k);
    if (!entries.empty()) entries += " UNION ALL ";
    entries += "SELECT " + at + " AS col, " + label + " AS label, struct_extract(x, 'value') AS cnt, " + isNumber +
               " AS isnum, " + eligible + " AS eligible FROM (SELECT unnest(map_entries(h" + at + ")) AS x FROM h)";
  };
  for (int64_t k : buckets) {
    const std::string q = Identifier(columns[static_cast<size_t>(k)].name);
    if (!maps.empty()) maps += ", ";
    maps += "histogram(" + BucketExpression(q, columns[static_cast<size_t>(k)]) + ") FILTER (WHERE " + q +
            " IS NOT NULL) AS h" + std::to_string(k);
    entry(k, "CAST(struct_extract(x, 'key') AS VARCHAR)", "false", "true");
  }
  for (int64_t k : valued) {
    if (!maps.empty()) maps += ", ";
    maps += "histogram(" + Identifier(columns[static_cast<size_t>(k)].name) + ") AS h" + std::to_string(k);
    const std::string key = "struct_extract(x, 'key')";
    entry(k, key, "TRY_CAST(" + key + " AS DOUBLE) IS NOT NULL", key + " IS NOT NULL AND trim(" + key + ") <> ''");
  }
  return "WITH h AS MATERIALIZED (SELECT " + maps + " FROM " + source + "), e AS (" + entries +
         ") SELECT col, label, cnt, eligible, valid, conflicts FROM (SELECT col, label, cnt, eligible, sum(CASE WHEN "
         "isnum THEN cnt ELSE 0 END) OVER w AS valid, sum(CASE WHEN NOT isnum AND eligible THEN cnt ELSE 0 END) OVER w "
         "AS conflicts, row_number() OVER (PARTITION BY col ORDER BY eligible DESC, cnt DESC, label) AS rank FROM e "
         "WINDOW w AS (PARTITION BY col)) WHERE rank <= 10 ORDER BY col, rank;";
}

// A many-valued text column: its rows grouped by the hash of the value (blank values apart), the
// counts of the text statement, the largest group count and the three largest groups.
std::string HashedCountsQuery(const std::string& q, const std::string& source) {
  return "SELECT valid, conflicts, total, top_cnt, unnest(coalesce(top, [NULL::STRUCT(h UBIGINT, c BIGINT)]), recursive "
         ":= true) FROM (SELECT coalesce(sum(cnt) FILTER (WHERE n), 0) AS valid, coalesce(sum(cnt) FILTER (WHERE NOT n "
         "AND k IS NOT NULL), 0) AS conflicts, coalesce(sum(cnt), 0) AS total, max(cnt) FILTER (WHERE k IS NOT NULL) AS "
         "top_cnt, max_by(struct_pack(h := k, c := cnt), cnt, 3) FILTER (WHERE k IS NOT NULL) AS top FROM (SELECT k, n, "
         "count(*) AS cnt FROM (SELECT CASE WHEN " +
         BlankTest(q) + " THEN NULL ELSE hash(" + q + ") END AS k, TRY_CAST(" + q +
         " AS DOUBLE) IS NOT NULL AS n FROM " + source + ") GROUP BY ALL));";
}

// Every value comes once: any three non-blank values are the top three.
std::string FirstValuesQuery(const std::string& q, const std::string& source) {
  return "SELECT " + q + " FROM " + source + " WHERE NOT " + BlankTest(q) + " LIMIT 3;";
}

// The values of the given hashes: the smallest and largest of each (two differ only when two
// values share a hash).
std::string HashedValuesQuery(const std::string& q, const std::vector<std::string>& hashes, const std::string& source) {
  std::string list;
  for (const std::string& hash : hashes) list += (list.empty() ? "" : ", ") + std::string("CAST(") + Quoted(hash) + " AS UBIGINT)";
  return "SELECT CAST(hash(" + q + ") AS VARCHAR), min(" + q + "), max(" + q + ") FROM " + source + " WHERE hash(" + q +
         ") IN (" + list + ") GROUP BY 1;";
}

bool Canceled(const std::atomic<int64_t>* cancel) { return cancel && cancel->load() != 0; }

struct Passes {
  const ColumnPassesRun& run;
  std::string source;  // the file as every pass reads it
  std::vector<ColumnProfile> columns;
  std::vector<Kind> kinds;
  int64_t rows = 0;
  std::vector<ColumnAnalysis> analyses;

  // Runs the statements, up to width side by side (a full pass over the file keeps every core of
  // the engine busy: two side by side only fight for them, the more so on a loaded machine);
  // false when one failed or the run was canceled.
  bool RunAll(const std::vector<std::string>& statements,
              const std::function<bool(ProfileAnswer&, int64_t index)>& read, int width, bool& canceled) {
    std::mutex lock;
    bool failed = false;
    auto task = [&](duckdb_connection connection, DuckDbConnectionPlace& place, int64_t index) {
      if (Canceled(run.cancel)) return;
      ProfileAnswer answer;
      const bool ok = answer.Run(connection, statements[static_cast<size_t>(index)], &place) && read(answer, index);
      if (!ok) {
        std::lock_guard<std::mutex> guard(lock);
        failed = true;
      }
    };
    const bool finished = RunStatementPool(run.instance, static_cast<int64_t>(statements.size()), width, task, nullptr,
                                           run.cancel);
    canceled = !finished || Canceled(run.cancel);
    return !canceled && !failed;
  }

  bool ReadFigures(ProfileAnswer& answer) {
    if (answer.Rows() != 1) return false;
    std::string cell;
    if (answer.Cell(0, 0, cell)) rows = LeadingInt(cell);
    for (size_t k = 0; k < columns.size(); ++k) {
      ColumnProfile& column = columns[k];
      const int64_t at = 1 + static_cast<int64_t>(k) * kFigures;
      std::string* texts[kFigures] = {&column.min, &column.max, nullptr,        &column.mean,       &column.std,
                                      &column.q25, &column.median, &column.q75, &analyses[k].q95, nullptr};
      for (int i = 0; i < kFigures; ++i)
        if (texts[i] && answer.Cell(at + i, 0, cell)) *texts[i] = cell;
      if (answer.Cell(at + kDistinct, 0, cell)) column.distinctHll = LeadingInt(cell);
      column.totalRows = rows;
      if (answer.Cell(at + kNullShare, 0, cell)) {
        column.nullPct = LeadingDouble(cell);
        column.nullCount = std::llround(static_cast<double>(rows) * column.nullPct / 100.0);
      }
      CapDistinctEstimate(column);
    }
    return true;
  }

  bool ReadCounts(ProfileAnswer& answer) {
    std::string col, label, count, eligible, valid, conflicts;
    for (int64_t row = 0; row < answer.Rows(); ++row) {
      if (!answer.Cell(0, row, col) || !answer.Cell(2, row, count)) continue;
      const int64_t k = LeadingInt(col);
      if (k < 0 || k >= static_cast<int64_t>(columns.size())) return false;
      ColumnAnalysis& analysis = analyses[static_cast<size_t>(k)];
      if (HasHistogram(kinds[static_cast<size_t>(k)])) {
        const int64_t bin = answer.Cell(1, row, label) ? LeadingInt(label) : -1;
        if (bin >= 0 && bin <= 9) analysis.bins[bin] = LeadingInt(count);
        continue;
      }
      if (answer.Cell(4, row, valid) && answer.Cell(5, row, conflicts)) {
        analysis.valid = LeadingInt(valid);
        analysis.conflicts = LeadingInt(conflicts);
      }
      if (analysis.top.size() < 3 && answer.Cell(3, row, eligible) && eligible == "true" && answer.Cell(1, row, label))
        analysis.top.emplace_back(label, LeadingInt(count));
    }
    return true;
  }

  // A many-valued column's counts; the hashes of its top groups go to hashes (none when every
  // value comes once).
  bool ReadHashedCounts(ProfileAnswer& answer, ColumnAnalysis& analysis, std::vector<std::pair<std::string, int64_t>>& top,
                        int64_t& most) {
    std::string a, b, c, hash, count;
    if (answer.Rows() < 1 || !answer.Cell(0, 0, a) || !answer.Cell(1, 0, b) || !answer.Cell(2, 0, c)) return false;
    analysis.valid = LeadingInt(a);
    analysis.conflicts = LeadingInt(b);
    most = answer.Cell(3, 0, a) ? LeadingInt(a) : 0;
    for (int64_t row = 0; row < answer.Rows(); ++row)
      if (answer.Cell(4, row, hash) && answer.Cell(5, row, count)) top.emplace_back(hash, LeadingInt(count));
    return true;
  }

  // A CSV file is detected once, here: the passes then read it with the settings found (the
  // detection costs a pass over the file's start, and some more, every time).
  bool Detect(bool& canceled) {
    const std::string sniff = DataProfileSql::SniffQuery(run.options);
    if (DataProfileSql::ReadsParquet(run.options) || sniff.empty()) return true;
    auto read = [&](ProfileAnswer& answer, int64_t) {
      DataProfileSql::CsvSettings settings;
      std::string* texts[] = {&settings.delimiter, &settings.quote, &settings.escape, &settings.newLine, &settings.comment};
      std::string cell;
      if (answer.Rows() != 1) return true;  // keep detecting
      for (int i = 0; i < 5; ++i) {
        if (!answer.Cell(i, 0, cell)) return true;
        *texts[i] = cell == "(empty)" ? "" : cell;
      }
      if (!answer.Cell(5, 0, cell)) return true;
      settings.skip = LeadingInt(cell);
      if (!answer.Cell(6, 0, cell)) return true;
      settings.header = cell == "true";
      if (answer.Cell(7, 0, cell)) settings.dateFormat = cell;
      if (answer.Cell(8, 0, cell)) settings.timestampFormat = cell;
      source = DataProfileSql::CsvSourceWith(run.options, settings, columns);
      return true;
    };
    RunAll({sniff}, read, 1, canceled);
    return !canceled;  // a failed detection leaves the passes detecting
  }

  PassesOutcome Go(int64_t& totalRows, std::vector<ColumnProfile>& out) {
    bool canceled = false;
    if (!Detect(canceled)) return PassesOutcome::Canceled;
    const std::vector<std::string> figures{FiguresQuery(columns, kinds, source)};
    if (!RunAll(figures, [&](ProfileAnswer& answer, int64_t) { return ReadFigures(answer); }, 1, canceled))
      return canceled ? PassesOutcome::Canceled : PassesOutcome::NotDone;

    // The progress the statement-per-column road gives, text columns first.
    const int64_t count = static_cast<int64_t>(columns.size());
    int64_t reported = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (int64_t k = 0; k < count; ++k)
        if (DataProfileSql::IsNumericType(columns[static_cast<size_t>(k)].type) == (pass == 1)) {
          if (run.columnReport) run.columnReport(++reported, count, columns[static_cast<size_t>(k)].name);
          if (Canceled(run.cancel)) return PassesOutcome::Canceled;
        }

    std::vector<int64_t> buckets, valued, hashed;
    for (int64_t k = 0; k < count; ++k) {
      const ColumnProfile& column = columns[static_cast<size_t>(k)];
      ColumnAnalysis& analysis = analyses[static_cast<size_t>(k)];
      const Kind kind = kinds[static_cast<size_t>(k)];
      if (HasHistogram(kind)) {
        analysis.ran = true;
        if (column.min != "-" && column.max != "-") buckets.push_back(k);  // an empty column has no buckets
      } else if (HasValueCounts(kind)) {
        analysis.ran = analysis.counted = true;
        analysis.total = rows;
        (column.distinctHll > kFewValues ? hashed : valued).push_back(k);
      }
    }

    // The many-valued columns' counts by hash first: what they find tells which values to look up.
    std::vector<std::string> hashedCounts;
    for (int64_t k : hashed)
      hashedCounts.push_back(HashedCountsQuery(Identifier(columns[static_cast<size_t>(k)].name), source));
    std::vector<std::vector<std::pair<std::string, int64_t>>> hashTops(hashed.size());
    std::vector<int64_t> most(hashed.size(), 0);
    auto readHashed = [&](ProfileAnswer& answer, int64_t index) {
      const size_t h = static_cast<size_t>(index);
      return ReadHashedCounts(answer, analyses[static_cast<size_t>(hashed[h])], hashTops[h], most[h]);
    };
    if (!RunAll(hashedCounts, readHashed, 1, canceled))
      return canceled ? PassesOutcome::Canceled : PassesOutcome::NotDone;

    // Then the histograms and few-valued columns, and beside them the look-ups of the values
    // behind the many-valued columns' top groups (mostly a read of the file's first lines).
    std::vector<std::string> statements;
    if (!buckets.empty() || !valued.empty()) statements.push_back(CountsQuery(columns, buckets, valued, source));
    const size_t firstLookup = statements.size();
    for (size_t h = 0; h < hashed.size(); ++h) {
      const std::string q = Identifier(columns[static_cast<size_t>(hashed[h])].name);
      std::vector<std::string> hashes;
      for (const auto& top : hashTops[h]) hashes.push_back(top.first);
      statements.push_back(hashes.empty() ? "SELECT 1 WHERE false;"
                           : most[h] <= 1  ? FirstValuesQuery(q, source)
                                           : HashedValuesQuery(q, hashes, source));
    }
    std::atomic<bool> shared{false};  // two values of one hash
    auto readValues = [&](ProfileAnswer& answer, size_t h) {
      ColumnAnalysis& analysis = analyses[static_cast<size_t>(hashed[h])];
      std::string hash, low, high;
      if (most[h] <= 1) {
        for (int64_t row = 0; row < answer.Rows(); ++row)
          if (answer.Cell(0, row, low)) analysis.top.emplace_back(low, 1);
        return true;
      }
      std::map<std::string, std::string> values;
      for (int64_t row = 0; row < answer.Rows(); ++row) {
        if (!answer.Cell(0, row, hash) || !answer.Cell(1, row, low) || !answer.Cell(2, row, high)) continue;
        if (low != high) shared = true;
        values[hash] = low;
      }
      for (const auto& [topHash, topCount] : hashTops[h]) {
        const auto found = values.find(topHash);
        if (found == values.end()) return false;
        analysis.top.emplace_back(found->second, topCount);
      }
      return true;
    };
    auto readCounts = [&](ProfileAnswer& answer, int64_t index) {
      const size_t at = static_cast<size_t>(index);
      return at < firstLookup ? ReadCounts(answer) : readValues(answer, at - firstLookup);
    };
    if (!RunAll(statements, readCounts, 2, canceled)) return canceled ? PassesOutcome::Canceled : PassesOutcome::NotDone;
    if (shared) return PassesOutcome::NotDone;

    for (int64_t k = 0; k < count; ++k) {
      ColumnAnalysis& analysis = analyses[static_cast<size_t>(k)];
      // Most frequent first; equal counts by value, as the few-valued columns are ranked.
      std::stable_sort(analysis.top.begin(), analysis.top.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
      });
      if (analysis.top.size() > 3) analysis.top.resize(3);
      ColumnProfile& column = columns[static_cast<size_t>(k)];
      ApplyAnalysis(analysis, DataProfileSql::IsNumericType(column.type), rows, column);
    }
    totalRows = rows;
    out = std::move(columns);
    return PassesOutcome::Done;
  }
};

}  // namespace

bool PassesKnowColumnTypes(const std::vector<ColumnProfile>& described) {
  Kind kind;
  for (const ColumnProfile& column : described)
    if (!KindOf(column.type, kind)) return false;
  return !described.empty();
}

PassesOutcome ProfileByPasses(const ColumnPassesRun& run, std::vector<ColumnProfile>& columns, int64_t& totalRows) {
  Passes passes{run, run.source, columns, {}, 0, std::vector<ColumnAnalysis>(columns.size())};
  for (const ColumnProfile& column : columns) {
    Kind kind = Kind::Text;
    if (!KindOf(column.type, kind)) return PassesOutcome::NotDone;
    passes.kinds.push_back(kind);
  }
  return passes.Go(totalRows, columns);
}
