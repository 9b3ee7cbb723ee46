#!/usr/bin/env bash
# The checks that need no build, run before it: the sources' format, the
# folder layers, and no tracked file that .gitignore ignores. Each prints
# what is wrong and how to mend it; the script fails if any of them failed.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=0
in_git=0
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=1

sources() {
    if [[ $in_git -eq 1 ]]; then
        git ls-files -- '*.cpp' '*.h'
    else
        find . -path ./build -prune -o -path './build-*' -prune -o \
            \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort
    fi
}

# Format: every .cpp and .h as clang-format writes it under the root .clang-format.
if ! command -v clang-format >/dev/null 2>&1; then
    echo "check_tree: clang-format is missing (scripts/deps.sh test installs it)" >&2
    failed=1
else
    mapfile -t files < <(sources)
    off=$(clang-format --dry-run "${files[@]}" 2>&1 |
        sed -n -E 's/^(.+):[0-9]+:[0-9]+: (warning|error):.*/\1/p' | sort -u)
    if [[ -n "$off" ]]; then
        echo "Format check failed: these files differ from what clang-format writes" \
            "($(clang-format --version | sed -E 's/.*version ([0-9.]+).*/\1/'), root .clang-format)."
        echo "Mend them with: clang-format -i <file>..."
        sed 's/^/  /' <<<"$off"
        failed=1
    fi
fi

# Layers: no include upwards, none across screens, no Qt below ui/.
python3 scripts/check_layers.py . || failed=1

# Tracked files that .gitignore ignores (caches, build output) are left over.
if [[ $in_git -eq 1 ]]; then
    ignored=$(git ls-files --cached --ignored --exclude-standard)
    if [[ -n "$ignored" ]]; then
        echo "Ignored-file check failed: these tracked files match .gitignore." \
            "Untrack them with: git rm --cached <file>..."
        sed 's/^/  /' <<<"$ignored"
        failed=1
    fi
fi

exit $failed
