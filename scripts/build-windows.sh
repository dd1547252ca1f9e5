#!/usr/bin/env bash
# Cross-builds the game, its tools and its tests for 64-bit Windows on Debian 12, and packs for
# players dist/kplx-zorvane-<version>-windows-x64.zip (one folder, kplx-zorvane-<version>/) and
# the installer dist/kplx-zorvane-<version>-windows-x64-setup.exe (NSIS).
#
# Everything comes from Debian: the mingw-w64 toolchain and wine are packages; Debian ships no
# Windows builds of SFML and its libraries, so those are built from Debian's source packages
# (apt-get source). OpenAL Soft comes from trixie's source package: bookworm's is still listed,
# but its tarball is gone from the archive. If even trixie's cannot be fetched, a silent stand-in
# library of our own takes its place (the game plays no sound).
#
# Layout: build-windows/ is the game's build folder (its programs run from there and find
# ../Assets, like build/ on Linux); build-windows/deps/ holds the fetched sources, their builds,
# the installed prefix and one stamp per dependency, so a second run only rebuilds the game.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
source scripts/lib/debian-mirror.sh
source scripts/lib/private-apt.sh
out=$root/build-windows
deps=$out/deps
sources=$deps/sources
prefix=$deps/prefix
stamps=$deps/stamps
toolchain=$root/cmake/mingw-w64-x86_64.cmake

jobs=$(nproc)
if ((jobs > 4)); then
    jobs=4
fi

# ---- Packages ---------------------------------------------------------------------------------
packages=(
    cmake make dpkg-dev xz-utils
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    googletest libopenal-dev
    icoutils nsis
    wine wine64 xvfb xauth x11-utils
)
"$root/scripts/install-packages.sh" "${packages[@]}"

# ---- Source packages --------------------------------------------------------------------------
# apt runs on a private state under deps/apt/: its own sources files and package lists, so the
# machine's apt configuration is left as it was, and no root is needed for fetching sources.
mkdir -p "$sources" "$prefix" "$stamps"
apt_dir=$deps/apt

# fetch PACKAGE [SUITE]: unpacks SUITE's (bookworm's) source package PACKAGE under
# deps/sources/, once. Fails, leaving no stamp, when the archive cannot give all of it.
fetch() {
    local package=$1 suite=${2:-bookworm}
    if [[ -f $stamps/fetched-$package ]]; then
        return 0
    fi
    if [[ ! -f $apt_dir/$suite/updated ]]; then
        private_apt "$suite" update || return 1
        touch "$apt_dir/$suite/updated"
    fi
    rm -rf "${sources:?}/$package"
    mkdir "$sources/$package"
    (cd "$sources/$package" && private_apt "$suite" source "$package") || return 1
    touch "$stamps/fetched-$package"
}

# source_dir PACKAGE: the unpacked tree of PACKAGE's source (the one folder apt-get made).
source_dir() {
    local dir
    for dir in "$sources/$1"/*/; do
        echo "${dir%/}"
        return
    done
    echo "no unpacked source for $1" >&2
    return 1
}

common=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DZORVANE_WINDOWS_PREFIX="$prefix"
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
)

# build NAME SOURCE-DIR CMAKE-OPTIONS...: builds and installs one dependency into the prefix,
# unless its stamp says it already is.
build() {
    local name=$1 source=$2
    shift 2
    if [[ -f $stamps/built-$name ]]; then
        return
    fi
    echo "== Building $name for Windows"
    local dir=$deps/build/$name
    rm -rf "$dir"
    local log=$deps/build-$name.log
    if ! {
        cmake -S "$source" -B "$dir" "${common[@]}" "$@" &&
            cmake --build "$dir" -j"$jobs" &&
            cmake --install "$dir"
    } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "Building $name failed; the whole log is $log" >&2
        exit 1
    fi
    touch "$stamps/built-$name"
}

for package in freetype libogg libvorbis flac box2d libsfml; do
    fetch "$package"
done

build freetype "$(source_dir freetype)" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
build ogg "$(source_dir libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build vorbis "$(source_dir libvorbis)"
# Without the stack protector and fortify off, linking SFML's audio fails on __stack_chk_fail.
build flac "$(source_dir flac)" \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF
build box2d "$(source_dir box2d)" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# ---- OpenAL -----------------------------------------------------------------------------------
openal_kind=$stamps/openal-kind
if [[ ! -f $stamps/built-openal ]]; then
    if fetch openal-soft trixie; then
        build openal "$(source_dir openal-soft)" \
            -DLIBTYPE=SHARED -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
            -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON
        dsc=$(ls "$sources/openal-soft"/openal-soft_*.dsc)
        version=${dsc##*/openal-soft_}
        echo "OpenAL Soft ${version%-*}" >"$openal_kind"
    else
        echo "OpenAL Soft's source could not be fetched: building the silent stand-in."
        build openal "$root/cmake/openal-standin" -DOPENAL_HEADERS=/usr/include
        echo "a silent stand-in for OpenAL (no sound)" >"$openal_kind"
    fi
fi

# SFML with audio, linked to the libraries above. Its installed config, which finds SFML's
# libraries for a static link, names them as on a case-blind file system: the OpenGL library
# "OpenGL32" where mingw's is "opengl32", and OpenAL without OpenAL Soft's "OpenAL32". Both
# edits leave the file as it is once made.
build sfml "$(source_dir libsfml)" \
    -DSFML_USE_SYSTEM_DEPS=ON -DSFML_BUILD_NETWORK=OFF -DSFML_BUILD_EXAMPLES=OFF \
    -DSFML_BUILD_DOC=OFF
sed -i -e 's/OpenGL32/opengl32/g' -e 's/"openal32")/"openal32" "OpenAL32")/' \
    "$prefix"/lib/cmake/SFML/SFMLConfigDependencies.cmake

# GoogleTest from Debian's own source (the googletest package).
build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

# ---- The game ---------------------------------------------------------------------------------
if [[ ! -f $out/Makefile ]]; then
    cmake -S "$root" -B "$out" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DZORVANE_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSFML_STATIC_LIBRARIES=TRUE \
        -DZORVANE_BUILD_BENCHMARKS=OFF
fi
cmake --build "$out" -j"$jobs"
# The programs run from build-windows/ and load OpenAL from beside them.
cp "$prefix/bin/OpenAL32.dll" "$out/"

# ---- The zip and the installer ----------------------------------------------------------------
version=$(sed -n 's/^ *project(KplxZorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [[ -z $version ]]; then
    echo "no version found in the project() line of CMakeLists.txt" >&2
    exit 1
fi
name=kplx-zorvane-$version-windows-x64
folder=kplx-zorvane-$version
# The zip holds one folder, kplx-zorvane-<version>/, with bin/, Assets/ and README.txt: started
# from anywhere, the game finds its pictures in Assets\Textures\ beside its bin\.
stage=$out/package
top=$stage/$folder
rm -rf "$stage"
mkdir -p "$top/bin" "$top/Assets/Textures" "$root/dist"
x86_64-w64-mingw32-strip -o "$top/bin/zorvane.exe" "$out/zorvane.exe"
x86_64-w64-mingw32-strip -o "$top/bin/OpenAL32.dll" "$out/OpenAL32.dll"
cp "$root"/Assets/Textures/*.png "$top/Assets/Textures/"
openal=$(cat "$openal_kind")
# Windows line ends, so that Notepad shows the lines.
sed 's/$/\r/' >"$top/README.txt" <<EOF
KPLX Zorvane $version for Windows (64-bit)

Installing
  With the installer, $name-setup.exe: start it and choose
  whether to install for everyone on the computer (into Program Files; Windows asks for
  administrator rights) or for yourself only (into your own programs folder, no
  administrator rights needed). It adds KPLX Zorvane to the Start menu.
  Silently: $name-setup.exe /S /AllUsers (or /S /CurrentUser).

  Or with the zip: "Extract All..." gives the folder $folder, with bin,
  Assets and this file in it, wherever you put it. Keep them together: the game reads its
  pictures from Assets\\Textures, beside the bin folder.

Starting
  Installed: KPLX Zorvane in the Start menu. From the zip: double-click bin\\zorvane.exe
  (or a shortcut to it, whatever its "Start in" folder).

Removing
  Installed: Settings, Apps (or Control Panel, Programs and Features), KPLX Zorvane,
  Uninstall. It removes everything the installer put there. From the zip: delete the
  folder $folder. The game writes no other files and no settings.

Playing
  Roll the red ball to the chequered exit flag. Keys open the doors of their colour.

  Move left            A, Left
  Move right           D, Right
  Jump                 W, Up (tap twice quickly to jump higher)
  Restart the level    R, F10, middle mouse button
  Physics overlay      F1 (F2 to F6 choose what it shows)

  Close the window to end the game.

When something is wrong the game says so in a message box: when it finds no pictures (it
then plays with plain shapes), or when Windows gives it no OpenGL (install or update the
graphics driver).

Sound: OpenAL32.dll in bin is $openal. The game plays no sound.
EOF
rm -f "$root/dist/$name.zip"
(cd "$stage" && cmake -E tar cf "$root/dist/$name.zip" --format=zip "$folder")
echo "Packed dist/$name.zip (OpenAL: $openal)"

# The installer installs the zip's files, each named in files.nsh, and its uninstaller deletes
# those names (unfiles.nsh): nothing else in the folder the player chose is touched.
nsis=$out/installer
rm -rf "$nsis"
mkdir -p "$nsis"
# windows_name ./bin/zorvane.exe prints \bin\zorvane.exe
windows_name() {
    local relative=${1#.}
    echo "${relative//\//\\}"
}
(
    cd "$top"
    find . -type d | sort | while read -r dir; do
        echo "SetOutPath \"\$INSTDIR$(windows_name "$dir")\""
        find "$dir" -maxdepth 1 -type f | sort | while read -r file; do
            echo "File \"$top/${file#./}\""
        done
    done
) >"$nsis/files.nsh"
(
    cd "$top"
    find . -type f | sort | while read -r file; do
        echo "Delete \"\$INSTDIR$(windows_name "$file")\""
    done
    find . -mindepth 1 -type d | sort -r | while read -r dir; do
        echo "RMDir \"\$INSTDIR$(windows_name "$dir")\""
    done
) >"$nsis/unfiles.nsh"
setup=$root/dist/$name-setup.exe
rm -f "$setup"
if ! makensis -V2 -DVERSION="$version" -DFILES="$nsis" -DOUTFILE="$setup" \
    -DICON="$out/dist/windows/kplx-zorvane.ico" -DSIZE_KB="$(du -sk "$top" | cut -f1)" \
    "$root/dist/windows/installer.nsi" >"$nsis/makensis.log" 2>&1; then
    cat "$nsis/makensis.log" >&2
    echo "Building the installer failed" >&2
    exit 1
fi
echo "Built the installer dist/$name-setup.exe"
