#!/usr/bin/env bash
# Reruns every fuzz campaign (scripts/fuzz.sh, one target after another, for
# SECONDS each; 600 unless given), then sums them up per target from the
# logs: inputs run, their rate, coverage (edges and features) at the end,
# corpus size, and the inputs that crashed, hung, leaked or ran slow.
# With --report, only sums up the logs of the last campaigns.
#
#   bench/fuzz_campaigns.sh [SECONDS | --report]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"
status=0
if [ "${1:-}" != "--report" ]; then
  "$root/scripts/fuzz.sh" all "${1:-600}" || status=$?
fi

printf '%-14s %12s %8s %7s %8s %14s  %s\n' target inputs "inputs/s" cov ft corpus findings
for target in $("$root/scripts/fuzz.sh" --list); do
  log="$build/logs/$target.log"
  if [ ! -f "$log" ]; then
    printf '%-14s (no log)\n' "$target"
    continue
  fi
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  # The last status line libFuzzer printed carries the final coverage.
  last=$(grep -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|DONE|INITED)' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$last")
  findings=$(find "$build/artifacts/$target" -type f 2>/dev/null | wc -l)
  printf '%-14s %12s %8s %7s %8s %14s  %s\n' "$target" "${inputs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$findings"
done
exit "$status"
