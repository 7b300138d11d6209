# bash completion for tessaly-convert

# A glob matching WORD in any letter case: doc gives [dD][oO][cC].
_tessaly_any_case() {
    local word=$1 glob='' i letter
    for ((i = 0; i < ${#word}; i++)); do
        letter=${word:i:1}
        glob+="[${letter,,}${letter^^}]"
    done
    printf '%s' "$glob"
}

_tessaly_convert() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    case $prev in
        -f|--format) mapfile -t COMPREPLY < <(compgen -W 'jpg png bmp webp tiff' -- "$cur"); return ;;
        --color) mapfile -t COMPREPLY < <(compgen -W 'color gray mono' -- "$cur"); return ;;
        --markup) mapfile -t COMPREPLY < <(compgen -W 'none changes' -- "$cur"); return ;;
        -s|--size) mapfile -t COMPREPLY < <(compgen -W 'large medium small' -- "$cur"); return ;;
        -o|--output) compopt -o filenames; mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --files-from|--report|--check|--password-file) compopt -o filenames; mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
        --shard) mapfile -t COMPREPLY < <(compgen -W 'auto' -- "$cur"); return ;;
        --layout) mapfile -t COMPREPLY < <(compgen -W 'pages long grid grid=' -- "$cur"); return ;;
        -j|--jobs|--pages|--quality|--timeout|--dpi|--width|--height|--gap|--max-height) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-f --format --color --lossless -s --size --dpi --width --height --layout --gap --max-height
            -o --output -j --jobs
            -r --recursive --files-from -0 --null --skip-existing --report --shard --check --pages
            --quality --timeout --markup --password-file -q --quiet -v --verbose -h --help --version' -- "$cur")
        return
    fi
    # Documents, and the folders that lead to them.
    compopt -o filenames
    local extension
    mapfile -t COMPREPLY < <(compgen -d -- "$cur"
        for extension in doc docx dot dotx docm dotm rtf odt fodt ott wps wpt; do
            compgen -f -X "!*.$(_tessaly_any_case "$extension")" -- "$cur"
        done)
}
complete -F _tessaly_convert tessaly-convert
