# Cross-builds for 64-bit ARM Linux (Debian arm64) with Debian's cross toolchain
# (crossbuild-essential-arm64), against the arm64 libraries installed beside this machine's
# (multiarch: /usr/lib/aarch64-linux-gnu). The arm64 preset names qemu-user as the emulator,
# which CTest and the build's own helper programs run the target's programs through.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
# Finds look in the target's multiarch folders (lib/aarch64-linux-gnu), never in this
# machine's, and take programs from this machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
