#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence's SPDX line at the top of every source file of the project
# that lacks it: "// SPDX-License-Identifier: GPL-3.0-or-later" in C++, the
# same after "#" in CMake, shell and Python files, below a "#!" line and a
# Python coding line, which must stay first. Files that have it are left as
# they are, so the script can run any number of times.
#
#   scripts/add-spdx.sh            add the line where it is missing
#   scripts/add-spdx.sh --check    list the files without it; fails when any
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
[ "${1:-}" = --check ] && check=1
identifier='SPDX-License-Identifier: GPL-3.0-or-later'

# The project's sources: C++, CMake, shell and Python files, and the shell
# files that have no extension.
patterns=('*.cpp' '*.h' '*.h.in' 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' '*.sh' '*.py' '.ci/run'
  'resources/package/qdz.bash-completion')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "${patterns[@]}" |
    sort -u)
else
  names=()
  for pattern in "${patterns[@]}"; do names+=(-o -path "./$pattern" -o -name "$pattern"); done
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -false "${names[@]}" \) -print |
    sed 's|^\./||' | sort)
fi

comment_for() {
  case $1 in
    *.cpp | *.h | *.h.in) echo "// $identifier" ;;
    *) echo "# $identifier" ;;
  esac
}

missing=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  # Within the first three lines: after a "#!" line and a coding line.
  head -n 3 "$file" | grep -qE '^(//|#) SPDX-License-Identifier: ' && continue
  missing+=("$file")
  [ $check -eq 1 ] && continue
  line=$(comment_for "$file")
  awk -v line="$line" '
    !done && NR == 1 && /^#!/ { print; next }
    !done && NR <= 2 && /^#.*coding[:=]/ { print; next }
    !done { print line; done = 1 }
    { print }
    END { if (!done) print line }
  ' "$file" >"$file.spdx"
  # A new file under the old name, with its mode: a script stays executable,
  # and this one, read by bash as it runs, is not changed beneath it.
  chmod --reference="$file" "$file.spdx"
  mv "$file.spdx" "$file"
done

if [ $check -eq 1 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "add-spdx.sh: ${#missing[@]} of ${#files[@]} source files lack \"$identifier\"" \
      "(scripts/add-spdx.sh adds it):" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
  fi
  echo "add-spdx.sh: all ${#files[@]} source files carry \"$identifier\""
  exit 0
fi
echo "add-spdx.sh: added the line to ${#missing[@]} of ${#files[@]} source files"
