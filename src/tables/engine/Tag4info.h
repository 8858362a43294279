#pragma once
// Tag4info: a growing list of index tag definitions for creating a table's
// production index. Names are upper-cased, stripped of trailing blanks and
// cut to 10 characters.

#include <string>
#include <vector>

class Code4;

struct TagDef {
  std::string name;
  std::string expression;
  std::string filter;  // empty: no filter
  bool unique = false;
  bool descending = false;
};

class Tag4info {
 public:
  explicit Tag4info(Code4& context) : context_(context) {}
  // Adds a definition (filter may be null); 0, or -1 when out of memory.
  int add(const char* name, const char* expression, const char* filter, int unique, int descending);
  const std::vector<TagDef>& tags() const { return tags_; }
  Code4& context() const { return context_; }

 private:
  Code4& context_;
  std::vector<TagDef> tags_;
};
