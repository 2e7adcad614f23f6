#pragma once

// The journal's one format, shared by its reader (journal_reader.h) and its
// writer (journal_writer.h): the header and a run's line, made and parsed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "experiment/run.h"

namespace rechtecke {

// The journal of an experiment checks itself. Its first line names the
// experiment by a digest of its experiment.json (all but the shard); every
// other line is one finished run, appended whole as the run ends:
//   rechtecke-experiment journal DIGEST
//   run,generations,best_total,finished,microseconds,g:t;g:t;...,CRC
// CRC is the CRC-32C of the digest and the line before ",CRC", as eight
// lower-case hex digits, so that a damaged line, and a line of another
// experiment's journal, fail it. Numbers have one form only: plain decimal,
// no sign, no leading zero.

// The digest of an experiment's experiment.json text.
std::string JournalDigest(const std::string& experimentJson);
std::string JournalHeader(const std::string& digest);
std::string JournalLine(const TRunResult& result, const std::string& digest);
// A line (without its newline, a trailing CR allowed) in its one form and
// with its checksum right, or nothing.
std::optional<TRunResult> ParseJournalLine(std::string_view line, const std::string& digest);

// How the header line starts, before the digest.
inline constexpr std::string_view kJournalHeaderStart = "rechtecke-experiment journal ";
// The longest line a journal holds: far above a real run's (a history of
// some 10,000 improvements); a longer line is damaged and is never held whole.
inline constexpr std::size_t kMaxJournalLine = std::size_t{256} * 1024;

}  // namespace rechtecke
