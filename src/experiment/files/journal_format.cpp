/*
 * Turns a finished run into one line of text and back, and makes the digest that ties such lines
 * to their experiment. Writing and parsing share one function for the text before the checksum:
 * the parser builds that text again from what it read and compares, so a change to the written
 * form changes what is accepted from existing journals. Nothing here keeps state or does file I/O.
 */
#include "experiment/journal_format.h"

#include <cstdio>

#include "toolkit/crc.h"
#include "toolkit/integers.h"

namespace rechtecke {

namespace {

std::string Hex(std::uint32_t value) {
  // Eight digits and the terminating NUL; 0x1a2b gives "00001a2b".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The line of a run before its checksum.
std::string Body(const TRunResult& r) {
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
  // The digest's CRC seeds that of the body, so the same run has another checksum under another
  // digest.
  return Hex(Crc32c(body, Crc32c(digest)));
}

// Reads one integer from text up to `stop` (or its end, for '\0'), and the
// stop, advancing text.
template <typename Int>
bool Take(std::string_view& text, char stop, Int& value) {
  const std::size_t end = stop == '\0' ? text.size() : text.find(stop);
  if (end == std::string_view::npos) return false;
  const std::optional<Int> number = ParseInteger<Int>(text.substr(0, end));
  if (!number) return false;
  value = *number;
  // Steps over the stop as well; on failure text is left as it was.
  text.remove_prefix(stop == '\0' ? end : end + 1);
  return true;
}

}  // namespace

std::string JournalDigest(const std::string& experimentJson) {
  // Leaving the shard out gives all shards of one experiment the same digest.
  return Hex(Crc32c(JsonWithoutShard(experimentJson)));
}

std::string JournalHeader(const std::string& digest) {
  return std::string(kJournalHeaderStart) + digest + '\n';
}

std::string JournalLine(const TRunResult& r, const std::string& digest) {
  const std::string body = Body(r);
  return body + ',' + Checksum(digest, body) + '\n';
}

std::optional<TRunResult> ParseJournalLine(std::string_view line, const std::string& digest) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The checksum holds no comma, so the last one ends the body, even when the history is empty.
  const std::size_t comma = line.rfind(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view body = line.substr(0, comma);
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
    std::string_view number = rest.substr(0, end);
    if (!Take(number, '\0', point.BestTotal)) return std::nullopt;
    // Take advanced only the copy in number, so rest is moved past the point and its ';' here. A
    // trailing ';' as in "3:40;" ends the loop unnoticed, and the comparison below rejects it.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    r.History.push_back(point);
  }
  // One form only: the line must be the one this run writes.
  if (Body(r) != body) return std::nullopt;
  return r;
}

}  // namespace rechtecke
