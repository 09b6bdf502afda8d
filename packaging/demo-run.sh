#!/usr/bin/env bash
# Runs the built package in a fresh demo aircraft folder under Wine: on a
# desktop the installer simply opens; without one (or with ORX_DEMO_HEADLESS=1)
# the end-to-end driver walks through the install twice inside Wine's own
# desktop on Xvfb, saving a screenshot of every window it meets.
#   usage: demo-run.sh BUILD_DIR [WORK_DIR]
#   BUILD_DIR  the win32 build folder (holds dist/)
#   WORK_DIR   where the demo aircraft folder and the screenshots go
#              (default: BUILD_DIR/demo)
#   ORX_DEMO_DOCS=1  also copies the screenshots into docs/screenshots/
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$(cd "${1:?usage: demo-run.sh BUILD_DIR [WORK_DIR]}" && pwd)"
work="${2:-$build/demo}"
dist="$build/dist"

missing=()
[ -f "$dist/orx-qal-Install.exe" ] || missing+=("the program orx-qal-Install.exe (target dist)")
[ -f "$dist/orx-qal-data/UNZDLL.DLL" ] || missing+=("the engine UNZDLL.DLL (target unzdll)")
[ -f "$dist/orx-qal-data/orx-qal_files.zip" ] || missing+=("the texture archive orx-qal_files.zip (target dist)")
if [ "${#missing[@]}" -gt 0 ]; then
  echo "demo: the package in $dist is not complete; missing:" >&2
  printf '  - %s\n' "${missing[@]}" >&2
  exit 3
fi

headless=0
if [ -n "${ORX_DEMO_HEADLESS:-}" ] || [ -z "${DISPLAY:-}" ] || [ -n "${CI:-}" ]; then headless=1; fi
driver="${ORX_DEMO_DRIVER:-$(find "$build/tests/e2e" -maxdepth 2 -iname 'driver.exe' 2>/dev/null | head -n 1)}"
if [ "$headless" = 1 ] && [ ! -f "$driver" ]; then
  echo "demo: the end-to-end driver (tests/e2e, driver.exe) is not built in $build; it walks the install without a display" >&2
  exit 3
fi
# Without a display the walk-through gets a virtual one.
if [ "$headless" = 1 ] && [ -z "${DISPLAY:-}" ]; then
  export ORX_DEMO_HEADLESS=1  # the virtual display is no desktop
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$work"
fi

aircraft="$work/aircraft"
rm -rf "$aircraft" "$work"/shots-*
mkdir -p "$aircraft"
# A real aircraft folder: its configuration file and the folders it names.
cp "$here/demo-aircraft/Aircraft.cfg" "$aircraft/"
mkdir -p "$aircraft"/{model,panel,sound,texture,texture.1,texture.2}
cp -r "$dist"/. "$aircraft/"
echo "demo: aircraft folder $aircraft"

# Prints the section of the livery in Aircraft.cfg and its texture folder.
show_result() {
  "${PYTHON:-python3}" - "$aircraft" <<'EOF'
import os, re, sys
folder = sys.argv[1]
text = open(os.path.join(folder, "Aircraft.cfg"), "rb").read().decode("cp1252")
blocks = re.split(r"(?m)^(?=\[)", text)
ours = [b for b in blocks if re.search(r"(?mi)^ui_variation=Quell Air Lines\r?$", b)]
if not ours:
    print("demo: Aircraft.cfg holds no section of the livery")
    sys.exit(1)
section = ours[-1]
print("demo: the section written to Aircraft.cfg:")
print(section.rstrip().replace("\r\n", "\n"))
n = re.search(r"(?mi)^texture=(\d+)", section).group(1)
texture = os.path.join(folder, "texture." + n)
print("demo: texture.%s holds:" % n)
for name in sorted(os.listdir(texture)) if os.path.isdir(texture) else []:
    print("  %10d  %s" % (os.path.getsize(os.path.join(texture, name)), name))
EOF
}

if [ "$headless" = 0 ]; then
  echo "demo: starting the installer on your desktop"
  export ORX_WINE_BUILD="$build"
  . "$root/tools/wine-env.sh"
  orx_wine_prefix
  (cd "$aircraft" && wine orx-qal-Install.exe)
  show_result || true
  exit 0
fi

walk() {
  local run="$1" shots="$work/shots-$1"
  mkdir -p "$shots"
  echo "demo: walk-through $run, screenshots in $shots"
  local status=0
  (cd "$aircraft" && "$root/tools/wine-desktop" "$build" "orx-demo-$run" "$driver" walkthrough \
     --program "$aircraft/orx-qal-Install.exe" --dir "$aircraft" --shots "$shots") || status=$?
  ls "$shots" | sed 's/^/  /'
  if [ "$status" -ne 0 ]; then
    echo "demo: the walk-through $run failed (driver exit code $status)" >&2
    return 1
  fi
  show_result
}

walk 1
echo
echo "demo: a second run in the same folder meets the overwrite question"
walk 2
echo "demo: done; the screenshots are in $work/shots-1 and $work/shots-2"

# The README's pictures: each kind of window once, the first run's first.
if [ -n "${ORX_DEMO_DOCS:-}" ]; then
  docs="$root/docs/screenshots"
  mkdir -p "$docs"
  declare -A taken=()
  for shot in "$work"/shots-1/*.png "$work"/shots-2/*.png; do
    name="$(basename "$shot")"; name="${name#[0-9][0-9]-}"
    [ -n "${taken[$name]:-}" ] || { cp "$shot" "$docs/$name"; taken[$name]=1; }
  done
  echo "demo: screenshots copied to $docs: ${!taken[*]}"
fi
