#!/usr/bin/env bash
# What CI runs after `make test`: the whole suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short pass of every fuzz target (CI_FUZZ_SECONDS
# each, 20 by default). Measured: the sanitized build and suite take 2 minutes on
# 15 cores (9 minutes of processor time), the fuzz pass under 3; on a 2-core
# machine about 15 minutes together, well within CI's 90.
set -euo pipefail
cd "$(dirname "$0")/.."
make --no-print-directory test-sanitize
# Through make, so that the bootstrap installs clang first.
make --no-print-directory fuzz FUZZ_SECONDS="${CI_FUZZ_SECONDS:-20}"
