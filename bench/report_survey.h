// The command-line report's whole survey of a generated site, timed the same
// way wherever it stands as the measure another survey is compared with.
#pragma once

#include <benchmark/benchmark.h>

#include "site_generator.h"

namespace sweepkit::bench {

// Sets the bytes and "pages/s" of `state` from the pages of `stats`.
void countPages(benchmark::State& state, const SiteStats& stats);

// Runs sweepkit-report's survey (JSON, every page selected) of the generated
// site of state.range(0) pages once per iteration; with `wholeSite`, its
// whole-site survey (--site --json, no external-link check).
void runReportSurvey(benchmark::State& state, bool wholeSite = false);

}  // namespace sweepkit::bench
