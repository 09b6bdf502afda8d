# Sourced by the tools that run Windows programs: makes the Wine test
# environment of one build folder once and keeps one wineserver alive.
#   ORX_WINE_BUILD  the build folder (default: build/win32 of the checkout)

orx_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
: "${ORX_WINE_BUILD:=$orx_root/build/win32}"
# Always the build's own prefix, never one inherited from the shell: a
# user's own prefix (the simulator's, say) must not be touched, let alone
# rebuilt below.
export WINEPREFIX="$ORX_WINE_BUILD/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32

orx_wine_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Parallel test runs share one prefix: only the first one creates it.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.orx-ready" ]; then
      rm -rf "$WINEPREFIX"
      # A prefix that failed to come up is not marked ready, so the next run tries again.
      if ! wineboot -i >/dev/null 2>&1; then
        echo "wine-env: wineboot could not make the prefix $WINEPREFIX (is wine32 installed?)" >&2
        exit 1
      fi
      wineserver -w
      touch "$WINEPREFIX/.orx-ready"
    fi
    # Without Wine's own fonts "MS Sans Serif" falls back to DejaVu Sans and
    # every layout is off; a prefix made before they were installed gets them now.
    if [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/ms_sans_serif.ttf" ]; then
      if [ ! -f /usr/share/wine/fonts/ms_sans_serif.ttf ]; then
        echo "wine-env: Wine's fonts are missing (Debian package fonts-wine); run tools/install-deps.sh" >&2
        exit 1
      fi
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
  ) 9>"$WINEPREFIX.lock"
  # One server for the whole run; it lingers a minute after its last client.
  wineserver -p60 >/dev/null 2>&1 || true
}
