# Sourced by the scripts that fetch Debian source packages. apt runs on a private state of its
# own (sources file, package lists, cache), so the machine's apt configuration stays as it was
# and no root is needed for fetching sources. Needs debian-mirror.sh sourced first.
#
#   apt_dir         the caller sets it: the folder that holds the private states, one per suite
#   private_apt SUITE APT-GET-ARGUMENTS...
#                   apt-get on the deb-src list of SUITE's main component only, from the
#                   machine's own Debian archive

private_apt() {
    local suite=$1
    shift
    local state=$apt_dir/$suite
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
    if [[ ! -f $state/sources.list ]]; then
        local mirror
        mirror=$(debian_mirror)
        echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$state/sources.list"
    fi
    local options=(
        -o "Dir::Etc::SourceList=$state/sources.list"
        -o "Dir::Etc::SourceParts=$state/no-parts"
        -o "Dir::State::Lists=$state/lists"
        -o "Dir::Cache=$state/cache"
    )
    if [[ $(id -u) -eq 0 ]]; then
        # Downloads into our own folders, which apt's unprivileged user may not write.
        options+=(-o "APT::Sandbox::User=root")
    fi
    apt-get -q "${options[@]}" "$@"
}
