/*
 * Turns finished runs into checksummed text lines and back, and appends them durably to a file.
 * Writing goes from Body through Checksum to JournalLine, which TJournalWriter::Append puts at the
 * end of the file. Reading goes the other way: ParseJournal cuts the text into lines,
 * ParseJournalLine checks and parses each, and Consistent holds the run against the experiment.
 * Both directions share Body, so a change to its format changes what is accepted as well as what
 * is written, and existing journals would no longer parse.
 */
#include "experiment/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

#include "main/search.h"

namespace {

// Used both to write the header and to recognise one with a different digest.
constexpr std::string_view kHeaderStart = "rechtecke-experiment journal ";

// Entry i is the byte i after eight steps of the bit-reflected CRC, lowest bit first. For i = 128,
// seven shifts bring the bit down to 1 and the eighth step gives the polynomial itself,
// 0x82F63B78.
std::array<std::uint32_t, 256> Crc32cTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0x82F63B78u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The line of a run before its checksum.
std::string Body(const TRunResult& r) {
  // Run 3 with 12 generations, best total 40, unfinished, 900 microseconds and the points 1:55 and
  // 12:40 becomes "3,12,40,0,900,1:55;12:40". The history holds no comma, so the last comma of a
  // full line is the one before its checksum.
  std::string line = std::to_string(r.Run) + ',' + std::to_string(r.Generations) + ',' +
                     std::to_string(r.BestTotal) + ',' + (r.Finished ? "1" : "0") + ',' +
                     std::to_string(r.Microseconds) + ',';
  for (std::size_t i = 0; i < r.History.size(); ++i) {
    if (i > 0) line += ';';
    line += std::to_string(r.History[i].Generation) + ':' + std::to_string(r.History[i].BestTotal);
  }
  return line;
}

std::string Checksum(const std::string& digest, std::string_view body) {
  // Hashes the digest and then the body as if joined, which ties the line to its experiment
  // without storing the digest in it.
  return Hex(Crc32c(body, Crc32c(digest)));
}

// Reads one integer ending at `stop` from text, advancing it.
template <typename Int>
bool Take(std::string_view& text, char stop, Int& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Also false when the number does not fit Int.
  if (ec != std::errc{} || ptr == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
  // '\0' stands for the end of the text: nothing may follow the number.
  if (stop == '\0') return text.empty();
  if (text.empty() || text.front() != stop) return false;
  text.remove_prefix(1);
  return true;
}

// Whether a well-formed run can belong to the experiment as it says.
bool Consistent(const TRunResult& r, const TExperiment& e) {
  // The test for an empty history must stay ahead of front() and back(). Only the two ends of the
  // history are compared; points between them are not looked at.
  return r.Run >= 1 && r.Run <= e.RunCount() && e.InShard(r.Run) && r.Generations >= 1 &&
         r.Generations <= e.MaxGenerations && !r.History.empty() &&
         r.History.front().Generation == 1 && r.History.back().Generation == r.Generations &&
         r.History.back().BestTotal == r.BestTotal &&
         r.Finished == (r.BestTotal <= DoneThreshold) &&
         (r.Finished || r.Generations == e.MaxGenerations);
}

}  // namespace

std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = Crc32cTable();
  // Undoes the inversion of the return, so a sum can be continued: Crc32c(b, Crc32c(a)) equals the
  // sum of a followed by b, and the default 0 starts afresh.
  crc = ~crc;
  for (const char c : bytes) {
    crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
  }
  return ~crc;
}

std::string JournalDigest(const std::string& experimentJson) {
  // With the shard left out, all shards of an experiment share one digest; Consistent tells their
  // runs apart by InShard.
  return Hex(Crc32c(JsonWithoutShard(experimentJson)));
}

std::string JournalHeader(const std::string& digest) {
  return std::string(kHeaderStart) + digest + '\n';
}

std::string JournalLine(const TRunResult& r, const std::string& digest) {
  const std::string body = Body(r);
  return body + ',' + Checksum(digest, body) + '\n';
}

std::optional<TRunResult> ParseJournalLine(std::string_view line, const std::string& digest) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t comma = line.rfind(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view body = line.substr(0, comma);
  // Compared before any field is parsed, and as text, so upper-case digits fail.
  if (line.substr(comma + 1) != Checksum(digest, body)) return std::nullopt;
  TRunResult r;
  int finished = 0;
  std::string_view rest = body;
  if (!Take(rest, ',', r.Run) || !Take(rest, ',', r.Generations) || !Take(rest, ',', r.BestTotal) ||
      !Take(rest, ',', finished) || !Take(rest, ',', r.Microseconds) || finished < 0 ||
      finished > 1) {
    return std::nullopt;
  }
  r.Finished = finished == 1;
  while (!rest.empty()) {
    THistoryPoint point;
    if (!Take(rest, ':', point.Generation)) return std::nullopt;
    const auto end = rest.find(';');
    // After the last point end is npos, and substr then takes all that is left.
    std::string_view number = rest.substr(0, end);
    if (!Take(number, '\0', point.BestTotal)) return std::nullopt;
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    r.History.push_back(point);
  }
  // One form only: the line must be the one this run writes.
  if (Body(r) != body) return std::nullopt;
  return r;
}

TJournalContents ParseJournal(std::string_view text, const std::string& digest,
                              const TExperiment& experiment) {
  TJournalContents contents;
  const std::string header = JournalHeader(digest);
  // Stays true only while the text is what JournalText would write for the kept runs; an empty
  // text lacks the header and is not canonical.
  bool canonical = text.substr(0, header.size()) == header;
  std::size_t begin = canonical ? header.size() : 0;
  std::int64_t number = canonical ? 1 : 0;
  std::set<std::int64_t> seen;
  while (begin < text.size()) {
    ++number;
    const std::size_t end = text.find('\n', begin);
    const std::string_view line =
        text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    begin = end == std::string_view::npos ? text.size() : end + 1;
    // A header that is not this experiment's, where it stands, is no run.
    if (number == 1 && line.substr(0, kHeaderStart.size()) == kHeaderStart) continue;
    std::optional<TRunResult> run;
    // A last line without '\n' is skipped even if its checksum is right, since the next append
    // would run on from it.
    if (end != std::string_view::npos) run = ParseJournalLine(line, digest);
    // The insert comes last, so a damaged or inconsistent line does not mark its run as seen and a
    // later good line for it is still kept.
    if (run && Consistent(*run, experiment) && seen.insert(run->Run).second) {
      // The run is kept, but JournalText would write the line without the CR.
      if (!line.empty() && line.back() == '\r') canonical = false;
      contents.Runs.push_back(std::move(*run));
      continue;
    }
    canonical = false;
    if (contents.Skipped++ == 0) contents.FirstSkipped = number;
  }
  contents.Canonical = canonical;
  return contents;
}

std::string JournalText(const std::string& digest, const std::vector<TRunResult>& runs) {
  std::string text = JournalHeader(digest);
  for (const TRunResult& r : runs) text += JournalLine(r, digest);
  return text;
}

TJournalWriter::TJournalWriter(const std::string& path, std::string digest)
    : path_(path), digest_(std::move(digest)) {
  // No O_CREAT: the journal must already exist, and a missing one makes the constructor throw.
  fd_ = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) {
    throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
  }
}

TJournalWriter::~TJournalWriter() {
  if (fd_ >= 0) {
    // Hands over what was appended since the last sync in Append, and needs the descriptor still
    // open.
    fdatasync(fd_);
    close(fd_);
  }
}

void TJournalWriter::Append(const TRunResult& result) {
  const std::string line = JournalLine(result, digest_);
  std::size_t done = 0;
  // write may take only part of the line; the loop goes on from the first byte not yet written,
  // and a call interrupted by a signal is repeated.
  while (done < line.size()) {
    const ssize_t n = write(fd_, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot write '" + path_ + "': " + std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  // Limits the cost of syncing when runs are short: after a sync at 5000 ms, an append at 5400
  // does not sync and one at 6000 does.
  if (now - lastSync_ >= 1000) {
    lastSync_ = now;
    if (fdatasync(fd_) != 0) {
      throw std::runtime_error("cannot write '" + path_ + "': " + std::strerror(errno));
    }
  }
}
