#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-libraries.sh PROGRAM LIBRARY...: fails when PROGRAM needs any of the
# named shared libraries (matched by the start of the name), as ldd lists them.
set -euo pipefail
program=$1
shift
needed=$(ldd "$program")
status=0
for library in "$@"; do
  if grep -q "^[[:space:]]*$library[.-]" <<<"$needed"; then
    echo "$program needs $library:" >&2
    grep "^[[:space:]]*$library[.-]" <<<"$needed" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "$program needs none of: $*"
exit $status
