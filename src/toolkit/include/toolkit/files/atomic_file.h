#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rechtecke {

// The one way this project writes a file. The content goes into a temporary
// file beside the final target, which is renamed over the target only once it
// is complete and on disk, so nobody ever sees half a file. Further:
//  - a target that exists and is not a regular file (device, FIFO, socket,
//    directory) is refused before anything is written, and nothing is touched;
//  - a symbolic link is written through: the link stays, the file it points
//    to is replaced;
//  - an existing file keeps its permission bits, and its owner where the
//    process may set it; a new file gets 0666 less the umask.
// Failures throw std::runtime_error with one line that names the path.

// Throws when path could not be written by WriteFileAtomically: the target is
// not a regular file, or its folder does not exist or takes no new file (a
// trial temporary file is made and removed again; the target is not
// touched). Tools call this before long work so that a bad target is refused
// at once.
void CheckWriteTarget(const std::string& path);

// Writes a file whose content `write` puts into the stream it gets; `write`
// returns false when it failed (the temporary file is then removed).
void WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write);
void WriteFileAtomically(const std::string& path, std::string_view content);

// All or nothing: writes every file's temporary first, and renames them over
// their targets only once all are complete and on disk. When one cannot be
// written, the error names it and the system's reason, every temporary is
// removed, and no target has changed.
void WriteFilesAtomically(const std::vector<std::pair<std::string, std::string>>& files);
// The same for files written side by side: `write` gets their streams in
// the order of the paths and returns false when it failed.
void WriteFilesAtomically(const std::vector<std::string>& paths,
                          const std::function<bool(const std::vector<std::FILE*>&)>& write);

// Whether `name` is a temporary that this rule makes for one of the files
// named: NAME.tmp-PID-N.
bool TemporaryOf(const std::string& name, const std::vector<std::string>& names);

// Removes, in folder, the temporary files this rule leaves behind when a
// process is killed while writing one of the files named (NAME.tmp-PID-N),
// when they are plain files of this user (plain_file.h), and nothing else.
void RemoveStaleTemporaries(const std::string& folder, const std::vector<std::string>& names);

}  // namespace rechtecke
