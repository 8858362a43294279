#pragma once
// A disc of numbered entries in a few folders, for the tests of the name
// lists' mirror: every fiftieth entry a directory, every seventh name a
// "holiday.mp4", enough entries fill several packs. And a file read whole,
// to compare mirrors byte for byte.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "library/DiscRecorder.h"

// Adds `files` entries named after `word` to `recorder`, begun.
inline void addNumberedEntries(library::DiscRecorder& recorder, int files, const std::string& word) {
  std::string path, name;
  for (int i = 0; i < files; ++i) {
    library::LibraryEntry entry;
    path = "/" + word + " folder " + std::to_string(i / 400);
    name = word + " " + std::to_string(i) + (i % 7 == 0 ? " holiday.mp4" : " notes.txt");
    entry.path = path;
    entry.name = name;
    entry.isDirectory = i % 50 == 0;
    entry.size = static_cast<uint64_t>(i) * 3;
    entry.mtime = 1500000000 + i;
    recorder.add(entry);
  }
}

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
