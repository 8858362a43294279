#pragma once
// Field4info: a growing list of field definitions for creating a table.
// Names are upper-cased, stripped of trailing blanks and cut to 10 characters.

#include <string>
#include <vector>

class Code4;

struct FieldDef {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

class Field4info {
 public:
  explicit Field4info(Code4& context) : context_(context) {}
  // Adds a definition; 0, or -1 when out of memory.
  int add(const char* name, char type, int length, int decimals);
  const std::vector<FieldDef>& fields() const { return fields_; }
  Code4& context() const { return context_; }

 private:
  Code4& context_;
  std::vector<FieldDef> fields_;
};

// Applies the name rule of both definition lists.
std::string definitionName(const char* name);
