#pragma once

#include <memory>
#include <vector>

#include "algorithms/algorithm.h"

namespace rechtecke {

// pagmo2's algorithms on the problem, where the tools are built with it:
// their kinds, and a run of one.
std::vector<TAlgorithmKind> PagmoKinds();
std::unique_ptr<TAlgorithm> MakePagmoAlgorithm(const TAlgorithmChoice& choice);

}  // namespace rechtecke
