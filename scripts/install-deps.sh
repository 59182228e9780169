#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, then fetches the
# analytical engine's shared library and puts it beside the executable. Safe to run again: it
# skips every package that is installed and the engine library when its checked copy is in place.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin_dir=${QUORVEX_BIN_DIR:-$root/build/bin}
cache_dir=${QUORVEX_DEPS_CACHE:-$root/build/_deps}

packages=(
  g++ cmake ninja-build pkg-config make
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-webengine-dev qt6-multimedia-dev libxkbcommon-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libmozjs-102-dev libpcre2-dev libsqlite3-dev sqlite3
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  zlib1g-dev libminizip-dev libzstd-dev liblzma-dev libbz2-dev libarchive-dev
  libhpdf-dev libpng-dev libjpeg-dev libtiff-dev libgif-dev
  libmimalloc-dev libcurl4-openssl-dev nlohmann-json3-dev
  libsecret-1-dev libsodium-dev libssl-dev openssl gnome-keyring dbus
  xdg-utils fonts-dejavu-core fonts-liberation2 xvfb xauth poppler-utils vsftpd
  lftp  # the FTP tree benchmark runs its mirror beside ours
  rsync  # the folder compare benchmark lists its plan beside ours
  ripgrep zstd bzip2 time  # the benchmarks time and measure them beside ours
  ca-certificates xz-utils dpkg-dev python3 python3-openpyxl
  locales  # a window test builds a locale whose decimal point is a comma
)

say() { printf 'install-deps: %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  say "all packages are installed"
fi

# PCRE2 10.46 source (the system's 10.42 rejects variable-length lookbehind); CMake builds it.
bash "$root/scripts/fetch-pcre2-source.sh" "$cache_dir"

# The analytical engine ships as a prebuilt shared library inside an npm package. It is loaded
# at run time (never linked), so it only has to sit beside the executable.
duckdb_pkg="@duckdb/node-bindings-linux-x64@1.5.6-r.1"
duckdb_tgz="duckdb-node-bindings-linux-x64-1.5.6-r.1.tgz"
duckdb_sha1="92c5328e91079769bfbe79d3c4a7785a6cbb1039"

mkdir -p "$bin_dir" "$cache_dir"
stamp="$cache_dir/libduckdb.so.sha1"
if [ -f "$bin_dir/libduckdb.so" ] && [ -f "$stamp" ] &&
   [ "$(sha1sum "$bin_dir/libduckdb.so" | cut -d' ' -f1)" = "$(cat "$stamp")" ]; then
  say "libduckdb.so is in place"
  exit 0
fi

if [ ! -f "$cache_dir/$duckdb_tgz" ] ||
   [ "$(sha1sum "$cache_dir/$duckdb_tgz" | cut -d' ' -f1)" != "$duckdb_sha1" ]; then
  command -v npm >/dev/null || { say "npm is needed to fetch the analytical engine and was not found"; exit 1; }
  say "fetching $duckdb_pkg"
  rm -f "$cache_dir/$duckdb_tgz"
  if ! (cd "$cache_dir" && npm pack "$duckdb_pkg" --pack-destination "$cache_dir" --silent >/dev/null); then
    say "fetching $duckdb_pkg failed"; exit 1
  fi
fi

got=$(sha1sum "$cache_dir/$duckdb_tgz" | cut -d' ' -f1)
if [ "$got" != "$duckdb_sha1" ]; then
  say "checksum mismatch for $duckdb_tgz: expected $duckdb_sha1, got $got"
  rm -f "$cache_dir/$duckdb_tgz"
  exit 1
fi

tmp=$(mktemp -d "$cache_dir/unpack.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
tar -xzf "$cache_dir/$duckdb_tgz" -C "$tmp" package/libduckdb.so package/LICENSE 2>/dev/null ||
  tar -xzf "$cache_dir/$duckdb_tgz" -C "$tmp" package/libduckdb.so
install -m 0755 "$tmp/package/libduckdb.so" "$bin_dir/libduckdb.so.new"
mv -f "$bin_dir/libduckdb.so.new" "$bin_dir/libduckdb.so"
[ -f "$tmp/package/LICENSE" ] && install -m 0644 "$tmp/package/LICENSE" "$cache_dir/duckdb-LICENSE"
sha1sum "$bin_dir/libduckdb.so" | cut -d' ' -f1 > "$stamp"
say "libduckdb.so installed in $bin_dir"
