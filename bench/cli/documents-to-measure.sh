# Sourced by the benches of this folder: the documents a bench measures, from what follows its
# build folder and count on its command line.
#   --list FILE: the lines of FILE (empty lines and lines starting with # left out), so that one
#   command measures a handful of samples and a long list alike;
#   documents...: those documents; nothing: the shared samples.
# Sets the array `documents`; ends the bench when there are none.
read_documents_to_measure() {
    local here=$1
    shift
    if [ "${1:-}" = --list ]; then
        [ -r "${2:-}" ] || { echo "no readable list file: ${2:-}"; exit 2; }
        mapfile -t documents < <(grep -v -e '^[[:space:]]*$' -e '^#' "$2")
    elif (($#)); then
        documents=("$@")
    else
        documents=("$here"/../../../shared/samples/*.doc*)
    fi
    ((${#documents[@]})) || { echo "no documents"; exit 2; }
}
