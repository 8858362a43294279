#pragma once
// ControlTables: what the search needs of the control tables of a data
// directory, read in physical record order, deleted records left out:
//   CTL\_CDNDX.DBF  NDXFILE                    the catalogues, in the order the
//                                              discs were first seen
//   CTL\_MDC.DBF    DRIVELTR, DISKNUM, NDXFILE where each disc was last seen

#include <map>
#include <string>
#include <vector>

struct DiscPosition {
  char drive = 0;  // upper-case letter A to Z
  long disc = 0;   // number in the changer; 0 for a plain drive
};

struct ControlTables {
  // NDXFILE of each record, blanks stripped, upper-cased, each name once.
  std::vector<std::string> catalogues;
  // By catalogue name (as above): the first changer record that names it
  // and has a drive letter A to Z.
  std::map<std::string, DiscPosition> lastSeen;
};

// Reads both tables from the data directory `hostDirectory` ("" for the
// current one). False with `problem` set (a whole sentence naming the table
// and what is wrong) when either is missing, damaged or lacks a field.
bool readControlTables(const std::string& hostDirectory, ControlTables& out, std::string& problem);

// The host path of a file given in the program's form ("CTL\_MDC.DBF",
// "DISKINFO\CD000041.DBF") below `hostDirectory`.
std::string dataFilePath(const std::string& hostDirectory, const std::string& programName);
