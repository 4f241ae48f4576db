#!/usr/bin/env bash
# apt-install-missing.sh LABEL PACKAGE...: installs, from Debian's packages, those
# of PACKAGEs this machine lacks (LABEL names the caller in what it prints).
# Safe to run again: it installs nothing that is there.
set -euo pipefail
label=$1
shift

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "$label: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
