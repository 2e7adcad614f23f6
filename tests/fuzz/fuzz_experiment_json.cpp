// The experiment.json reader: any text is read or refused with
// std::invalid_argument, and what it reads writes back to a text that reads
// as the same experiment.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common.h"
#include "experiment/run_experiment.h"

using namespace rechtecke;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string version;
  TExperiment experiment;
  try {
    experiment = ParseExperimentJson(text, &version);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const std::string json = experiment.Json(version);
  std::string again;
  Require(ParseExperimentJson(json, &again).Json(again) == json);
  return 0;
}
