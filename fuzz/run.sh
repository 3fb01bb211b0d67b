#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each over a copy of its committed corpus
# for a bounded time (FUZZ_SECONDS, 20 by default). A finding fails the script.
# Skips with a message, and succeeds, when clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
targets=(fuzz_playlist fuzz_resolve fuzz_m3u fuzz_pls fuzz_xspf fuzz_wpl fuzz_asx fuzz_xml_records
    fuzz_translit fuzz_size_text fuzz_windows1251 fuzz_card_name fuzz_record_pair fuzz_mountinfo
    fuzz_song fuzz_mp3_gain fuzz_tags fuzz_mp3_stream)

if ! scripts/install-deps.sh clang libclang-rt-14-dev; then
    echo "fuzz: SKIPPED: clang and libclang-rt-14-dev could not be installed"
    exit 0
fi
if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: SKIPPED: clang++ is not installed"
    exit 0
fi

CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTREKVOZ_WERROR=ON >/dev/null
cmake --build build/fuzz

# The runs add inputs to a temporary copy, so the committed corpus never grows.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=()
for target in "${targets[@]}"; do
    cp -r "fuzz/corpus/$target" "$work/$target"
    mkdir -p "$work/artifacts-$target"
    dict=()
    case "$target" in
        fuzz_playlist | fuzz_resolve | fuzz_m3u | fuzz_pls) dict=(-dict=fuzz/paths.dict) ;;
        fuzz_xspf | fuzz_wpl | fuzz_asx | fuzz_xml_records) dict=(-dict=fuzz/xml.dict) ;;
    esac
    build/fuzz/"$target" "${dict[@]}" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts-$target/" "$work/$target" \
        >"$work/$target.log" 2>&1 &
    pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    if wait "${pids[$i]}"; then
        runs="$(grep -o '^stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || true)"
        echo "fuzz: $target: ok, ${runs:-?} runs in ${seconds} s"
    else
        failed+=("$target")
        echo "fuzz: $target: FAILED" >&2
        tail -n 60 "$work/$target.log" >&2
        for artifact in "$work/artifacts-$target"/*; do
            [ -e "$artifact" ] || continue
            echo "fuzz: $target: input $(basename "$artifact"):" >&2
            od -c "$artifact" | head -n 20 >&2
        done
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: findings in: ${failed[*]}" >&2
    exit 1
fi
