# Shared by the scripts: long steps show a person that they advance, without
# flooding the terminal. Source it; each filter copies everything it reads to
# a log file and prints only a few progress lines.
#
#   command | ninja_progress LOG     ninja's "[n/N]" lines, about one per tenth
#   command | apt_progress LOG       apt-get's downloads and set-ups, by tenths
#   show_log_tail LOG                the end of a log, after a failure

# Prints ninja's status line whenever the build passes another tenth of its
# steps, and the last one; the lines in between go to the log only.
ninja_progress() {
  local log=$1
  : >"$log"
  awk -v copy="$log" '
    { print >> copy; fflush(copy) }
    match($0, /^\[[0-9]+\/[0-9]+\]/) {
      split(substr($0, 2, RLENGTH - 2), step, "/")
      done = step[1] + 0; total = step[2] + 0
      tenth = int(10 * done / total)
      if (tenth > shown || done == total) {
        shown = tenth
        printf "  [%d/%d] %d%%  %s\n", done, total, int(100 * done / total), substr($0, RLENGTH + 2)
        fflush()
      }
    }
    /^ninja: no work to do/ { print "  up to date"; fflush() }'
}

# apt-get install: prints its summary line ("N newly installed ..."), then the
# downloads and the set-ups each time another tenth of the packages is done.
apt_progress() {
  local log=$1
  : >"$log"
  awk -v copy="$log" '
    function report(kind, count) {
      if (total > 0 && int(10 * count / total) > int(10 * (count - 1) / total))
        { printf "[setup]   %s %d of %d packages\n", kind, count, total; fflush() }
    }
    { print >> copy; fflush(copy) }
    / newly installed, / { total = $3 + 0; print "[setup]   " $0; fflush() }
    /^Get:[0-9]+ / { report("downloaded", ++got) }
    /^Setting up / { report("set up", ++setup) }'
}

show_log_tail() {
  echo "---- last lines of $1 ----" >&2
  tail -n 40 "$1" >&2
  echo "---- (whole log: $1) ----" >&2
}
