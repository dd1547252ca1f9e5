# Sourced by the scripts that run another architecture's programs under qemu-user.
#
#   enable_qemu CPU   switches on binfmt_misc's entry for qemu-CPU (aarch64), so that the
#                     kernel hands that CPU's programs to qemu; only when it is off, and through
#                     sudo when not root. update-binfmts mounts binfmt_misc where it is missing.

enable_qemu() {
    grep -qx enabled "/proc/sys/fs/binfmt_misc/qemu-$1" 2>/dev/null && return
    if [[ $(id -u) -eq 0 ]]; then
        update-binfmts --enable "qemu-$1"
    else
        sudo update-binfmts --enable "qemu-$1"
    fi
}
