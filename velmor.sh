#!/usr/bin/env bash
# velmor's one entry point: installs what is missing, builds, tests, runs the demo, packages.
#   ./velmor.sh demo      the dialog against the simulated unit (headless read without a display)
#   ./velmor.sh test      build and run every test: default, asan, tsan and fuzz presets
#   ./velmor.sh build [PRESET]
#   ./velmor.sh soak [CYCLES]    the dialog against the simulated unit, 1000 cycles by default
#   ./velmor.sh long-run [SECONDS [RATE [FRESH_EVERY [SHIPS]]]]   the dialog, Traffic and Status open, under a unit streaming RATE lines a second from SHIPS ships, a new MMSI every FRESH_EVERY ships' messages (600 s, 2000, 11, the usual few)
#   ./velmor.sh fuzz [SECONDS [TARGET...]]   every fuzz target (or those named) for that long (default 600), one worker a core
#   ./velmor.sh package   the .deb, in build/default
#   ./velmor.sh deps      only install the packages
# VELMOR_TEST_PRESETS="default asan" narrows `test` for a quick local run.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libbenchmark-dev nlohmann-json3-dev libudev-dev libcli11-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev libcairo2-dev libpango1.0-dev
          xvfb xauth fonts-wqy-microhei file dpkg-dev lintian python3-ais)
# Only for `test`: real programs the network tests talk to, and the window manager (with the X
# tools that measure a window's frame) the window test runs under. Never for the demo or the
# package: gpsd's udev rules take USB serial adapters as they are plugged in (see the README).
test_packages=(ser2net gpsd gpsd-clients openbox x11-utils poppler-utils)

# deps [EXTRA_PACKAGE...]: installs what is missing.
deps() {
    local missing=()
    for p in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then
            # An ordinary user without sudo: say what root has to run, and go no further.
            if ! command -v sudo >/dev/null 2>&1; then
                echo "velmor: missing packages: ${missing[*]}" >&2
                echo "velmor: there is no sudo here; as root, run:" >&2
                echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
                exit 1
            fi
            sudo="sudo"
        fi
        echo "velmor: installing ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# build PRESET [TARGET...]: everything, or only the targets named.
build() {
    local preset=${1:-default}
    shift || true
    cmake --preset "$preset" >/dev/null
    if (($#)); then
        nice -n "${build_niceness:-0}" cmake --build --preset "$preset" --target "$@"
    else
        nice -n "${build_niceness:-0}" cmake --build --preset "$preset"
    fi
}

# Each preset's tests run while the next preset builds: the tests mostly wait on ports and timers,
# so the compiler, at a lower priority, gets the cores they leave and never holds up a test. One
# preset's tests run at a time, except the fuzz preset's: its bounded fuzz runs last a fixed time
# and only take CPU, so they run at the compiler's lower priority beside the tests before them. A
# preset's test log is shown when its tests end; the summary gives each preset's build and test time.
run_tests() {
    local presets=${VELMOR_TEST_PRESETS:-"default asan tsan fuzz"}
    local logs status=0 summary=""
    local -a running=() running_presets=()
    logs=$(mktemp -d)
    finish() {  # waits for the tests in flight and shows their logs
        local i
        for i in "${!running[@]}"; do
            if ! wait "${running[$i]}"; then status=1; fi
            cat "$logs/${running_presets[$i]}.log"
            summary+="$(cat "$logs/${running_presets[$i]}.time")"$'\n'
        done
        running=() running_presets=()
    }
    for p in $presets; do
        echo "=== velmor: preset $p"
        local start=$SECONDS build_niceness=10 test_niceness=0
        if ! build "$p"; then finish; echo "velmor: the $p preset did not build" >&2; exit 1; fi
        local built=$((SECONDS - start))
        if [ "$p" = fuzz ]; then test_niceness=10; else finish; fi
        (
            local t=$SECONDS rc=0
            nice -n "$test_niceness" ctest --preset "$p" -j"${VELMOR_TEST_JOBS:-2}" >"$logs/$p.log" 2>&1 || rc=$?
            echo "velmor: $p: build ${built} s, tests $((SECONDS - t)) s$([ $rc -eq 0 ] || echo ', FAILED')" >"$logs/$p.time"
            # The failed tests' names again in the summary: a long log's tail may be all one sees.
            sed -n '/The following tests FAILED/,$p' "$logs/$p.log" | grep -E '^[[:space:]]+[0-9]+ - ' \
                | sed "s/^[[:space:]]*/velmor: $p: failed: /" >>"$logs/$p.time" || true
            exit $rc
        ) &
        running+=($!) running_presets+=("$p")
    done
    finish
    printf '%s' "$summary"
    rm -rf "$logs"
    return $status
}

demo() {
    # Only the three programs the demo runs: a first demo does not wait for the test suites.
    build default velmor velmor-cli velmor-sim
    local bin="$root/build/default"
    # Globals, so that the exit trap still sees them after this function has returned.
    dir=$(mktemp -d)
    sim_pid=""
    trap 'if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi; rm -rf "$dir"' EXIT
    "$bin/sim/velmor-sim" --link "$dir/unit" >"$dir/sim.log" 2>&1 &
    sim_pid=$!
    for _ in $(seq 50); do [ -e "$dir/unit" ] && break; sleep 0.1; done
    [ -e "$dir/unit" ] || { cat "$dir/sim.log"; echo "velmor: the simulated unit did not start" >&2; exit 1; }
    export VELMOR_COM1="$dir/unit"
    echo "velmor: simulated unit on $(readlink -f "$dir/unit"), mapped to COM1"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        echo "velmor: Connect with COM1 selected, then Read, edit, Write."
        "$bin/app/velmor"
    else
        echo "velmor: no display; reading the simulated unit headless:"
        "$bin/cli/velmor-cli" read --port COM1
        echo
        echo "To see the dialog, run ./velmor.sh demo from a desktop session (or over ssh -X):"
        echo "it opens with COM1 mapped to the simulated unit; press Connect, then Read, edit, Write."
        echo "A picture of the dialog is in docs/dialog.png."
    fi
}

soak() {
    build default velmor_soak
    "$root/build/default/tests/soak/velmor_soak" "${1:-1000}"
}

long_run() {
    build default velmor_long_run
    "$root/build/default/tests/soak/velmor_long_run" "${1:-600}" "${2:-2000}" "${3:-11}" "${4:-0}"
}

fuzz() {
    local seconds=${1:-600} status=0
    shift || true
    # One worker a core: the workers share the target's corpus and pick up each other's finds.
    local workers
    workers=$(nproc)
    build fuzz
    local dir="$root/build/fuzz/fuzz"
    local targets=${*:-$(cd "$dir" && for f in velmor_fuzz_*.max_len; do f=${f#velmor_fuzz_}; echo "${f%.max_len}"; done)}
    for target in $targets; do
        local max_len corpus
        max_len=$(cat "$dir/velmor_fuzz_$target.max_len")
        corpus=$(cat "$dir/velmor_fuzz_$target.corpus")
        echo "=== velmor: fuzzing $target for $seconds s with $workers workers"
        rm -f "$dir"/fuzz-*.log
        (cd "$dir" && ./velmor_fuzz_$target -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
            -jobs="$workers" -workers="$workers" -print_final_stats=1 \
            -artifact_prefix="$dir/artifacts/$target-" "$corpus") >"$dir/$target.log" 2>&1 || status=1
        local total=0 worker=0
        for log in "$dir"/fuzz-*.log; do
            [ -f "$log" ] || continue
            mv "$log" "$dir/$target-worker$worker.log"
            log="$dir/$target-worker$worker.log"
            worker=$((worker + 1))
            grep -qE '^SUMMARY|ERROR: libFuzzer' "$log" && status=1
            grep -E '^(#[0-9]+ +DONE|stat::average_exec_per_sec|SUMMARY)' "$log" | sed "s/^/worker $worker: /" || true
            local units
            units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
            total=$((total + ${units:-0}))
        done
        echo "$target: $total inputs in $seconds s, $((total / seconds)) a second over $worker workers"
    done
    return $status
}

cmd=${1:-help}
shift || true
case "$cmd" in
    deps) deps ;;
    build) deps; build "${1:-default}" ;;
    test) deps "${test_packages[@]}"; run_tests ;;
    demo) deps; demo ;;
    package) deps; build default; (cd build/default && cpack -G DEB) ;;
    soak) deps; soak "${1:-1000}" ;;
    long-run) deps; long_run "$@" ;;
    fuzz) deps; fuzz "$@" ;;
    *) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; [ "$cmd" = help ] || exit 64 ;;
esac
