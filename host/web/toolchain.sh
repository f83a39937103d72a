#!/usr/bin/env bash
# The web build's toolchain and dependencies, from Debian only:
#   host/web/toolchain.sh DEPS_DIR
# installs emscripten, node-acorn, chromium, libstb-dev, brotli (the precompressed copies) and
# imagemagick (the icons) and pngquant (the browser's pictures) with apt-get, then fills DEPS_DIR:
#   include/   links to the header-only libraries the build needs (nlohmann, stb), so the
#              compiler sees those and not the whole of /usr/include;
#   tinyxml2/  tinyxml2's Debian source (it has no wasm library), fetched with apt-get source
#              through a private source list and state folder: the system's apt setup is untouched.
set -euo pipefail
deps="${1:?usage: toolchain.sh DEPS_DIR}"
say() { printf 'hopdash web: %s\n' "$*" >&2; }

packages=(emscripten node-acorn chromium libstb-dev nlohmann-json3-dev dpkg-dev xz-utils python3 brotli imagemagick pngquant)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$deps/include"
ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
ln -sfn /usr/include/stb "$deps/include/stb"

if [ ! -f "$deps/tinyxml2/tinyxml2.cpp" ]; then
  # The suite of the system's own Debian (bookworm here), from its os-release.
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  apt_dir="$deps/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$deps/src"
  : > "$apt_dir/status"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
            -o "Dir::State=$apt_dir" -o "Dir::State::status=$apt_dir/status" -o "Dir::Cache=$apt_dir"
            -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  say "fetching tinyxml2's Debian source"
  apt-get "${apt_opts[@]}" update -qq
  (cd "$deps/src" && apt-get "${apt_opts[@]}" source --download-only -qq tinyxml2)
  dsc="$(ls "$deps"/src/tinyxml2_*.dsc | head -1)"
  rm -rf "$deps/src/extract"
  # apt has checked the files against the signed index; the .dsc signature needs no second look.
  dpkg-source --no-check -x "$dsc" "$deps/src/extract" >/dev/null
  rm -rf "$deps/tinyxml2"
  mkdir -p "$deps/tinyxml2"
  cp "$deps/src/extract/tinyxml2.cpp" "$deps/src/extract/tinyxml2.h" "$deps/tinyxml2/"
fi
