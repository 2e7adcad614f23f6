#include "experiment/journal_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/search.h"
#include "toolkit/files/plain_file.h"

namespace rechtecke {

namespace {

// The next line of `in` without its '\n', or of a line longer than
// kMaxJournalLine only its length: such a line is damaged and never held
// whole. False at the end.
struct TLine {
  std::string Text;
  std::uint64_t Length = 0;
  bool Complete = false;  // ended by '\n'
  bool TooLong = false;
};
bool NextLine(std::streambuf& in, TLine& line) {
  line.Text.clear();
  line.Length = 0;
  line.TooLong = false;
  for (;;) {
    const int c = in.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      line.Complete = false;
      return line.Length > 0;
    }
    if (c == '\n') {
      line.Complete = true;
      return true;
    }
    ++line.Length;
    if (line.TooLong) continue;
    if (line.Text.size() < kMaxJournalLine) {
      line.Text.push_back(static_cast<char>(c));
    } else {
      line.TooLong = true;
      std::string().swap(line.Text);
    }
  }
}

}  // namespace

TJournalScan ScanJournal(std::istream& in, const std::string& digest, const TExperiment& experiment,
                         const std::function<void(TRunResult&&, std::uint64_t)>& keep) {
  TJournalScan scan;
  const std::string header = JournalHeader(digest);
  bool canonical = false;
  std::int64_t number = 0;
  std::uint64_t offset = 0;
  std::vector<bool> seen(static_cast<std::size_t>(experiment.ShardRunCount()));
  const auto skip = [&](std::int64_t& kind) {
    canonical = false;
    ++kind;
    if (scan.Skipped++ == 0) scan.FirstSkipped = number;
  };
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) throw std::runtime_error("read error");
  for (TLine line; NextLine(*buffer, line);) {
    const std::uint64_t at = offset;
    offset += line.Length + (line.Complete ? 1 : 0);
    ++number;
    const std::string& text = line.Text;
    if (!line.TooLong && text.starts_with(kJournalHeaderStart)) {
      if (number == 1) {
        canonical = line.Complete && text + '\n' == header;
        // Another experiment's header where this one's belongs (a CR
        // at its end is no other experiment).
        const std::string_view bare =
            std::string_view(text).substr(0, text.size() - (text.ends_with('\r') ? 1 : 0));
        if (std::string(bare) + '\n' != header) {
          scan.ForeignHeader = std::string(bare.substr(kJournalHeaderStart.size(), 16));
        }
        continue;
      }
      skip(scan.Headers);  // a header out of its place is no run
      continue;
    }
    std::optional<TRunResult> run;
    if (line.Complete && !line.TooLong) run = ParseJournalLine(text, digest);
    if (run && PlausibleRun(*run, experiment)) {
      const auto position = static_cast<std::size_t>(experiment.ShardPosition(run->Run));
      if (!seen[position]) {
        seen[position] = true;
        if (text.ends_with('\r')) canonical = false;
        ++scan.Kept;
        keep(std::move(*run), at);
        continue;
      }
      skip(scan.Repeated);
      continue;
    }
    skip(scan.Damaged);
  }
  if (in.bad()) throw std::runtime_error("read error");
  scan.Canonical = canonical;
  return scan;
}

namespace {

constexpr std::int64_t kMarkEvery = 256;

}  // namespace

TJournalRuns::TJournalRuns(const std::string& path, std::string digest,
                           const TExperiment& experiment)
    : path_(path),
      digest_(std::move(digest)),
      experiment_(experiment),
      kept_(static_cast<std::size_t>(experiment.ShardRunCount())) {
  std::optional<TPlainFile> file = TPlainFile::Open(path, O_RDONLY);
  if (!file) throw std::runtime_error("cannot read '" + path + "': " + std::strerror(ENOENT));
  {
    TFileReadBuffer buffer(*file);
    std::istream in(&buffer);
    in.exceptions(std::ios::badbit);  // a read error names the file
    std::int64_t latest = -1;
    std::int64_t inOrder = 0;
    scan_ = ScanJournal(in, digest_, experiment_, [&](TRunResult&& run, std::uint64_t at) {
      const std::int64_t position = experiment_.ShardPosition(run.Run);
      kept_[static_cast<std::size_t>(position)] = true;
      if (position < latest) {
        late_.push_back({position, at});
      } else {
        latest = position;
        if (inOrder++ % kMarkEvery == 0) marks_.push_back({position, at});
      }
    });
    std::sort(late_.begin(), late_.end(),
              [](const TMark& a, const TMark& b) { return a.Position < b.Position; });
  }
  // The lines are read back from the file that was scanned.
  file_ = std::move(*file);
  fd_ = file_->Fd();
}

TJournalRuns::~TJournalRuns() = default;

bool TJournalRuns::Has(std::int64_t run) const {
  return run >= 1 && run <= experiment_.RunCount() && experiment_.InShard(run) &&
         kept_[static_cast<std::size_t>(experiment_.ShardPosition(run))];
}

std::optional<std::string_view> TJournalRuns::LineAt(std::uint64_t at) {
  // Small first reads: most journals read here are a shard's few lines,
  // and the buffer doubles for a longer line.
  constexpr std::size_t kChunk = std::size_t{8} * 1024;
  // From the buffer when it holds the whole line, else read anew from its
  // start, as much as it takes.
  if (at >= bufferStart_ && at <= bufferStart_ + buffer_.size()) {
    const auto from = static_cast<std::size_t>(at - bufferStart_);
    if (const std::size_t end = buffer_.find('\n', from); end != std::string::npos) {
      return std::string_view(buffer_).substr(from, end - from);
    }
    // Keep what the buffer holds of the line and read on.
    buffer_.erase(0, from);
  } else {
    buffer_.clear();
  }
  bufferStart_ = at;
  for (;;) {
    const std::size_t had = buffer_.size();
    if (had > kMaxJournalLine) return std::nullopt;  // never a kept line
    buffer_.resize(had + std::max(kChunk, had));
    const ssize_t n =
        pread(fd_, buffer_.data() + had, buffer_.size() - had, static_cast<off_t>(at + had));
    if (n < 0 && errno == EINTR) {
      buffer_.resize(had);
      continue;
    }
    buffer_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) throw std::runtime_error("cannot read '" + path_ + "': " + std::strerror(errno));
    if (const std::size_t end = buffer_.find('\n', had); end != std::string::npos) {
      return std::string_view(buffer_).substr(0, end);
    }
    if (n == 0) return std::nullopt;
  }
}

std::uint64_t TJournalRuns::SkipLine(std::uint64_t at) {
  std::array<char, std::size_t{64} * 1024> chunk{};
  for (;;) {
    const ssize_t n = pread(fd_, chunk.data(), chunk.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read '" + path_ + "': " + std::strerror(errno));
    if (n == 0) throw std::runtime_error("'" + path_ + "' changed while it was read");
    const auto* end = std::find(chunk.data(), chunk.data() + n, '\n');
    if (end != chunk.data() + n) return at + static_cast<std::uint64_t>(end - chunk.data()) + 1;
    at += static_cast<std::uint64_t>(n);
  }
}

TRunResult TJournalRuns::Read(std::int64_t run) {
  const auto changed = [this] {
    return std::runtime_error("'" + path_ + "' changed while it was read");
  };
  const std::int64_t position = experiment_.ShardPosition(run);
  const auto late = std::lower_bound(
      late_.begin(), late_.end(), position,
      [](const TMark& mark, std::int64_t wanted) { return mark.Position < wanted; });
  if (late != late_.end() && late->Position == position) {
    const std::optional<std::string_view> line = LineAt(late->Offset);
    std::optional<TRunResult> result;
    if (line) result = ParseJournalLine(*line, digest_);
    if (!result || result->Run != run) throw changed();
    return std::move(*result);
  }
  // A line in run order: on from the line read last when it is ahead, else
  // from the nearest mark at or before it. The first good line of this run
  // from there is the one the scan kept: any other stands after it.
  const auto mark =
      std::upper_bound(marks_.begin(), marks_.end(), position,
                       [](std::int64_t wanted, const TMark& m) { return wanted < m.Position; });
  if (mark == marks_.begin()) throw changed();
  if (position <= cursorPosition_ || std::prev(mark)->Offset > cursor_) {
    cursor_ = std::prev(mark)->Offset;
  }
  for (;;) {
    const std::optional<std::string_view> line = LineAt(cursor_);
    if (!line) {
      cursor_ = SkipLine(cursor_);  // a line too long to be kept
      continue;
    }
    cursor_ += line->size() + 1;
    std::optional<TRunResult> result = ParseJournalLine(*line, digest_);
    if (result && result->Run == run && PlausibleRun(*result, experiment_)) {
      cursorPosition_ = position;
      return std::move(*result);
    }
  }
}

void TJournalRuns::Visit(std::int64_t first, std::int64_t last,
                         const std::function<void(const TRunResult&)>& visit) {
  const std::int64_t end = std::min(last, experiment_.RunCount());
  for (std::int64_t run = std::max<std::int64_t>(first, 1); run <= end; ++run) {
    if (Has(run)) visit(Read(run));
  }
}

}  // namespace rechtecke
