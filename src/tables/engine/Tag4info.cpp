/*
 * Appends one tag definition to the list, storing a null expression or filter as empty text; a
 * failed allocation returns -1 and adds nothing.
 */
#include "tables/engine/Tag4info.h"

#include <new>

#include "tables/engine/Field4info.h"

int Tag4info::add(const char* name, const char* expression, const char* filter, int unique, int descending) {
  try {
    tags_.push_back({definitionName(name), expression ? expression : "", filter ? filter : "", unique != 0,
                     descending != 0});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}
