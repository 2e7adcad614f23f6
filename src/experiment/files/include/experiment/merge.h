#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/results.h"

namespace rechtecke {

// Writes the whole experiment's files into out from the folders of its
// shards, which must hold the same experiment made by this `version`, every
// shard exactly once and each complete. Returns the whole experiment.
// The output's estimate is held to maxOutputBytes (CheckOutputSize) before
// anything is written.
TExperiment MergeShards(const std::string& out, const std::vector<std::string>& shardDirs,
                        const std::string& version, const std::vector<std::int32_t>& targets = {},
                        std::uint64_t maxOutputBytes = kDefaultMaxOutputBytes);

}  // namespace rechtecke
