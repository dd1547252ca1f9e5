# Sourced by the scripts that need Debian's archive by address (source packages, roots of other
# releases). No script names a mirror: this one answers with the one the machine's apt uses.
#
#   debian_mirror   prints the URI of the machine's Debian archive, the one its apt sources use
#                   for the system's own release and the "main" component; fails with one line
#                   when there is none

debian_mirror() {
    local codename uri
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    uri=$(apt-get indextargets --format '$(RELEASE) $(COMPONENT) $(REPO_URI)' \
        'Created-By: Packages' 2>/dev/null | awk -v release="$codename" \
        '$1 == release && $2 == "main" { print $3; exit }')
    if [[ -z $uri ]]; then
        echo "The machine's apt sources have no Debian archive for ${codename:-this release}" \
            "with the main component." >&2
        return 1
    fi
    echo "${uri%/}"
}
