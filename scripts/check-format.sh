#!/usr/bin/env bash
# Fails, naming each file and line, when a tracked C++ source drifts from .clang-format.
# One clang-format version decides: another version lays out some constructs differently.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format-14 --dry-run --Werror
