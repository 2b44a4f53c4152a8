#!/usr/bin/env bash
# Fetches and unpacks Debian's source packages of libogg, Tremor (libvorbisidec), libmad, libFLAC
# (flac), libopus (opus) and libopusfile (opusfile) into DIR, from the same archive the system
# installs from, for the fuzz build (tools/fuzz/decoders).
# The archive's source lines live in a private apt configuration under DIR just for this step:
# the system's apt sources are not touched. Usage: scripts/decoder-sources.sh DIR
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
packages=(libogg libvorbisidec libmad flac opus opusfile)

have_all() {
  for p in "${packages[@]}"; do
    [ -f "$dir/$p.unpacked" ] || return 1
  done
}
have_all && exit 0

# The archive and suite of the system's own "deb" source, deb822 or one-line form.
uri="" suite=""
if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources)
  suite=$(awk '/^Suites:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources)
fi
if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
  read -r uri suite < <(awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i !~ /^\[/) {print $i, $(i+1); exit}}' \
    /etc/apt/sources.list) || true
fi
uri=${uri:-http://deb.debian.org/debian}
suite=${suite:-bookworm}

apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
echo "deb-src $uri $suite main" >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update -qq

cd "$dir"
for p in "${packages[@]}"; do
  [ -f "$p.unpacked" ] && continue
  # Download first and unpack apart: a missing Debian part must not cost the upstream source.
  apt-get "${apt_opts[@]}" source --download-only -qq "$p" || true
  dsc=$(ls "$p"_*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] || { echo "decoder-sources: no source package for $p" >&2; exit 1; }
  if dpkg-source -x "$dsc" >/dev/null 2>&1; then
    echo "decoder-sources: $p unpacked with Debian's patches" >&2
  else
    # The archive lacked the Debian part: the upstream release alone, said loudly.
    orig=$(ls "$p"_*.orig.tar.* | grep -v '\.asc$' | head -n 1)
    tar xf "$orig"
    echo "decoder-sources: WARNING: $p unpacked WITHOUT Debian's patches (not in the archive)" >&2
  fi
  touch "$p.unpacked"
done
ls -d "$dir"/libogg-* "$dir"/libvorbisidec-* "$dir"/libmad-* "$dir"/flac-* "$dir"/opus-* "$dir"/opusfile-* >/dev/null
