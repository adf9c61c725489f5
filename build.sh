#!/usr/bin/env bash
# One entry point for building, testing and running.
#   ./build.sh [build]             configure and build (build/)
#   ./build.sh test [--asan]       build and run every test (build/ or build-asan/)
#   ./build.sh run [--asan] -- A   build, then run build/bin/norels with A
#   ./build.sh bench [-- A]        build and run the benchmarks
#   ./build.sh fuzz <target> [-- A]  build a libFuzzer target with clang and run it
#   ./build.sh deps                install missing Debian packages only
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# Debian packages the code uses. Checked first, so a second run is quick.
PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev rapidjson-dev libspdlog-dev libfmt-dev
  nlohmann-json3-dev libssl-dev
  libboost-dev libboost-program-options-dev libboost-log-dev libboost-locale-dev
  libdfp-dev libcjson-dev libsparsehash-dev
  bison flex zlib1g-dev libsqlite3-dev libre2-dev
  openssl
  python3
)

install_deps() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# NOREL_JOBS caps parallel compiles (several builds sharing one machine).
jobs() { echo "${NOREL_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# ccache shares hits between clones in different folders.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=time_macros

configure_and_build() { # dir, extra cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j "$(jobs)"
}

cmd=${1:-build}
[ $# -gt 0 ] && shift
asan=0
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --asan) asan=1; shift ;;
    --) shift; args+=("$@"); break ;;
    *) args+=("$1"); shift ;;
  esac
done

dir=build
cmake_args=()
if [ $asan -eq 1 ]; then
  dir=build-asan
  cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DNOREL_SANITIZE=ON -DNOREL_BENCH=OFF)
fi

case $cmd in
  deps) install_deps ;;
  build)
    install_deps
    configure_and_build "$dir" "${cmake_args[@]}"
    ;;
  test)
    install_deps
    start=$(date +%s)
    configure_and_build "$dir" "${cmake_args[@]}"
    echo "build took $(( $(date +%s) - start ))s"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir "$dir" -j "$(jobs)" --output-on-failure "${args[@]}"
    ;;
  run)
    install_deps
    configure_and_build "$dir" "${cmake_args[@]}" >&2
    exec "$dir/bin/norels" "${args[@]}"
    ;;
  bench)
    install_deps
    configure_and_build "$dir"
    for b in "$dir"/bin/bench_*; do [ -x "$b" ] && "$b" "${args[@]}"; done
    ;;
  fuzz)
    install_deps clang libclang-rt-14-dev
    target=${args[0]:?usage: ./build.sh fuzz <target> [-- libFuzzer args]}
    args=("${args[@]:1}")
    CC=clang CXX=clang++ configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DNOREL_FUZZ=ON -DNOREL_BENCH=OFF
    mkdir -p "build-fuzz/corpus/$target"
    exec "build-fuzz/bin/$target" "build-fuzz/corpus/$target" "${args[@]}"
    ;;
  *) echo "unknown command: $cmd (build, test, run, bench, fuzz, deps)" >&2; exit 2 ;;
esac
