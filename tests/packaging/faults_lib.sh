# Shared by the check-*-faults.sh scripts: source it, do not run it.
#
#   expect_caught NAME EXPECTED CHECKER ARGS...
#       runs CHECKER ARGS... on a package made faulty on purpose; it must fail
#       and say EXPECTED. Counts a miss in `failures` (the caller sets it to 0).

expect_caught() {
  local name=$1 expected=$2 checker=$3 report
  shift 3
  if report=$(bash "$checker" "$@" 2>&1); then
    echo "MISSED: $name: $(basename "$checker") passed the faulty package"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$report"; then
    echo "MISSED: $name: the report lacks '$expected':"
    sed 's/^/    /' <<<"$report"
    failures=$((failures + 1))
  else
    echo "  caught: $name"
  fi
}
