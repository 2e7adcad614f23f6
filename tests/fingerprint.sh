# The files of an experiment folder without their seconds columns: what two
# runs of one experiment must share byte for byte. Source this file.
fingerprint() {
  cut -d, -f1-10 "$1/runs.csv"
  cut -d, -f1-12,14- "$1/summary.csv"
  cat "$1/history.csv" "$1/comparison.csv" "$1/targets.csv" "$1/experiment.json"
}
