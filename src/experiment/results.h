#pragma once

#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/run.h"

// Quantile of sorted values by linear interpolation between order statistics:
// position (n - 1) * p. Requires at least one value.
double Quantile(const std::vector<double>& sorted, double p);

// The shortest plain decimal that reads back as the same double: 40, 40.5,
// 40.25, 0.000017.
std::string FormatNumber(double value);

// The result files of an experiment from its runs, which must be in run
// order. Only the runs given are counted: a shard's own, or all after a
// merge.
std::string RunsCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs);
std::string SummaryCsv(const TExperiment& experiment, const std::vector<TRunResult>& runs);
std::string HistoryCsv(const std::vector<TRunResult>& runs);

// Writes runs.csv, summary.csv, history.csv and experiment.json into dir, each
// by the atomic file rule.
void WriteResultFiles(const std::string& dir, const TExperiment& experiment,
                      const std::vector<TRunResult>& runs, const std::string& version);
