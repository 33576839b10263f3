#!/usr/bin/env bash
# Builds the zips for Windows users, in dist/:
#   Velloran_DEVORA-<version>-x64.zip and Velloran_DEVORA-<version>-x86.zip,
# each one folder holding the program (the tested build, without its debug
# information), README.txt (release/README.txt) and LICENSE.txt, and beside
# them SHA256SUMS, the two zips' SHA-256 sums in the format of `sha256sum`
# (`sha256sum -c SHA256SUMS` checks them; on Windows see release/README.txt).
#
#   scripts/release.sh           make the zips and SHA256SUMS
#   scripts/release.sh --check   make them, then build both programs again in
#                                a fresh folder, make the zips and sums again
#                                and compare them byte for byte (CI runs this)
#
# The zips depend only on the commit: every time in them, the executables'
# link time included, is the commit's time. So do the sums.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export DEVORA_BUILD="${DEVORA_BUILD:-$ROOT/build}"
check=""
case "${1:-}" in
"") ;;
--check) check=1 ;;
*)
    echo "usage: scripts/release.sh [--check]" >&2
    exit 2
    ;;
esac

version=$(sed -n 's/^project(Velloran_DEVORA VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
if epoch=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null); then
    if [ -n "$(git -C "$ROOT" status --porcelain 2>/dev/null)" ]; then
        echo "Note: uncommitted changes; the zips are not those of commit $(git -C "$ROOT" rev-parse --short HEAD)." >&2
    fi
else
    epoch=315532800 # not a git checkout: 1980-01-01, the first time a zip can hold
fi
export SOURCE_DATE_EPOCH="$epoch"

"$ROOT/scripts/install-deps.sh"

# make_zips BUILD_FOLDER OUTPUT_FOLDER: both programs built in that folder,
# zipped into that output folder.
make_zips() {
    local build=$1 out=$2 arch tree tools platform name stage
    mkdir -p "$out"
    for arch in x64 x86; do
        if [ "$arch" = x64 ]; then
            tree=win tools=x86_64-w64-mingw32 platform="x64 (64-bit Windows)"
        else
            tree=win32 tools=i686-w64-mingw32 platform="x86 (32-bit Windows)"
        fi
        DEVORA_BUILD="$build" "$ROOT/scripts/build.sh" "$tree" Velloran_DEVORA >/dev/null
        stage=$(mktemp -d)
        # strip writes SOURCE_DATE_EPOCH as the link time.
        "$tools-strip" -o "$stage/Velloran_DEVORA.exe" "$build/$tree/Velloran_DEVORA.exe"
        sed -e "s/@VERSION@/$version/" -e "s/@PLATFORM@/$platform/" "$ROOT/release/README.txt" \
            >"$stage/README.txt"
        name="Velloran_DEVORA-$version-$arch"
        rm -f "$out/$name.zip"
        python3 "$ROOT/tools/make_release_zip.py" "$out/$name.zip" "$epoch" "$name" \
            "Velloran_DEVORA.exe=$stage/Velloran_DEVORA.exe" "README.txt=$stage/README.txt" \
            "LICENSE.txt=$ROOT/LICENSE"
        rm -rf "$stage"
    done
    # Bare names, in a fixed order: the file checks the zips beside it,
    # wherever they are put, and is the same for the same zips.
    (cd "$out" && sha256sum "Velloran_DEVORA-$version-x64.zip" \
        "Velloran_DEVORA-$version-x86.zip" >SHA256SUMS)
}

make_zips "$DEVORA_BUILD" "$ROOT/dist"
ls -l "$ROOT"/dist/Velloran_DEVORA-"$version"-*.zip "$ROOT/dist/SHA256SUMS"
(cd "$ROOT/dist" && sha256sum -c SHA256SUMS)

if [ -n "$check" ]; then
    # Another folder, another time of building: nothing of either may show.
    again="$DEVORA_BUILD/release-check"
    rm -rf "$again"
    echo "Building both programs again in $again to compare"
    make_zips "$again/build" "$again/dist"
    differ=0
    for name in "Velloran_DEVORA-$version-x64.zip" "Velloran_DEVORA-$version-x86.zip" SHA256SUMS; do
        if cmp "$ROOT/dist/$name" "$again/dist/$name"; then
            echo "$name: reproducible ($(sha256sum <"$ROOT/dist/$name" | cut -c1-16)...)"
        else
            echo "$name: the second build differs" >&2
            differ=1
        fi
    done
    [ "$differ" -eq 0 ] && rm -rf "$again"
    exit "$differ"
fi
