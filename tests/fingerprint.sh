# The files of an experiment folder without their seconds columns: what two
# runs of one experiment must share byte for byte. Columns are chosen by
# their names in the header (the folder's schema, folder_format.h), never by
# position. Source this file.
without_column() {  # FILE COLUMN: the CSV file without the column of that name
  awk -F, -v drop="$2" '
    NR == 1 { for (i = 1; i <= NF; i++) if ($i != drop) keep[++n] = i }
    { line = ""; for (k = 1; k <= n; k++) line = line (k > 1 ? "," : "") $keep[k]; print line }
  ' "$1"
}
fingerprint() {
  without_column "$1/runs.csv" seconds
  without_column "$1/summary.csv" seconds_median
  cat "$1/history.csv" "$1/comparison.csv" "$1/targets.csv" "$1/experiment.json" "$1/omnibus.csv"
  for f in ranking.csv friedman.csv; do [ -f "$1/$f" ] && cat "$1/$f"; done
  return 0
}
