/*
 * Loads an experiment folder back into memory and refuses it with TFolderUnreadable when its files
 * do not agree. The checksums are compared first, so the parsing that follows works on files of
 * one result set. experiment.json comes next because its run count bounds the run numbers accepted
 * from runs.csv. The rows of history.csv are then attached to those runs in a single forward pass,
 * which relies on the runs being in ascending order.
 */
#include "experiment/folder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "experiment/journal.h"
#include "experiment/results.h"
#include "experiment/value_list.h"
#include "toolkit/integers.h"

namespace rechtecke {

namespace {

// An empty file comes back as an empty string: inserting an empty buffer only sets the fail bit of
// `text`.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TFolderUnreadable("cannot read '" + path + "'");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a CSV file after its header, which must be `header`.
std::vector<std::string> Rows(const std::string& path, std::string_view header) {
  // The header must match byte for byte, so a file with CRLF line ends is refused here. Blank
  // lines are kept as rows and fail the callers' field count.
  std::istringstream in(ReadFile(path));
  std::string line;
  if (!std::getline(in, line) || line != header) {
    throw TFolderUnreadable("'" + path + "' does not start with the header '" +
                            std::string(header) + "'");
  }
  std::vector<std::string> rows;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

// Splits at every comma, without quoting. Empty fields are kept: "a,,b" gives three fields, and
// "a," gives "a" and "".
std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = row.find(',', begin);
    // At the last field `end` is npos, and substr cuts the oversized length to the rest of the
    // row.
    fields.push_back(row.substr(begin, end - begin));
    if (end == std::string::npos) return fields;
    begin = end + 1;
  }
}

// Callers check the number of fields first; otherwise at() would throw std::out_of_range instead
// of TFolderUnreadable.
template <typename Int>
Int Field(const std::vector<std::string>& fields, std::size_t i, const std::string& where) {
  const auto value = ParseInteger<Int>(fields.at(i));
  if (!value) throw TFolderUnreadable(where + ": '" + fields.at(i) + "' is not a whole number");
  return *value;
}

// The result files must be the set that checksums.csv lists: a write cut
// off between its renames leaves a mix of two sets, which is refused.
void CheckResultSet(const std::string& dir) {
  const std::string listPath = dir + "/" + kChecksums;
  const std::string repair = "; run the experiment's command again to write the results anew";
  std::ifstream list(listPath, std::ios::binary);
  if (!list) throw TFolderUnreadable("cannot read '" + listPath + "'" + repair);
  std::string line;
  if (!std::getline(list, line) || line != "file,crc32c") {
    throw TFolderUnreadable("'" + listPath + "' does not start with the header 'file,crc32c'");
  }
  while (std::getline(list, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 2 || f[0].find('/') != std::string::npos) {
      throw TFolderUnreadable("'" + listPath + "': '" + line + "' is not FILE,CRC32C");
    }
    std::ifstream in(dir + "/" + f[0], std::ios::binary);
    if (!in) throw TFolderUnreadable("cannot read '" + dir + "/" + f[0] + "'" + repair);
    std::uint32_t crc = 0;
    char buffer[1 << 16];
    // The last, short read fails but still delivers bytes, so gcount decides. A file of 70000
    // bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      crc = Crc32c(std::string_view(buffer, static_cast<std::size_t>(in.gcount())), crc);
    }
    char hex[9];
    // The list must hold eight lowercase digits with leading zeros: 0x1a2b is compared as
    // "00001a2b".
    std::snprintf(hex, sizeof hex, "%08x", crc);
    if (f[1] != hex) {
      throw TFolderUnreadable("'" + dir + "/" + f[0] +
                              "' is not the one of its result set (a write was cut off between "
                              "its files)" + repair);
    }
  }
}

}  // namespace

TMerged ReadExperimentFolder(const std::string& dir) {
  CheckResultSet(dir);
  TMerged folder;
  try {
    folder.Experiment = ParseExperimentJson(ReadFile(dir + "/experiment.json"), &folder.Version);
  } catch (const std::invalid_argument& e) {
    throw TFolderUnreadable("'" + dir + "/experiment.json': " + e.what());
  }

  const std::string runsPath = dir + "/runs.csv";
  const std::vector<std::string> runRows =
      Rows(runsPath, "run,numbers,size,variation,mutate,repetition,seed,generations,best_total,"
                     "finished,seconds");
  std::int64_t line = 1;
  for (const std::string& row : runRows) {
    ++line;
    const std::string where = runsPath + " line " + std::to_string(line);
    const std::vector<std::string> f = Fields(row);
    if (f.size() != 11) throw TFolderUnreadable(where + ": expected 11 fields");
    TRunResult r;
    r.Run = Field<std::int64_t>(f, 0, where);
    r.Generations = Field<std::int32_t>(f, 7, where);
    r.BestTotal = Field<std::int32_t>(f, 8, where);
    r.Finished = Field<int>(f, 9, where) == 1;
    // Run numbers must rise strictly, but gaps are allowed: 3 then 7 passes, 3 then 3 does not.
    if (r.Run < 1 || r.Run > folder.Experiment.RunCount() ||
        (!folder.Runs.empty() && r.Run <= folder.Runs.back().Run)) {
      throw TFolderUnreadable(where + ": run " + f[0] + " out of order or outside the experiment");
    }
    folder.Runs.push_back(std::move(r));
  }

  const std::string historyPath = dir + "/history.csv";
  line = 1;
  std::size_t at = 0;  // the run the history rows belong to, in run order
  for (const std::string& row : Rows(historyPath, "run,generation,best_total")) {
    ++line;
    const std::string where = historyPath + " line " + std::to_string(line);
    const std::vector<std::string> f = Fields(row);
    if (f.size() != 3) throw TFolderUnreadable(where + ": expected 3 fields");
    // `at` never moves back. With runs 2 and 5, a row for 5 moves it to the second run, and a
    // later row for 2 is refused.
    const auto run = Field<std::int64_t>(f, 0, where);
    while (at < folder.Runs.size() && folder.Runs[at].Run < run) ++at;
    if (at == folder.Runs.size() || folder.Runs[at].Run != run) {
      throw TFolderUnreadable(where + ": run " + f[0] + " is not in runs.csv");
    }
    folder.Runs[at].History.push_back(
        {Field<std::int32_t>(f, 1, where), Field<std::int32_t>(f, 2, where)});
  }
  // Catches runs without any history row as well as histories cut short, such as one ending at 39
  // when runs.csv says 40.
  for (const TRunResult& r : folder.Runs) {
    if (r.History.empty() || r.History.back().Generation != r.Generations) {
      throw TFolderUnreadable(historyPath + ": the history of run " + std::to_string(r.Run) +
                              " does not end at its last generation");
    }
  }
  return folder;
}

}  // namespace rechtecke
