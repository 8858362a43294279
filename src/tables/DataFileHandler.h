#pragma once
// DataFileHandler: the program's table engine context, with the program's
// settings: no report for a table file that cannot be opened, and create
// replaces an existing file. Its one instance, theDataFileHandler, lives for
// the whole run; destroying it closes every table still open.
//
// The error report of the engine goes to the console at its cursor, and the
// wait for a key to the keyboard reader.

#include "tables/engine/Code4.h"

class DataFileHandler : public Code4 {
 public:
  DataFileHandler();
  ~DataFileHandler() override;
};

extern DataFileHandler theDataFileHandler;
