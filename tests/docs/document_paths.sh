#!/usr/bin/env bash
# Every path of the repository that a document names lies in the tree: in code spans and fenced
# code, and as link targets. A path counts when its first part is one of the repository's own
# top-level folders (build folders and other generated ones are not, so they are left alone).
# Written as `src/app/Game.{hpp,cpp}` it names both files; `src/scene/Scene` names a source pair
# (some src/scene/Scene.* must exist); `tests/<area>_test.cpp`, `dist/lintian-overrides/RELEASE`
# and `*` stand for at least one file; "there is no `debian/watch`" is not checked; a link is read from the document's own folder; what .gitignore's rooted patterns name is
# written by a build and counts as there. Fails with every path that is missing.
#
# No standard tool checks this: link checkers follow Markdown links only, not the paths in code.
#
# Usage: document_paths.sh SOURCE_DIR DOCUMENT...   (DOCUMENT relative to SOURCE_DIR)
set -euo pipefail

root=$1
shift

# The repository's own top-level folders: the first part of a path that must exist.
top=()
for entry in "$root"/* "$root"/.ci; do
    name=$(basename "$entry")
    [[ -d $entry && $name != build* ]] && top+=("$name")
done

# An exported source (a Debian source package leaves .gitignore out) cannot tell the build
# outputs the documents name from missing files: skipped there (77), checked in the repository.
if [[ ! -f $root/.gitignore ]]; then
    echo "skipped: no .gitignore in $root, so what a build writes cannot be told from what is missing"
    exit 77
fi
mapfile -t generated < <(grep '^/' "$root/.gitignore")

# Prints "KIND WORD" for each word of a document that may be a path: "code" for the words in
# code spans and fenced code, "link" for link targets; each without the punctuation of the prose
# around it and without a link's anchor.
read -r -d '' find_words <<'AWK' || true
function put(kind, word) {
    sub(/#.*/, "", word)
    sub(/^[("']+/, "", word)
    sub(/[)"',;:.]+$/, "", word)
    if (word != "") print kind, word
}
/^```/ { fenced = !fenced; next }
fenced { for (i = 1; i <= NF; i++) put("code", $i); next }
{
    line = $0
    while (match(line, /`[^`]+`/)) {
        # "there is no `debian/watch`" names what is not there.
        if (substr(line, 1, RSTART - 1) !~ /(^|[^A-Za-z])no $/) {
            n = split(substr(line, RSTART + 1, RLENGTH - 2), parts, /[ \t]+/)
            for (i = 1; i <= n; i++) put("code", parts[i])
        }
        line = substr(line, RSTART + RLENGTH)
    }
    line = $0
    while (match(line, /\]\([^)]+\)/)) {
        put("link", substr(line, RSTART + 2, RLENGTH - 3))
        line = substr(line, RSTART + RLENGTH)
    }
}
AWK

# Whether the path (relative to the root, braces expanded, placeholders as globs) names something
# that exists.
exists() {
    local path=$1 expanded
    # {a,b} means both; each must exist.
    if [[ $path =~ ^(.*)\{([^}]*)\}(.*)$ ]]; then
        local head=${BASH_REMATCH[1]} choices=${BASH_REMATCH[2]} tail=${BASH_REMATCH[3]} choice
        IFS=, read -ra expanded <<<"$choices"
        for choice in "${expanded[@]}"; do
            exists "$head$choice$tail" || return 1
        done
        return 0
    fi
    # <area>, a name in capitals such as RELEASE, and * stand for any name.
    if [[ $path == *'<'* || $path =~ /[A-Z][A-Z0-9_]+(/|$) ]]; then
        path=$(sed -E 's/<[^>]*>/*/g; s#/[A-Z][A-Z0-9_]+(/|$)#/*\1#g' <<<"$path")
    fi
    # What the build writes into the tree (the Windows zip in dist/) is not in it: .gitignore's
    # rooted patterns name it.
    local pattern match
    for pattern in "${generated[@]}"; do
        # shellcheck disable=SC2053 # the pattern is meant to match as a glob
        [[ /$path == $pattern || /$path/ == $pattern ]] && return 0
    done
    shopt -s nullglob
    for match in $root/$path $root/$path.*; do
        if [[ -e $match ]]; then
            shopt -u nullglob
            return 0
        fi
    done
    shopt -u nullglob
    return 1
}

missing=()
checked=0
for document in "$@"; do
    [[ -f $root/$document ]] || {
        missing+=("$document (the document itself)")
        continue
    }
    folder=$(dirname "$document")
    while read -r kind word; do
        [[ $word != *://* && $word != *...* && $word != *'$'* ]] || continue
        if [[ $kind == link ]]; then
            # Links resolve from the document's folder; only those into the tree are checked.
            path=$(realpath -m --relative-to="$root" "$root/$folder/$word")
        else
            path=${word#./}
        fi
        first=${path%%/*}
        [[ $path == */* || $kind == link ]] || continue
        known=
        for name in "${top[@]}"; do
            [[ $first == "$name" ]] && known=yes
        done
        if [[ $kind == link && -z $known && $path != */* ]]; then
            known=yes # a top-level file such as LICENSE
        fi
        [[ -n $known ]] || continue
        checked=$((checked + 1))
        exists "$path" || missing+=("$document: $word")
    done < <(awk "$find_words" "$root/$document")
done

if ((${#missing[@]} > 0)); then
    echo "FAIL: paths named in the documents that are not in the tree:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi
echo "every one of the $checked paths the documents name is in the tree"
