#pragma once
// KeyCode: one key. An ordinary key is its code-page-437 character (1 to 255);
// an extended key is its scan code times 256; a failed keyboard read is -1.

#include <cstdint>

using KeyCode = int32_t;

constexpr KeyCode kKeyFailed = -1;
constexpr KeyCode kKeyBackspace = 8;
constexpr KeyCode kKeyTab = 9;
constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyEsc = 27;
constexpr KeyCode kKeyF1 = 0x3B00;
constexpr KeyCode kKeyF10 = 0x4400;
constexpr KeyCode kKeyHome = 0x4700;
constexpr KeyCode kKeyUp = 0x4800;
constexpr KeyCode kKeyPgUp = 0x4900;
constexpr KeyCode kKeyLeft = 0x4B00;
constexpr KeyCode kKeyRight = 0x4D00;
constexpr KeyCode kKeyEnd = 0x4F00;
constexpr KeyCode kKeyDown = 0x5000;
constexpr KeyCode kKeyPgDn = 0x5100;
constexpr KeyCode kKeyInsert = 0x5200;
constexpr KeyCode kKeyDelete = 0x5300;
