#pragma once
// The program-wide objects live in the libraries of their layers but must be
// constructed in a fixed order (text window, keyboard reader, table engine) and
// destroyed in the reverse order. GCC and Clang order such globals across
// translation units by their init priority (lower first; 101 to 65535).

#define QUENNET_INIT_ORDER(n) __attribute__((init_priority(n)))

#define QUENNET_INIT_TEXTWIN QUENNET_INIT_ORDER(1001)
#define QUENNET_INIT_CONSOLE_INPUT QUENNET_INIT_ORDER(1002)
#define QUENNET_INIT_DATAFILE_HANDLER QUENNET_INIT_ORDER(1003)
