#include "experiment/folder_reader.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "experiment/folder_format.h"
#include "experiment/journal.h"
#include "toolkit/integers.h"
#include "toolkit/text.h"

namespace rechtecke {

namespace {

std::string ReadFile(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const std::runtime_error& e) {
    throw TFolderUnreadable(e.what());  // with the system's reason
  }
}

// The lines of a CSV file after its header line, which must be `header`
// (with its '\n').
std::vector<std::string> Rows(const std::string& path, std::string_view header) {
  std::istringstream in(ReadFile(path));
  std::string line;
  if (!std::getline(in, line) || line + '\n' != header) {
    throw TFolderUnreadable("'" + path + "' does not start with the header '" +
                            std::string(header.substr(0, header.size() - 1)) + "'");
  }
  std::vector<std::string> rows;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

std::vector<std::string> Fields(const std::string& row) {
  return Split(row, ',');
}

template <typename Int>
Int Field(const std::vector<std::string>& fields, std::size_t i, const std::string& where) {
  const auto value = ParseInteger<Int>(fields.at(i));
  if (!value) throw TFolderUnreadable(where + ": '" + fields.at(i) + "' is not a whole number");
  return *value;
}

// The result files must be the set that checksums.csv lists: a write cut
// off between its renames leaves a mix of two sets, which is refused.
void CheckResultSet(const std::string& dir) {
  const std::string listPath = InFolder(dir, kChecksumsFormat.Name);
  const std::string repair = "; run the experiment's command again to write the results anew";
  std::ifstream list(listPath, std::ios::binary);
  if (!list) throw TFolderUnreadable("cannot read '" + listPath + "'" + repair);
  std::string line;
  const std::string header = kChecksumsFormat.Header();
  if (!std::getline(list, line) || line + '\n' != header) {
    throw TFolderUnreadable("'" + listPath + "' does not start with the header '" +
                            header.substr(0, header.size() - 1) + "'");
  }
  while (std::getline(list, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() != kChecksumsFormat.Columns.size() || f[0].find('/') != std::string::npos) {
      throw TFolderUnreadable("'" + listPath + "': '" + line + "' is not FILE,CRC32C");
    }
    std::ifstream in(dir + "/" + f[0], std::ios::binary);
    if (!in) throw TFolderUnreadable("cannot read '" + dir + "/" + f[0] + "'" + repair);
    std::uint32_t crc = 0;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      crc = Crc32c(std::string_view(buffer, static_cast<std::size_t>(in.gcount())), crc);
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    if (f[1] != hex) {
      throw TFolderUnreadable("'" + dir + "/" + f[0] +
                              "' is not the one of its result set (a write was cut off between "
                              "its files)" +
                              repair);
    }
  }
}

}  // namespace

TFolderContents ReadExperimentFolder(const std::string& dir) {
  CheckResultSet(dir);
  TFolderContents folder;
  try {
    folder.Experiment =
        ParseExperimentJson(ReadFile(InFolder(dir, kExperimentFile)), &folder.Version);
  } catch (const std::invalid_argument& e) {
    throw TFolderUnreadable("'" + InFolder(dir, kExperimentFile) + "': " + e.what());
  }

  const std::string runsPath = InFolder(dir, kRunsFormat.Name);
  const std::vector<std::string> runRows = Rows(runsPath, kRunsFormat.Header());
  constexpr std::size_t kRun = kRunsFormat.Column("run");
  constexpr std::size_t kGenerations = kRunsFormat.Column("generations");
  constexpr std::size_t kBestTotal = kRunsFormat.Column("best_total");
  constexpr std::size_t kFinished = kRunsFormat.Column("finished");
  std::int64_t line = 1;
  for (const std::string& row : runRows) {
    ++line;
    const std::string where = runsPath + " line " + std::to_string(line);
    const std::vector<std::string> f = Fields(row);
    if (f.size() != kRunsFormat.Columns.size()) {
      throw TFolderUnreadable(where + ": expected " + std::to_string(kRunsFormat.Columns.size()) +
                              " fields");
    }
    TRunResult r;
    r.Run = Field<std::int64_t>(f, kRun, where);
    r.Generations = Field<std::int32_t>(f, kGenerations, where);
    r.BestTotal = Field<std::int32_t>(f, kBestTotal, where);
    r.Finished = Field<int>(f, kFinished, where) == 1;
    if (r.Run < 1 || r.Run > folder.Experiment.RunCount() ||
        (!folder.Runs.empty() && r.Run <= folder.Runs.back().Run)) {
      throw TFolderUnreadable(where + ": run " + f[0] + " out of order or outside the experiment");
    }
    folder.Runs.push_back(std::move(r));
  }

  const std::string historyPath = InFolder(dir, kHistoryFormat.Name);
  constexpr std::size_t kHistoryRun = kHistoryFormat.Column("run");
  constexpr std::size_t kGeneration = kHistoryFormat.Column("generation");
  constexpr std::size_t kTotal = kHistoryFormat.Column("best_total");
  line = 1;
  std::size_t at = 0;  // the run the history rows belong to, in run order
  for (const std::string& row : Rows(historyPath, kHistoryFormat.Header())) {
    ++line;
    const std::string where = historyPath + " line " + std::to_string(line);
    const std::vector<std::string> f = Fields(row);
    if (f.size() != kHistoryFormat.Columns.size()) {
      throw TFolderUnreadable(where + ": expected " +
                              std::to_string(kHistoryFormat.Columns.size()) + " fields");
    }
    const auto run = Field<std::int64_t>(f, kHistoryRun, where);
    while (at < folder.Runs.size() && folder.Runs[at].Run < run) ++at;
    if (at == folder.Runs.size() || folder.Runs[at].Run != run) {
      throw TFolderUnreadable(where + ": run " + f[kHistoryRun] + " is not in " + kRunsFormat.Name);
    }
    folder.Runs[at].History.push_back(
        {Field<std::int32_t>(f, kGeneration, where), Field<std::int32_t>(f, kTotal, where)});
  }
  for (const TRunResult& r : folder.Runs) {
    if (r.History.empty() || r.History.back().Generation != r.Generations) {
      throw TFolderUnreadable(historyPath + ": the history of run " + std::to_string(r.Run) +
                              " does not end at its last generation");
    }
  }
  return folder;
}

}  // namespace rechtecke
