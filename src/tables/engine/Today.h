#pragma once
// The clock the engine dates its headers by. Programs keep the local clock;
// tests give a fixed day so that a written file's bytes are known exactly.

#include <functional>

#include "platform/CalendarTime.h"

namespace engine {

using Today = std::function<CivilDate()>;

}  // namespace engine
