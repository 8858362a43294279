#pragma once
// InstalledSink: makes a test's own sink the console's output for as long as
// it lives and puts the previous one back when it goes, also when a failed
// ASSERT leaves the test early, so the console never keeps the address of a
// sink that is gone. Declare it after the sink it installs.

#include "console/ConsoleSink.h"

class InstalledSink {
 public:
  explicit InstalledSink(ConsoleSink& sink) : previous_(consoleSink()) { setConsoleSink(&sink); }
  ~InstalledSink() { setConsoleSink(previous_); }
  InstalledSink(const InstalledSink&) = delete;
  InstalledSink& operator=(const InstalledSink&) = delete;

 private:
  ConsoleSink* previous_;
};
