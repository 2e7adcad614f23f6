/*
 * Reads an experiment's folder back, run by run, and stops with TFolderUnreadable at the first
 * thing that does not fit. TFolderRunReader first checks experiment.json and the checksums of the
 * whole result set, then walks the runs and history files side by side, joining them by run
 * number. TFolderLines below it delivers single lines of bounded length. TFolderRuns puts ranges
 * of runs on top and opens the folder anew when an earlier run is asked for, while
 * ReadExperimentFolder collects everything in memory.
 */
#include "experiment/folder_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "experiment/folder_format.h"
#include "experiment/journal_reader.h"
#include "folder_policy.h"
#include "toolkit/crc.h"
#include "toolkit/files/plain_file.h"
#include "toolkit/integers.h"
#include "toolkit/quoting.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

// No line of the folder's CSV files comes near this; a longer one is
// damage, and is not read whole.
constexpr std::size_t kMaxLine = 4096;

const std::string kRepair = "; run the experiment's command again to write the results anew";

}  // namespace

// A plain file of the folder read a line at a time, each at most kMaxLine
// bytes; anything but a plain file is refused before it is read.
class TFolderLines {
 public:
  explicit TFolderLines(std::string path) : path_(std::move(path)) {
    try {
      std::optional<TPlainFile> file = TPlainFile::Open(path_, O_RDONLY);
      // Open returns nothing for a missing file, which gets a message of its own with the advice
      // to run again; other failures keep the system's reason.
      if (!file) throw TFolderUnreadable("cannot read '" + path_ + "': it is missing" + kRepair);
      file_ = std::move(*file);
    } catch (const TFolderUnreadable&) {
      throw;
    } catch (const std::runtime_error& e) {
      throw TFolderUnreadable(e.what());
    }
  }
  const std::string& Path() const { return path_; }
  std::int64_t LineNumber() const { return line_; }
  std::string Where() const { return path_ + " line " + std::to_string(line_); }

  // The next line without its '\n', or nothing at the end.
  std::optional<std::string> Next() {
    std::string line;
    for (;;) {
      // A line may span several buffers, so the loop goes on collecting until it meets a newline
      // or the file ends.
      if (at_ == buffer_.size() && !Fill()) {
        // At the end of the file a last line without its newline is still returned; nothing
        // collected means there is no further line.
        if (line.empty()) return std::nullopt;
        break;
      }
      const std::size_t end = buffer_.find('\n', at_);
      const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
      // Checked before appending, so the collected line never grows past the limit.
      if (line.size() + (stop - at_) > kMaxLine) {
        throw TFolderUnreadable("'" + path_ + "' has a line of more than " +
                                std::to_string(kMaxLine) + " bytes");
      }
      line.append(buffer_, at_, stop - at_);
      at_ = stop;
      if (end != std::string::npos) {
        ++at_;
        break;
      }
    }
    ++line_;
    return line;
  }

  void ExpectHeader(std::string_view header) {
    const std::optional<std::string> line = Next();
    // The expected header carries its newline, which Next has removed.
    if (!line || *line + '\n' != header) {
      throw TFolderUnreadable("'" + path_ + "' does not start with the header '" +
                              std::string(header.substr(0, header.size() - 1)) + "'");
    }
  }

  // The CRC-32C of the rest of the file.
  std::uint32_t Crc() {
    // Begins with what is left in the buffer and carries the sum on through the following blocks.
    // On a file just opened this covers the whole content.
    std::uint32_t crc = Crc32c(std::string_view(buffer_).substr(at_));
    while (Fill()) crc = Crc32c(buffer_, crc);
    at_ = buffer_.size();
    return crc;
  }

 private:
  // Overwrites the buffer, so it may be called only when everything in it has been used. False
  // means the end of the file.
  bool Fill() {
    buffer_.resize(std::size_t{1} << 16);
    for (;;) {
      const ssize_t n = read(file_->Fd(), buffer_.data(), buffer_.size());
      // A read interrupted by a signal is no error and is simply repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        throw TFolderUnreadable("cannot read '" + path_ + "': " + std::strerror(errno));
      }
      // Cut down to the bytes that arrived, as a read may return fewer than asked for.
      buffer_.resize(static_cast<std::size_t>(n));
      at_ = 0;
      return n > 0;
    }
  }

  std::string path_;
  std::optional<TPlainFile> file_;
  std::string buffer_;
  // Where the next unread byte of buffer_ is; equal to its size when the buffer is used up.
  std::size_t at_ = 0;
  std::int64_t line_ = 0;
};

namespace {

template <typename Int>
Int Field(const std::vector<std::string>& fields, std::size_t i, const std::string& where) {
  const auto value = ParseInteger<Int>(fields.at(i));
  if (!value) throw TFolderUnreadable(where + ": '" + fields.at(i) + "' is not a whole number");
  return *value;
}

// Splits at each comma and knows no quoting. Because the count must match exactly, the callers can
// index the columns afterwards.
std::vector<std::string> Fields(const std::string& row, std::size_t count,
                                const std::string& where) {
  std::vector<std::string> fields = Split(row, ',');
  if (fields.size() != count) {
    throw TFolderUnreadable(where + ": expected " + std::to_string(count) + " fields");
  }
  return fields;
}

// The result files must be the whole set that checksums.csv lists, each
// with its checksum: a write cut off between its renames leaves a mix of two
// sets, and a list with a line removed would leave a file unchecked; both
// are refused. Returns the names listed.
std::vector<std::string> CheckResultSet(const std::string& dir) {
  TFolderLines list(InFolder(dir, kChecksumsFormat.Name));
  list.ExpectHeader(kChecksumsFormat.Header());
  std::vector<std::string> names;
  while (const std::optional<std::string> line = list.Next()) {
    const std::vector<std::string> f = Split(*line, ',');
    // A name with a slash or a leading dot is refused, so the list cannot lead out of the folder
    // or to a hidden file.
    if (f.size() != kChecksumsFormat.Columns.size() || f[0].find('/') != std::string::npos ||
        f[0].empty() || f[0][0] == '.') {
      throw TFolderUnreadable("'" + list.Path() + "': " + Quoted(*line) + " is not FILE,CRC32C");
    }
    TFolderLines file(dir + "/" + f[0]);
    // Room for eight digits and the terminating zero. The sum is compared as text, so 1a2b must be
    // listed as 00001a2b, in lower case.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", file.Crc());
    if (f[1] != hex) {
      throw TFolderUnreadable("'" + file.Path() +
                              "' is not the one of its result set (a write was cut off between "
                              "its files, or it was changed)" +
                              kRepair);
    }
    names.push_back(f[0]);
  }
  return names;
}

}  // namespace

TFolderRunReader::TFolderRunReader(const std::string& dir) {
  // experiment.json first: it is read with a cap, before any file is read
  // whole for its checksum.
  const std::string jsonPath = InFolder(dir, kExperimentFile);
  try {
    const std::optional<std::string> json = ReadText(jsonPath);
    if (!json) throw TFolderUnreadable("cannot read '" + jsonPath + "': it is missing" + kRepair);
    experiment_ = ParseExperimentJson(*json, &version_);
  } catch (const TExperimentRefused& e) {
    throw TFolderUnreadable(e.what());
  } catch (const std::invalid_argument& e) {
    throw TFolderUnreadable("'" + jsonPath + "': " + e.what());
  }
  const std::vector<std::string> listed = CheckResultSet(dir);
  // Which files make up the set depends on whether the experiment has at least two problems.
  const std::vector<const char*> set = ResultSetFiles(experiment_.ProblemCount() >= 2);
  // Count and order must agree too, so a line that is missing, repeated or moved is refused like a
  // wrong name.
  if (!std::equal(listed.begin(), listed.end(), set.begin(), set.end())) {
    std::string expected;
    for (const char* name : set) {
      if (!expected.empty()) expected += ", ";
      expected += name;
    }
    throw TFolderUnreadable("'" + InFolder(dir, kChecksumsFormat.Name) +
                            "' does not list the whole result set (" + expected + ")" + kRepair);
  }
  runs_ = std::make_unique<TFolderLines>(InFolder(dir, kRunsFormat.Name));
  runs_->ExpectHeader(kRunsFormat.Header(FileStyle(experiment_)));
  history_ = std::make_unique<TFolderLines>(InFolder(dir, kHistoryFormat.Name));
  history_->ExpectHeader(kHistoryFormat.Header(FileStyle(experiment_)));
  // Loads the first history row in advance; Next expects pending_ to hold the row not yet used.
  NextHistoryRow();
}

// Defined here because destroying the unique_ptr members needs the complete TFolderLines.
TFolderRunReader::~TFolderRunReader() = default;

// Keeps one row of history ahead, since the end of a run's history shows only when the next run's
// row turns up. pending_ is empty once the file has ended.
bool TFolderRunReader::NextHistoryRow() {
  const std::optional<std::string> row = history_->Next();
  if (!row) {
    pending_.reset();
    return false;
  }
  pending_ = Fields(*row, kHistoryFormat.Columns.size(), history_->Where());
  return true;
}

std::optional<TRunResult> TFolderRunReader::Next() {
  // After the algorithm, where the experiment names it.
  const std::size_t lead = kRunsFormat.Lead(FileStyle(experiment_));
  const std::size_t kRun = lead + kRunsFormat.Column("run");
  const std::size_t kGenerations = lead + kRunsFormat.Column("generations");
  const std::size_t kBestTotal = lead + kRunsFormat.Column("best_total");
  const std::size_t kFinished = lead + kRunsFormat.Column("finished");
  constexpr std::size_t kHistoryRun = kHistoryFormat.Column("run");
  constexpr std::size_t kGeneration = kHistoryFormat.Column("generation");
  constexpr std::size_t kTotal = kHistoryFormat.Column("best_total");

  const std::optional<std::string> row = runs_->Next();
  if (!row) {
    // After the last run no history may be left over.
    if (pending_) {
      throw TFolderUnreadable(history_->Where() + ": run " + (*pending_)[kHistoryRun] +
                              " is not in " + kRunsFormat.Name);
    }
    return std::nullopt;
  }
  const std::string where = runs_->Where();
  const std::vector<std::string> f = Fields(*row, lead + kRunsFormat.Columns.size(), where);
  TRunResult r;
  r.Run = Field<std::int64_t>(f, kRun, where);
  r.Generations = Field<std::int32_t>(f, kGenerations, where);
  r.BestTotal = Field<std::int32_t>(f, kBestTotal, where);
  r.Finished = Field<int>(f, kFinished, where) == 1;
  // Run numbers may have gaps but must rise strictly, which is what allows the history to be
  // joined in a single pass.
  if (r.Run < 1 || r.Run > experiment_.RunCount() || r.Run <= lastRun_) {
    throw TFolderUnreadable(where + ": run " + f[kRun] + " out of order or outside the experiment");
  }
  lastRun_ = r.Run;

  // Takes the rows of this run and leaves a later run's row for the next call. A smaller number
  // has no run to belong to: with runs 1 and 3, a history row of run 2 is noticed while run 3 is
  // read.
  while (pending_) {
    const std::vector<std::string>& h = *pending_;
    const auto run = Field<std::int64_t>(h, kHistoryRun, history_->Where());
    if (run > r.Run) break;
    if (run < r.Run) {
      throw TFolderUnreadable(history_->Where() + ": run " + h[kHistoryRun] + " is not in " +
                              kRunsFormat.Name);
    }
    r.History.push_back({Field<std::int32_t>(h, kGeneration, history_->Where()),
                         Field<std::int32_t>(h, kTotal, history_->Where())});
    // Replaces the row that h refers to, so h must not be used after this.
    NextHistoryRow();
  }
  // Catches a history that is missing or cut short: a run of 500 generations must have its last
  // point at 500.
  if (r.History.empty() || r.History.back().Generation != r.Generations) {
    throw TFolderUnreadable(history_->Path() + ": the history of run " + std::to_string(r.Run) +
                            " does not end at its last generation");
  }
  // The checks so far concern form and order; this one asks whether the values are possible for
  // this experiment.
  if (!PlausibleRun(r, experiment_)) {
    throw TFolderUnreadable(where + ": run " + f[kRun] +
                            " is none this experiment could have made (a total, generation or "
                            "history out of its range)" +
                            kRepair);
  }
  return r;
}

// Opens the reader before experiment_ is set. That works because Restart compares the two
// experiments only once runs have been passed.
TFolderRuns::TFolderRuns(std::string dir) : dir_(std::move(dir)) {
  Restart();
  experiment_ = reader_->Experiment();
  version_ = reader_->Version();
}

TFolderRuns::~TFolderRuns() = default;

// Starts from the first run with a new reader, which also verifies the whole result set again.
void TFolderRuns::Restart() {
  reader_ = std::make_unique<TFolderRunReader>(dir_);
  // The folder read again must be the one read first.
  if (passed_ > 0 &&
      (reader_->Experiment().Json(reader_->Version()) != experiment_.Json(version_))) {
    throw TFolderUnreadable("'" + dir_ + "' changed while it was read");
  }
  // One run is held ahead, so that Visit can stop at the end of a range without losing the run it
  // has already read.
  next_ = reader_->Next();
  passed_ = 0;
}

// Ranges in rising order share one reading: 1 to 50 and then 51 to 100 simply carries on. Asking
// for 1 to 50 again starts over, because those runs are already behind.
void TFolderRuns::Visit(std::int64_t first, std::int64_t last,
                        const std::function<void(const TRunResult&)>& visit) {
  if (first <= passed_) Restart();
  while (next_ && next_->Run < first) next_ = reader_->Next();
  // The first run beyond last stays in next_ for the following call.
  while (next_ && next_->Run <= last) {
    visit(*next_);
    next_ = reader_->Next();
  }
  // The end of the range counts as passed even if its last runs are not in the folder.
  passed_ = std::max(passed_, last);
}

// Holds every run with its history at once, where TFolderRuns keeps a single run ahead. A fault in
// a late row still throws, so no partial contents are returned.
TFolderContents ReadExperimentFolder(const std::string& dir) {
  TFolderRunReader reader(dir);
  TFolderContents folder{
      .Experiment = reader.Experiment(), .Version = reader.Version(), .Runs = {}};
  while (std::optional<TRunResult> run = reader.Next()) folder.Runs.push_back(std::move(*run));
  return folder;
}

}  // namespace rechtecke
