#!/usr/bin/env bash
# Runs one of the bridge's Node tests from a folder of the build: copies the
# scripts and the pinned package files there, installs the packages with
# `npm ci` when the lock file changed (puppeteer-core, which uses the
# system's Chromium and downloads nothing), and runs the script with the
# arguments given, from the caller's folder (relative paths in them stay
# right). Exit 77 (skipped) when Node or npm is missing.
#   run_node_test.sh WORK_FOLDER SCRIPT [ARGUMENTS...]
set -euo pipefail
work=$1 script=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null; then
  echo "bridge node test: skipped: node is not installed (apt-get install nodejs)"
  exit 77
fi
mkdir -p "$work"
cp "$here"/*.mjs "$here/package.json" "$here/package-lock.json" "$work/"
if [ "$script" != load_run.mjs ] && ! cmp -s "$work/package-lock.json" "$work/node_modules/.velmora-lock" 2>/dev/null; then
  if ! command -v npm >/dev/null; then
    echo "bridge node test: skipped: npm is not installed"
    exit 77
  fi
  (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$work/package-lock.json" "$work/node_modules/.velmora-lock"
fi
# Modules resolve from the script's folder (its node_modules), not from here.
exec node "$work/$script" "$@"
