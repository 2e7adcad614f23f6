#pragma once

// The experiment's settings as the curves, the sweep and the grid read
// them: private to the experiment library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "experiment/experiment.h"
#include "experiment/run.h"
#include "experiment/setting_runs.h"

namespace rechtecke {

// Parameter `which` (an index of kParameters) of a setting, its
// parameter, and the parameters whose lists hold more than one value.
std::int32_t Get(const TSetting& s, int which);
const TParameter& Named(int which);
std::vector<int> Varying(const TExperiment& e);

// A setting by the given parameters, after its algorithm where the
// experiment has others than the window's search; variation and mutate only
// for an algorithm that moves squares by them.
std::string Describe(const TExperiment& e, const TSetting& s, const std::vector<int>& which,
                     bool algorithm = true);

// Calls visit with each of the given settings (ascending) and its runs, one
// setting's runs held at a time.
void EachSetting(const TExperiment& e, TRunSource& runs, const std::vector<std::size_t>& settings,
                 const std::function<void(std::size_t, const std::vector<TRunResult>&)>& visit);

// Whether a setting has runs in the experiment's shard: one of its run
// numbers minus 1 leaves the shard's remainder.
bool HasRuns(const TExperiment& e, std::size_t setting);

// The settings of runs in memory that have runs, ascending.
std::vector<std::size_t> SettingsOf(const TExperiment& e, const std::vector<TRunResult>& runs);

// The parameters that `varying` leaves out.
std::vector<int> Others(const std::vector<int>& varying);

}  // namespace rechtecke
