#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "platform/log/Logger.h"

namespace quillet::bench {

// The main of the benchmarks that need a Qt application: offscreen unless told otherwise, private
// data and configuration folders so that nothing touches the user's notes, and quiet logging.
inline int runQtBenchmarks(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  ::setenv("XDG_DATA_HOME", qPrintable(home.path()), 1);
  ::setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
  QApplication app(argc, argv);
  Logger::get().set_level(spdlog::level::err);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}

}  // namespace quillet::bench
