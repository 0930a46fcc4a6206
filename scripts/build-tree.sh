#!/usr/bin/env bash
# Configures and builds one of the project's two test trees, warnings as
# errors:
#   scripts/build-tree.sh ordinary  [DIR]   RelWithDebInfo          (build)
#   scripts/build-tree.sh sanitized [DIR]   the same with ASan+UBSan (build-asan)
# Sourced instead (`source scripts/build-tree.sh env`), it only sets the
# sanitizer options that the sanitized tree's tests run with.
set -euo pipefail

# Any sanitizer report ends the process with an error (the build also passes
# -fno-sanitize-recover=all); leaks are reported at exit. (No
# strict_string_checks: with it ASan's strndup flags libxkbcommon-x11 reading
# X atom names, which are not NUL-terminated, when the window starts.)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

calc_build_tree() {
  local kind=$1 dir=${2:-}
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  case "$kind" in
    ordinary)
      dir=${dir:-build}
      cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALC_WERROR=ON >/dev/null ;;
    sanitized)
      dir=${dir:-build-asan}
      # GCC 12 gives false -Wmaybe-uninitialized warnings inside std::variant
      # once ASan instruments it; that one warning stays checked by the
      # ordinary build.
      cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALC_WERROR=ON \
        -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized -DCALC_SANITIZE=ON -DCALC_BENCHMARKS=OFF -DCALC_FUZZ=OFF >/dev/null ;;
    *)
      echo "usage: scripts/build-tree.sh ordinary|sanitized [DIR]" >&2
      return 2 ;;
  esac
  cmake --build "$dir"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  calc_build_tree "$@"
fi
