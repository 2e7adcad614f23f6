#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/experiment.h"

namespace rechtecke {

// Writes the whole experiment's files into out from the folders of its
// shards, which must hold the same experiment made by this `version`, every
// shard exactly once and each complete. Returns the whole experiment.
TExperiment MergeShards(const std::string& out, const std::vector<std::string>& shardDirs,
                        const std::string& version, const std::vector<std::int32_t>& targets = {});

}  // namespace rechtecke
