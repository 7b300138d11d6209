#!/usr/bin/env bash
# Wall time of tessaly-convert against the usual pipeline (LibreOffice to PDF, then pdftoppm),
# on the same documents, for each output the targets name, in alternating rounds; with each
# round's ratio (pipeline / ours), their median, the peak memory of our program and of its
# office servers, and the processor time of ours and of the parallel pipeline. Two pipelines are
# timed: one process at each step, and the one a user who cares about speed scripts: one
# LibreOffice per core (each with a profile of its own, or they would share one instance), then
# one pdftoppm per core.
# Usage: bench/cli/compare-with-pdf-pipeline.sh [build folder] [rounds] [documents... | --list FILE]
#   CASES="jpg:medium png:medium" bench/cli/compare-with-pdf-pipeline.sh   # only some outputs
#   --list FILE: the documents are the lines of FILE (empty lines and lines starting with # left
#   out), so that one command measures a handful of samples and a long list alike.
#   SERIAL=0: leave out the one-process pipeline (a long list makes it take the most time).
# On a machine with more cores than the figures are for, run it under taskset (taskset -c 0,1 ...):
# both sides then see, and use, only those cores.
# Needs poppler-utils (pdftoppm) and bc; pdftoppm has no BMP writer, so the pipeline writes its
# uncompressed PPM where we write BMP.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
rounds=${2:-3}
shift 2 || shift $#
# shellcheck source=bench/cli/documents-to-measure.sh
source "$here/documents-to-measure.sh"
read_documents_to_measure "$here" "$@"
serial=${SERIAL:-1}
convert="$build/bin/tessaly-convert"
read -r -a cases <<<"${CASES:-jpg:medium png:medium bmp:medium jpg:large}"
command -v pdftoppm >/dev/null || { echo "pdftoppm is missing (apt-get install poppler-utils)"; exit 2; }
command -v bc >/dev/null || { echo "bc is missing (apt-get install bc)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"
cores=$(nproc)
# Let the pipelines' LibreOffices create their profiles before anything is timed.
for profile_folder in "$work/profile" $(seq -f "$work/profile-%g" 1 "$cores"); do
    soffice --headless "-env:UserInstallation=file://$profile_folder" --convert-to pdf \
        --outdir "$work/warm" "${documents[0]}" >/dev/null 2>&1
done

# Wall seconds and processor seconds (user + system, the command's and its children's) of a run.
timed() {
    local TIMEFORMAT='%R %U %S' times
    times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    echo "$times" | awk '{printf "%.3f %.3f\n", $1, $2 + $3}'
}
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

pipeline() { # format size out
    local format=$1 size=$2 out=$3 x=2100 y=2970 flag
    [ "$size" = large ] && x=4200 y=5940
    case $format in jpg) flag=-jpeg ;; png) flag=-png ;; bmp) flag= ;; esac
    mkdir -p "$out/pdf" "$out/pictures"
    soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$out/pdf" \
        "${documents[@]}" >/dev/null 2>&1
    for pdf in "$out"/pdf/*.pdf; do
        # shellcheck disable=SC2086 # no flag for PPM
        pdftoppm $flag -scale-to-x $x -scale-to-y $y "$pdf" "$out/pictures/$(basename "$pdf" .pdf)"
    done
}

# One LibreOffice per core over every core-th document, then one pdftoppm per core.
parallel_pipeline() { # format size out
    local format=$1 size=$2 out=$3 x=2100 y=2970 flag core i
    [ "$size" = large ] && x=4200 y=5940
    case $format in jpg) flag=-jpeg ;; png) flag=-png ;; bmp) flag= ;; esac
    mkdir -p "$out/pdf" "$out/pictures"
    for ((core = 1; core <= cores; core++)); do
        local share=()
        for ((i = core - 1; i < ${#documents[@]}; i += cores)); do share+=("${documents[i]}"); done
        ((${#share[@]})) || continue
        soffice --headless "-env:UserInstallation=file://$work/profile-$core" --convert-to pdf \
            --outdir "$out/pdf" "${share[@]}" >/dev/null 2>&1 &
    done
    wait
    # shellcheck disable=SC2016 # expanded by the inner shell
    printf '%s\0' "$out"/pdf/*.pdf | xargs -0 -P "$cores" -n 1 sh -c \
        'pdftoppm '"$flag"' -scale-to-x '"$x"' -scale-to-y '"$y"' "$2" "$1/$(basename "$2" .pdf)"' \
        sh "$out/pictures"
}

# shellcheck source=bench/cli/watch-memory.sh
source "$here/watch-memory.sh"

ours() { # format size out [more arguments]
    local format=$1 size=$2 out=$3
    shift 3
    mkdir -p "$out"
    "$convert" -f "$format" -s "$size" -o "$out" "$@" "${documents[@]}" 2>/dev/null || true
}

echo "documents: ${#documents[@]}, rounds: $rounds, cores: $cores; seconds are medians of the rounds"
echo "ratios: a pipeline's time / ours (defaults); serial: one process per step; parallel: one per core"
((serial)) || echo "(SERIAL=0: the one-process pipeline was not run; its columns read 0)"
echo "CPU: processor seconds (user + system) of the parallel pipeline and of ours; with the cores,"
echo "they bound how fast either can be"
printf '%-12s %9s %9s %9s  %-24s %-24s %-22s %s\n' output serial parallel ours "ratio serial (rounds)" \
    "ratio parallel (rounds)" "peak MiB: ours, server" "CPU s: parallel, ours"
for case in "${cases[@]}"; do
    format=${case%%:*} size=${case##*:}
    p='' pp='' o='' ratios='' pratios='' client=0 server=0 cpp='' co=''
    for ((round = 1; round <= rounds; round++)); do
        tp=0
        if ((serial)); then
            read -r tp _ < <(timed pipeline "$format" "$size" "$work/p"); rm -rf "$work/p"
        fi
        read -r to cpu < <(timed ours "$format" "$size" "$work/o"); rm -rf "$work/o"
        co+="$cpu "
        read -r tpp cpu < <(timed parallel_pipeline "$format" "$size" "$work/pp"); rm -rf "$work/pp"
        cpp+="$cpu "

        # Memory in a round of its own, so that sampling does not slow the timed runs.
        if ((round == 1)); then
            ours "$format" "$size" "$work/m" & run=$!
            read -r client server < <(watch_memory "$run")
            wait "$run" || true
            rm -rf "$work/m"
        fi
        p+="$tp " pp+="$tpp " o+="$to "
        if ((serial)); then ratios+="$(echo "scale=2; $tp / $to" | bc) "; else ratios+="0 "; fi
        pratios+="$(echo "scale=2; $tpp / $to" | bc) "
    done
    printf '%-12s %9.2f %9.2f %9.2f  %5.2fx (%-15s) %5.2fx (%-15s) %6d, %-14d %5.2f, %.2f\n' \
        "$format $size" "$(echo "$p" | median)" "$(echo "$pp" | median)" "$(echo "$o" | median)" \
        "$(echo "$ratios" | median)" "${ratios% }" "$(echo "$pratios" | median)" "${pratios% }" \
        $((client / 1024)) $((server / 1024)) "$(echo "$cpp" | median)" "$(echo "$co" | median)"
done
