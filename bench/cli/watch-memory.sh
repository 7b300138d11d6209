# shellcheck shell=bash
# Sourced by the bench scripts: the peak memory of one run of tessaly-convert.
#
# watch_memory PID prints the largest resident size (VmHWM, KiB) that the process PID, or any of
# its descendants, named tessaly-convert reached, and the largest any tessaly-office among them
# reached, sampled until PID has ended (it stays a zombie until the shell waits for it). The
# high-water mark only grows, so a late sample holds the peak however briefly it was reached. Only
# that run's own processes count: other programs of the same name on the machine are not its.
descendants() { local child; for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done; }
watch_memory() { # pid
    local client=0 server=0 pid name hwm
    while [[ $(ps -o stat= -p "$1" 2>/dev/null) == [^Z]* ]]; do
        for pid in "$1" $(descendants "$1"); do
            read -r name hwm < <(awk '/^Name:/ {n = $2} /^VmHWM:/ {print n, $2}' \
                "/proc/$pid/status" 2>/dev/null) || continue
            case $name in
                tessaly-convert) ((${hwm:-0} > client)) && client=$hwm ;;
                tessaly-office) ((${hwm:-0} > server)) && server=$hwm ;;
            esac
        done
        sleep 0.02
    done
    echo "$client $server"
}
