#!/usr/bin/env bash
# Runs the tests of unreadable files and folders again as a user whom file permissions bind:
# run as root they skip, as root reads everything. Usage: scripts/test-unprivileged.sh [BUILD_DIR]
# (after scripts/test.sh has built BUILD_DIR).
#
# As root it makes the system user tovrel-test if there is none and runs those tests' binaries
# as that user (runuser), with TOVREL_TEST_UNPRIVILEGED=1 so that a test that still finds its
# file readable fails rather than skips. The build tree needs only to be readable by others (as
# made with the usual umask); the tests write into the system's temporary folder. Where no
# such user can be made or run, it says so and the tests stay skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/${1:-build}"
user=tovrel-test

# binary, test filter, working folder (as registered with CTest)
tests=(
  "browser_tests BrowserListingTest.AFolderThatCannotBeReadShowsOnlyTheFixedEntries tests/browser"
  "play_tool_tests PlayTool.UnreadableFileIsToldApart tests/engine"
  "engine_tests OpenFailure.EachReasonHasItsFixture tests/engine"
  "skin_tests ToolTest.EachFailureHasItsOwnMessageAndStatus tests/skin"
)

if [ "$(id -u)" -ne 0 ]; then
  echo "test-unprivileged: not root: these tests ran bound by permissions already"
  exit 0
fi
if ! id -u "$user" >/dev/null 2>&1 &&
  ! useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"; then
  echo "test-unprivileged: no user $user could be made: the tests of unreadable files stay skipped"
  exit 0
fi
as_user() { runuser -u "$user" -- "$@"; }
if ! as_user true 2>/dev/null; then
  echo "test-unprivileged: cannot run as $user: the tests of unreadable files stay skipped"
  exit 0
fi

# A clone in a private folder (mktemp -d makes them 0700, root's home is 0700): the user may
# pass through each folder above the tree for this run only; the modes are put back at the end.
opened=()
restore() {
  local entry
  for entry in "${opened[@]}"; do chmod "${entry%% *}" "${entry#* }"; done
}
trap restore EXIT
# From the top down to the tree itself, so that each folder is judged with its parents open.
dirs=()
dir=$here
while [ "$dir" != "/" ]; do
  dirs=("$dir" "${dirs[@]}")
  dir=$(dirname "$dir")
done
for dir in "${dirs[@]}"; do
  if ! as_user test -x "$dir"; then
    opened+=("$(stat -c %a "$dir") $dir")
    chmod o+x "$dir"
  fi
done

failed=0
for t in "${tests[@]}"; do
  read -r binary filter folder <<<"$t"
  if ! as_user test -x "$build/bin/$binary" || ! as_user test -r "$here/$folder"; then
    echo "test-unprivileged: $user cannot reach $build/bin/$binary or $here/$folder" >&2
    echo "  (every folder above them must be searchable by others)" >&2
    failed=1
    continue
  fi
  echo "== $filter as $user"
  # The same limit as the tests' registration.
  if ! (cd "$here/$folder" && as_user env TOVREL_AUDIO=null QT_QPA_PLATFORM=offscreen TOVREL_TEST_UNPRIVILEGED=1 \
    timeout 300 "$build/bin/$binary" --gtest_filter="$filter" --gtest_brief=1); then
    failed=1
  fi
done
exit "$failed"
