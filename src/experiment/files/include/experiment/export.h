#pragma once

#include <string>

namespace rechtecke {

// The marker of an export folder, which names the experiment it came from.
inline constexpr const char* kExportMarker = ".rechtecke-export";

// Writes the finished experiment in `folder` (a whole one or a merge; a
// shard is refused with the advice to merge first) in IOHprofiler's format
// (iohprofiler.h) into the folder `out`, which must be new, empty, or an
// earlier export of this tool (its marker, and nothing an export does not
// write). The files go into a new folder beside `out`, which takes its place
// only once they are all complete, so `out` holds a whole export or what it held before.
// With `zip`, also `out`.zip, the JSON files at its top. Reads one run at a
// time and holds one setting's runs. Throws TExperimentRefused for an `out`
// that is not the tool's, TFolderUnreadable for a folder that is not a
// finished experiment, std::runtime_error when writing fails.
void ExportIohProfiler(const std::string& folder, const std::string& out, bool zip,
                       const std::string& version);

}  // namespace rechtecke
