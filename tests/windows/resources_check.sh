#!/usr/bin/env bash
# The resources built into zorvane.exe, read with icoutils' wrestool as Explorer reads them:
#   the icon        one icon group with every size Windows uses, 16 to 256 pixels, each the
#                   same drawing as the Linux icon of that size (dist/icons)
#   the version     FileVersion and ProductVersion are the version of project() in CMakeLists.txt
#   the manifest    supported systems Windows 7 to 11, the UTF-8 code page, DPI awareness
#
# Usage: resources_check.sh ZORVANE.EXE SOURCE-TREE   (needs no display and no wine; the probe
#        compares the pictures)
set -euo pipefail

exe=$1
tree=$2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# ---- The icon --------------------------------------------------------------------------------
wrestool -x -t 14 -o "$work/icon.ico" "$exe" 2>/dev/null || fail "no icon group in the .exe"
sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' |
    sort -n | tr '\n' ' ')
[[ $sizes == "16x16 20x20 24x24 32x32 40x40 48x48 64x64 96x96 256x256 " ]] ||
    fail "the icon's sizes are $sizes"
mkdir -p "$work/icons"
icotool -x -o "$work/icons" "$work/icon.ico"
for size in 16 20 24 32 40 48 64 96 256; do
    extracted=$(ls "$work"/icons/*_"${size}x${size}x32.png")
    # The same drawing as the Linux icon: the decoded pictures agree on a grid of 8 x 8 points.
    points=()
    for y in $(seq 0 7); do
        for x in $(seq 0 7); do
            points+=($((x * size / 8 + size / 16)) $((y * size / 8 + size / 16)))
        done
    done
    "$probe" pixel "$extracted" "${points[@]}" >"$work/ico-$size.txt"
    "$probe" pixel "$tree/dist/icons/kplx-zorvane-$size.png" "${points[@]}" >"$work/png-$size.txt"
    cmp -s "$work/ico-$size.txt" "$work/png-$size.txt" ||
        fail "the ${size}-pixel icon is not the drawing of dist/icons/kplx-zorvane-$size.png"
    grep -qx "255 0 0" "$work/ico-$size.txt" || fail "the ${size}-pixel icon shows no red ball"
done

# ---- The version -----------------------------------------------------------------------------
version=$(sed -n 's/^ *project(KplxZorvane VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
wrestool -x --raw -t 16 -o "$work/version.bin" "$exe" 2>/dev/null || fail "no version information"
strings -el "$work/version.bin" >"$work/version.txt"
for field in FileVersion ProductVersion; do
    [[ $(grep -A1 -x "$field" "$work/version.txt" | tail -n 1) == "$version" ]] ||
        fail "$field is not $version: $(tr '\n' ' ' <"$work/version.txt")"
done
grep -qx "KPLX Zorvane" "$work/version.txt" || fail "the version information names no product"

# ---- The manifest ----------------------------------------------------------------------------
wrestool -x --raw -t 24 -o "$work/manifest.xml" "$exe" 2>/dev/null || fail "no manifest"
manifest=$(tr -d '\n' <"$work/manifest.xml")
for wanted in \
    '<activeCodePage[^>]*>UTF-8</activeCodePage>' \
    '<dpiAware[^>]*>true</dpiAware>' \
    '<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>' \
    'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' \
    'supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"' \
    'supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"' \
    'supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"' \
    'requestedExecutionLevel level="asInvoker"' \
    "assemblyIdentity type=\"win32\" name=\"KPLX.Zorvane\" version=\"$version.0\""; do
    grep -qE -- "$wanted" <<<"$manifest" || fail "the manifest has no $wanted"
done
echo "icon at ${sizes% }, version $version, manifest with UTF-8, DPI awareness, Windows 7 to 11"
