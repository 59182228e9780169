#!/usr/bin/env bash
# fetch-pcre2-source.sh <cache dir>: puts pcre2_10.46.orig.tar.gz (checksum checked) into the
# dependency cache, for cmake/QuorvexPcre2.cmake to build. Called by install-deps.sh, and by CMake
# when the tarball is missing. Safe to run again: a checked tarball in place ends it at once.
# Every failure only warns (exit 0): the build then falls back to the system library.
set -uo pipefail
cache_dir=${1:?usage: fetch-pcre2-source.sh <cache dir>}

say() { printf 'install-deps: %s\n' "$*"; }
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

# PCRE2 10.46 source (the system's 10.42 rejects variable-length lookbehind). It comes from the
# next Debian release's source packages, through a private apt source list that reuses the
# mirror this machine is configured with; CMake builds it (cmake/QuorvexPcre2.cmake). Any failure
# here only warns: the build then falls back to the system library.
pcre2_tgz="pcre2_10.46.orig.tar.gz"
pcre2_sha256="8d28d7f2c3b970c3a4bf3776bcbb5adfc923183ce74bc8df1ebaad8c1985bd07"
pcre2_suite="trixie"

debian_mirror() {
  local codename f
  codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || return 1
  # deb822 files: the URIs of a stanza whose Suites name the release itself.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v want="$codename" '
      function flush() { if (uris != "" && hit) { split(uris, u, " "); print u[1]; found = 1; exit } uris = ""; hit = 0 }
      /^[[:space:]]*$/ { flush(); next }
      /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
      /^Suites:/ { n = split($0, s, /[[:space:]]+/); for (i = 2; i <= n; i++) if (s[i] == want) hit = 1 }
      END { if (!found) flush() }' "$f" | head -n1 | grep . && return 0
  done
  # One-line form: deb [options] URI suite components
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v want="$codename" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      if ($(i + 1) == want) { print $i; exit } }' "$f" | head -n1 | grep . && return 0
  done
  return 1
}

fetch_pcre2_source() {
  local apt_dir mirror got
  apt_dir="$cache_dir/pcre2-apt"
  mirror=$(debian_mirror) || { say "no Debian mirror found in the apt sources; PCRE2 falls back to the system library"; return 0; }
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/dl"
  printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
    "$mirror" "$pcre2_suite" > "$apt_dir/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=-
              -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  say "fetching the PCRE2 10.46 source"
  if ! as_root apt-get "${opts[@]}" -qq update >/dev/null 2>&1; then
    say "could not read the $pcre2_suite source index; PCRE2 falls back to the system library"
    rm -rf "$apt_dir"; return 0
  fi
  # Only the upstream tarball matters; the .dsc and the Debian diff may be missing on a mirror.
  (cd "$apt_dir/dl" && as_root apt-get "${opts[@]}" -qq source --download-only pcre2 >/dev/null 2>&1) || true
  if [ -f "$apt_dir/dl/$pcre2_tgz" ]; then
    got=$(sha256sum "$apt_dir/dl/$pcre2_tgz" | cut -d' ' -f1)
    if [ "$got" = "$pcre2_sha256" ]; then
      mv -f "$apt_dir/dl/$pcre2_tgz" "$cache_dir/$pcre2_tgz"
      say "PCRE2 10.46 source in place"
    else
      say "checksum mismatch for $pcre2_tgz: expected $pcre2_sha256, got $got; PCRE2 falls back to the system library"
    fi
  else
    say "the $pcre2_suite sources hold no $pcre2_tgz; PCRE2 falls back to the system library"
  fi
  rm -rf "$apt_dir"
}

mkdir -p "$cache_dir"
rm -f "$cache_dir/pcre2-fetch-failed"
if [ -f "$cache_dir/$pcre2_tgz" ] &&
   [ "$(sha256sum "$cache_dir/$pcre2_tgz" | cut -d' ' -f1)" = "$pcre2_sha256" ]; then
  say "PCRE2 10.46 source is in place"
else
  rm -f "$cache_dir/$pcre2_tgz"
  fetch_pcre2_source
fi

