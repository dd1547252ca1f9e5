# Fresh Debian roots for building and testing, sourced by package.sh, test-debian.sh and
# check-debian-package.sh. Needs root (the scripts re-run themselves through sudo).
#
# A root is a minimal debootstrap of bookworm, trixie or sid under build-debian/roots/, from the
# archive the machine's apt uses (debootstrap's default without one). The packages debootstrap
# fetched are kept as a tarball (build-debian/cache/RELEASE-minbase.tgz) and those apt fetches in
# build-debian/cache/apt-RELEASE/, so later roots of that release download nothing: each root gets
# hard links to them, and what it fetched goes back to the cache when it is removed (roots of one
# release can so run side by side). Every root made here is unmounted and removed when the script
# exits, however it exits; ZORVANE_KEEP_ROOTS=1 leaves them (unmounted) for a look.
# ZORVANE_DEBIAN_DIR puts build-debian/ elsewhere (a cache kept between CI runs, say).

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/lib/debian-mirror.sh"
# The archive the machine's apt uses, else debootstrap's default.
root_mirror=$(debian_mirror 2>/dev/null || true)
debian_dir=${ZORVANE_DEBIAN_DIR:-$repo/build-debian}
made_roots=()

# Re-runs the calling script as root through sudo when it is not root already.
become_root() {
    if [[ $(id -u) -ne 0 ]]; then
        exec sudo --preserve-env=ZORVANE_DEBIAN_DIR,ZORVANE_KEEP_ROOTS,ZORVANE_SKIP_SANITIZER,ZORVANE_NOCHECK,ZORVANE_MAINTAINER,ZORVANE_JOBS,ZORVANE_WERROR,ZORVANE_BUILD_PATH,ZORVANE_PACKAGE_CHECK \
            "$0" "$@"
    fi
}

release_number() {
    case $1 in
    bookworm) echo 12 ;;
    trixie) echo 13 ;;
    sid | unstable) echo unstable ;;
    *)
        echo "unknown release '$1': bookworm, trixie or sid" >&2
        return 2
        ;;
    esac
}

# The release before RELEASE, whose package a system of RELEASE upgrades from; nothing for the
# oldest.
previous_release() {
    case $1 in
    trixie) echo bookworm ;;
    sid | unstable) echo trixie ;;
    esac
}

# The version suffix of a release's package: the Debian 12 build sorts below the Debian 13 one,
# which sorts below the plain version that unstable gets.
release_suffix() {
    case $(release_number "$1") in
    unstable) echo "" ;;
    *) echo "~deb$(release_number "$1")" ;;
    esac
}

# Milliseconds since the epoch, for the step times the scripts print.
now_ms() { date +%s%3N; }
step_start=
step_name=
step() {
    local now
    now=$(now_ms)
    if [[ -n $step_start && -n $step_name ]]; then
        printf '== %-48s %6.1f s\n' "$step_name" "$(((now - step_start)))e-3"
    fi
    step_name=${1:-}
    step_start=$now
    [[ -z $step_name ]] || echo "== $step_name ..."
}

minbase_tarball() {
    local release=$1 tarball=$debian_dir/cache/$1-minbase.tgz
    if [[ ! -s $tarball ]]; then
        mkdir -p "$debian_dir/cache"
        local scratch
        scratch=$(mktemp -d "$debian_dir/cache/make-$release.XXXXXX")
        debootstrap --variant=minbase --make-tarball="$tarball.part" "$release" "$scratch" $root_mirror \
            >"$scratch.log" 2>&1 || {
            cat "$scratch.log" >&2
            return 1
        }
        mv "$tarball.part" "$tarball"
        rm -rf --one-file-system -- "$scratch" "$scratch.log"
    fi
    echo "$tarball"
}

# Mount points inside a root, deepest first.
mounts_under() {
    awk -v root="$1" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo |
        sort -r
}

# new_root RELEASE [bare]: makes a fresh root and sets root_dir to its path (not in a subshell:
# the exit trap must know it). Unless "bare", its /proc,
# /sys, /dev, /dev/pts and /dev/shm are the host's (Xvfb needs them) and apt's package cache is
# the shared one.
new_root() {
    local release=$1 mode=${2:-mounted} tarball dir
    tarball=$(minbase_tarball "$release") || return 1
    mkdir -p "$debian_dir/roots"
    dir=$(mktemp -d "$debian_dir/roots/$release.XXXXXX")
    chmod 755 "$dir"
    made_roots+=("$dir")
    debootstrap --variant=minbase --unpack-tarball="$tarball" "$release" "$dir" $root_mirror \
        >"$dir.log" 2>&1 || {
        cat "$dir.log" >&2
        return 1
    }
    rm -f "$dir.log"
    if [[ $release == sid || $release == unstable ]]; then
        # The mirror's Release file for unstable is past its Valid-Until date.
        echo 'Acquire::Check-Valid-Until "false";' >"$dir/etc/apt/apt.conf.d/80zorvane-valid-until"
    fi
    # No service starts inside the root; apt keeps what it fetched, for the next root.
    printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
    chmod 755 "$dir/usr/sbin/policy-rc.d"
    rm -f "$dir/etc/apt/apt.conf.d/docker-clean"
    local cache
    cache=$(apt_cache_of "$dir")
    mkdir -p "$cache"
    find "$cache" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$dir/var/cache/apt/archives" {} + \
        2>/dev/null || true
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$dir/etc/apt/apt.conf.d/80zorvane-keep"
    cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    if [[ $mode != bare ]]; then
        mount_root "$dir" "$release"
    fi
    root_dir=$dir
}

mount_root() {
    local dir=$1 release=$2 m
    for m in proc sys dev dev/pts dev/shm; do
        mkdir -p "$dir/$m"
        mount --bind "/$m" "$dir/$m"
    done
}

# The apt cache of a root's release: by the root's name (RELEASE.XXXXXX), or the release it was
# upgraded to (in its file .zorvane-release).
apt_cache_of() {
    local name release
    name=$(basename "$1")
    release=${name%%.*}
    [[ -f $1/.zorvane-release ]] && release=$(cat "$1/.zorvane-release")
    echo "$debian_dir/cache/apt-$release"
}

# What the root's apt fetched goes to the cache of its release.
keep_fetched_packages() {
    local cache
    cache=$(apt_cache_of "$1")
    mkdir -p "$cache"
    find "$1/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$cache" {} + \
        2>/dev/null || true
}

# Ends every process running inside the root, then takes its mounts down.
unmount_root() {
    local dir=$1 p m attempt
    for attempt in 1 2 3; do
        local inside=()
        for p in /proc/[0-9]*; do
            [[ $(readlink "$p/root" 2>/dev/null) == "$dir" ]] && inside+=("${p#/proc/}")
        done
        ((${#inside[@]} > 0)) || break
        if ((attempt < 3)); then kill -TERM "${inside[@]}" 2>/dev/null; else kill -KILL "${inside[@]}" 2>/dev/null; fi
        sleep 1
    done
    for m in $(mounts_under "$dir"); do
        umount "$m" 2>/dev/null || umount -l "$m"
    done
}

# Removes a root, but only once nothing is mounted inside it any more.
remove_root() {
    local dir=$1
    unmount_root "$dir"
    if [[ -n $(mounts_under "$dir") ]]; then
        echo "NOT removing $dir: still mounted inside: $(mounts_under "$dir" | tr '\n' ' ')" >&2
        return 1
    fi
    keep_fetched_packages "$dir"
    rm -rf --one-file-system -- "$dir"
    rm -f "$dir.apt.log"
}

cleanup_roots() {
    local dir
    for dir in "${made_roots[@]}"; do
        [[ -d $dir ]] || continue
        if [[ -n ${ZORVANE_KEEP_ROOTS:-} ]]; then
            unmount_root "$dir"
            keep_fetched_packages "$dir"
            echo "kept $dir" >&2
        else
            remove_root "$dir" || true
        fi
    done
    made_roots=()
    # A caller through sudo gets its build folder back.
    if [[ -n ${SUDO_UID:-} && -d $debian_dir ]]; then
        chown -R "$SUDO_UID:$SUDO_GID" "$debian_dir" 2>/dev/null || true
    fi
}
trap cleanup_roots EXIT
trap 'exit 130' INT TERM

# in_root DIR CMD...: runs CMD as root inside DIR, with a clean environment.
in_root() {
    local dir=$1
    shift
    chroot "$dir" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive "$@"
}

# as_player DIR CMD...: runs CMD inside DIR as the normal user "player" (made by add_player).
as_player() {
    local dir=$1
    shift
    chroot --userspec=4242:4242 "$dir" env -i HOME=/home/player USER=player LOGNAME=player \
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 TERM=dumb "$@"
}

add_player() {
    in_root "$1" useradd --create-home --uid 4242 --user-group --shell /bin/bash player
}

# apt-get in the root, its output in DIR.apt.log. A failure is tried once more (a download or an
# unpack that failed on a busy machine) before it counts.
apt_in_root() {
    local dir=$1
    shift
    in_root "$dir" apt-get -q -o Dpkg::Use-Pty=0 "$@" >>"$dir.apt.log" 2>&1 && return 0
    echo "apt-get $* failed in $dir; trying once more" >&2
    grep -E '^(E|W): |dpkg: error' "$dir.apt.log" | tail -n 10 >&2
    in_root "$dir" apt-get -q -o Dpkg::Use-Pty=0 "$@" >>"$dir.apt.log" 2>&1 || {
        tail -n 40 "$dir.apt.log" >&2
        return 1
    }
}

# copy_source DEST [worktree]: the committed tree (git archive of HEAD), or with "worktree" (or
# without git) a copy of the tree as it is, without its build folders.
copy_source() {
    local dest=$1
    mkdir -p "$dest"
    # Through sudo, root reads a clone that another user owns: git must be told it is safe.
    local git=(git -c safe.directory="$repo" -C "$repo")
    if [[ ${2:-} != worktree ]] && "${git[@]}" rev-parse --verify -q HEAD >/dev/null 2>&1; then
        "${git[@]}" archive --format=tar HEAD | tar -x -C "$dest"
    else
        tar -C "$repo" --exclude='./build*' --exclude=./.git -c . | tar -x -C "$dest"
    fi
}

build_jobs() {
    local jobs=${ZORVANE_JOBS:-$(nproc)}
    ((jobs > 4)) && jobs=4
    echo "$jobs"
}
