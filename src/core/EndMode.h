#pragma once
// EndMode: how the screen is left when a run ends. A run that must stop early
// throws an EndMode value (the run-abort); only the entry function catches it.

enum class EndMode : int {
  KeepOutput = 0,   // the output stays; the cursor goes below it
  ClearScreen = 1,  // the screen is cleared
};
