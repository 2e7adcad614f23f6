/*
 * Reads an experiment's folder back as a stream of runs, joining two CSV files on the run number.
 * The constructor first checks the files listed in checksums.csv against their CRCs, then parses
 * the experiment, checks both CSV headers and loads one history row ahead. Next takes one row of
 * runs.csv and the history rows of the same run, so both files must be sorted by run, and the row
 * read ahead carries over from call to call. Refusals and JSON errors met on the way are rethrown
 * as TFolderUnreadable.
 */
#include "experiment/folder_reader.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "experiment/folder_format.h"
#include "experiment/journal.h"
#include "folder_policy.h"
#include "toolkit/integers.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

// No line of the folder's CSV files comes near this; a longer one is
// damage, and is not read whole.
constexpr std::size_t kMaxLine = 4096;

// Starts with "; " because it is appended to a message that is otherwise complete.
const std::string kRepair = "; run the experiment's command again to write the results anew";

// A regular file, opened; anything else is refused before it is read.
void Open(std::ifstream& in, const std::string& path) {
  try {
    // The throw below passes the catch by, as TFolderUnreadable derives straight from
    // std::runtime_error; only a refusal by Readable is converted.
    if (!Readable(path))
      throw TFolderUnreadable("cannot read '" + path + "': it is missing" + kRepair);
  } catch (const TExperimentRefused& e) {
    throw TFolderUnreadable(e.what());
  }
  in.open(path, std::ios::binary);
  // Readable looked at the path earlier, so the open can still fail and is checked by itself.
  if (!in) throw TFolderUnreadable("cannot read '" + path + "'" + kRepair);
}

// The next line without its '\n', or nothing at the end.
std::optional<std::string> Line(std::ifstream& in, const std::string& path) {
  std::string line;
  char c = 0;
  while (in.get(c) && c != '\n') {
    // Tested before the byte is added: a line of exactly 4096 bytes passes, and the 4097th byte
    // throws.
    if (line.size() == kMaxLine) {
      throw TFolderUnreadable("'" + path + "' has a line of more than " + std::to_string(kMaxLine) +
                              " bytes");
    }
    line += c;
  }
  // A read error also ends the loop above; without this test it would pass for the end of the file
  // and cut the data short silently.
  if (in.bad()) throw TFolderUnreadable("cannot read '" + path + "'");
  // Both conditions count: an empty line inside the file leaves the stream good and is returned as
  // "", while a last line without '\n' ends the stream but has text and is returned too.
  if (line.empty() && !in) return std::nullopt;
  return line;
}

void ExpectHeader(std::ifstream& in, const std::string& path, std::string_view header) {
  const std::optional<std::string> line = Line(in, path);
  // The format's header ends in '\n', which Line strips, so it is put back for the comparison and
  // dropped again for the message.
  if (!line || *line + '\n' != header) {
    throw TFolderUnreadable("'" + path + "' does not start with the header '" +
                            std::string(header.substr(0, header.size() - 1)) + "'");
  }
}

template <typename Int>
Int Field(const std::vector<std::string>& fields, std::size_t i, const std::string& where) {
  // The text is parsed as the caller's Int, so the type named at the call sets which values are
  // accepted.
  const auto value = ParseInteger<Int>(fields.at(i));
  if (!value) throw TFolderUnreadable(where + ": '" + fields.at(i) + "' is not a whole number");
  return *value;
}

std::vector<std::string> Fields(const std::string& row, std::size_t count,
                                const std::string& where) {
  std::vector<std::string> fields = Split(row, ',');
  // With the count checked here, callers may index the row by any column of its format.
  if (fields.size() != count) {
    throw TFolderUnreadable(where + ": expected " + std::to_string(count) + " fields");
  }
  return fields;
}

// The result files must be the set that checksums.csv lists: a write cut
// off between its renames leaves a mix of two sets, which is refused.
void CheckResultSet(const std::string& dir) {
  const std::string listPath = InFolder(dir, kChecksumsFormat.Name);
  std::ifstream list;
  Open(list, listPath);
  ExpectHeader(list, listPath, kChecksumsFormat.Header());
  while (const std::optional<std::string> line = Line(list, listPath)) {
    const std::vector<std::string> f = Split(*line, ',');
    // A name with a slash is refused, so a listed file is looked up directly in dir.
    if (f.size() != kChecksumsFormat.Columns.size() || f[0].find('/') != std::string::npos) {
      throw TFolderUnreadable("'" + listPath + "': '" + *line + "' is not FILE,CRC32C");
    }
    const std::string path = dir + "/" + f[0];
    std::ifstream in;
    Open(in, path);
    std::uint32_t crc = 0;
    char buffer[1 << 16];
    // The last chunk is usually short: read then fails, but gcount is still above 0, so the chunk
    // is hashed and the next round ends the loop. A file of 70000 bytes gives chunks of 65536 and
    // 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      crc = Crc32c(std::string_view(buffer, static_cast<std::size_t>(in.gcount())), crc);
    }
    // Eight digits and the terminating NUL; the checksum is compared as text, so the list must
    // have it zero-padded and in lower case.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    if (f[1] != hex) {
      throw TFolderUnreadable("'" + path +
                              "' is not the one of its result set (a write was cut off between "
                              "its files)" +
                              kRepair);
    }
  }
}

}  // namespace

TFolderRunReader::TFolderRunReader(const std::string& dir) {
  // Comes before any parsing, so that a mix of two result sets is reported as such and not as some
  // odd mismatch between rows later.
  CheckResultSet(dir);
  const std::string jsonPath = InFolder(dir, kExperimentFile);
  try {
    const std::optional<std::string> json = ReadText(jsonPath);
    if (!json) throw TFolderUnreadable("cannot read '" + jsonPath + "': it is missing" + kRepair);
    // Next checks run numbers against this experiment, so it has to be set before the first row is
    // read.
    experiment_ = ParseExperimentJson(*json, &version_);
  } catch (const TExperimentRefused& e) {
    throw TFolderUnreadable(e.what());
  } catch (const std::invalid_argument& e) {
    throw TFolderUnreadable("'" + jsonPath + "': " + e.what());
  }
  runs_.Path = InFolder(dir, kRunsFormat.Name);
  Open(runs_.In, runs_.Path);
  ExpectHeader(runs_.In, runs_.Path, kRunsFormat.Header());
  history_.Path = InFolder(dir, kHistoryFormat.Name);
  Open(history_.In, history_.Path);
  ExpectHeader(history_.In, history_.Path, kHistoryFormat.Header());
  // Next expects the first unread history row in pending_, so the first one is loaded here, after
  // the header.
  NextHistoryRow();
}

bool TFolderRunReader::NextHistoryRow() {
  const std::optional<std::string> row = Line(history_.In, history_.Path);
  if (!row) {
    // An empty pending_ marks the end of history.csv for Next.
    pending_.reset();
    return false;
  }
  ++history_.Line;
  pending_ = Fields(*row, kHistoryFormat.Columns.size(),
                    history_.Path + " line " + std::to_string(history_.Line));
  return true;
}

std::optional<TRunResult> TFolderRunReader::Next() {
  constexpr std::size_t kRun = kRunsFormat.Column("run");
  constexpr std::size_t kGenerations = kRunsFormat.Column("generations");
  constexpr std::size_t kBestTotal = kRunsFormat.Column("best_total");
  constexpr std::size_t kFinished = kRunsFormat.Column("finished");
  constexpr std::size_t kHistoryRun = kHistoryFormat.Column("run");
  constexpr std::size_t kGeneration = kHistoryFormat.Column("generation");
  constexpr std::size_t kTotal = kHistoryFormat.Column("best_total");

  const std::optional<std::string> row = Line(runs_.In, runs_.Path);
  // Names the row held in pending_, since the counter moves only when a row is read into it.
  const auto historyWhere = [this] {
    return history_.Path + " line " + std::to_string(history_.Line);
  };
  if (!row) {
    // The runs are used up but a history row is left over, so it belongs to a run that runs.csv
    // does not have.
    if (pending_) {
      throw TFolderUnreadable(historyWhere() + ": run " + (*pending_)[kHistoryRun] + " is not in " +
                              kRunsFormat.Name);
    }
    return std::nullopt;
  }
  ++runs_.Line;
  const std::string where = runs_.Path + " line " + std::to_string(runs_.Line);
  const std::vector<std::string> f = Fields(*row, kRunsFormat.Columns.size(), where);
  TRunResult r;
  r.Run = Field<std::int64_t>(f, kRun, where);
  r.Generations = Field<std::int32_t>(f, kGenerations, where);
  r.BestTotal = Field<std::int32_t>(f, kBestTotal, where);
  r.Finished = Field<int>(f, kFinished, where) == 1;
  // Numbers must rise strictly but may have gaps, as in a shard: 3 then 7 passes, 3 then 3 or 7
  // then 3 does not.
  if (r.Run < 1 || r.Run > experiment_.RunCount() || r.Run <= lastRun_) {
    throw TFolderUnreadable(where + ": run " + f[kRun] + " out of order or outside the experiment");
  }
  lastRun_ = r.Run;

  // Merge step: with runs 3 and 7 and history rows for 3, 3, 7, the first call takes two rows and
  // leaves the third pending for the second call. A row for run 5 would stop the first call and be
  // refused by the second, as 5 < 7.
  while (pending_) {
    const std::vector<std::string>& h = *pending_;
    const auto run = Field<std::int64_t>(h, kHistoryRun, historyWhere());
    if (run > r.Run) break;
    if (run < r.Run) {
      throw TFolderUnreadable(historyWhere() + ": run " + h[kHistoryRun] + " is not in " +
                              kRunsFormat.Name);
    }
    r.History.push_back({Field<std::int32_t>(h, kGeneration, historyWhere()),
                         Field<std::int32_t>(h, kTotal, historyWhere())});
    // Replaces the row that h refers to, so it must come after the last use of h.
    NextHistoryRow();
  }
  // Catches a run with no history rows and one whose rows stop early, e.g. 12 generations in
  // runs.csv but a last history row at 9.
  if (r.History.empty() || r.History.back().Generation != r.Generations) {
    throw TFolderUnreadable(history_.Path + ": the history of run " + std::to_string(r.Run) +
                            " does not end at its last generation");
  }
  return r;
}

TFolderContents ReadExperimentFolder(const std::string& dir) {
  TFolderRunReader reader(dir);
  // The experiment and version are copied, since the reader keeps its own and ends with this
  // function.
  TFolderContents folder{
      .Experiment = reader.Experiment(), .Version = reader.Version(), .Runs = {}};
  while (std::optional<TRunResult> run = reader.Next()) folder.Runs.push_back(std::move(*run));
  return folder;
}

}  // namespace rechtecke
