#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package and the stripped DESTDIR install, unpacks each
# into a scratch root and checks that the program (stripped), its gzipped
# manual page, the copyright file and the changelog are there, that the
# package declares its libraries, that the manual page formats without
# warnings, and that the installed program runs: `kestravo --version`. Then
# lintian must find no error and no warning in the package.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build-package}
VERSION_TEXT="Kestravo 1.001"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "package.sh: $*" >&2; exit 1; }

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKESTRAVO_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-4}" --target kestravo >/dev/null

check_root() {
  local root=$1 what=$2
  [ -x "$root/usr/bin/kestravo" ] || fail "$what: usr/bin/kestravo missing"
  local page="$root/usr/share/man/man1/kestravo.1.gz"
  [ -f "$page" ] || fail "$what: usr/share/man/man1/kestravo.1.gz missing"
  for doc in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/kestravo/$doc" ] || fail "$what: usr/share/doc/kestravo/$doc missing"
  done
  if command -v file >/dev/null; then
    file -L "$root/usr/bin/kestravo" | grep -q ', stripped' || fail "$what: usr/bin/kestravo is not stripped"
  fi
  local out
  out=$("$root/usr/bin/kestravo" --version </dev/null) || fail "$what: kestravo --version failed"
  [ "$out" = "$VERSION_TEXT" ] || fail "$what: kestravo --version printed '$out'"
  if command -v man >/dev/null; then
    local warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$what: manual page warnings: $warnings"
  fi
  echo "$what: $out, manual page installed"
}

# make install with DESTDIR and PREFIX.
DESTDIR="$scratch/destdir" cmake --install "$BUILD" --strip --prefix /usr >/dev/null
check_root "$scratch/destdir" "DESTDIR install"

# The Debian package.
(cd "$BUILD" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$BUILD"/kestravo_*.deb | head -n 1)
[ -f "$deb" ] || fail "no package built"
depends=$(dpkg-deb -f "$deb" Depends)
depends_on() {
  case ", $depends," in
    *", $1 "* | *", $1,"*) return 0 ;;
    *) return 1 ;;
  esac
}
# The C++ runtime is linked into the program.
for lib in libc6; do
  depends_on "$lib" || fail "package does not depend on $lib (Depends: $depends)"
done
# The ncurses runtime: the terminfo library, or the whole of ncurses.
depends_on libtinfo6 || depends_on libncursesw6 ||
  fail "package does not depend on the ncurses runtime (Depends: $depends)"
dpkg -x "$deb" "$scratch/deb"
check_root "$scratch/deb" "package $(basename "$deb")"
echo "Depends: $depends"

# lintian: errors (E:) and warnings (W:) fail; infos and the package's own
# overrides do not.
if command -v lintian >/dev/null; then
  lintian --info "$deb" >"$scratch/lintian.log" 2>&1 || true
  cat "$scratch/lintian.log"
  if grep -qE '^[EW]: ' "$scratch/lintian.log"; then fail "lintian reports errors or warnings"; fi
  echo "lintian: no errors, no warnings"
else
  fail "lintian not found (apt-get install lintian)"
fi
