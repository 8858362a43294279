#pragma once
// KeyDecoder: turns the bytes a terminal sends for typed keys into key codes.
// Pure: no clock and no system call; the caller feeds the bytes as they come
// and says how long the keyboard has been silent since the last one.
//
// What comes out:
//   - Enter (13) 13; Backspace (127 or 8) 8; Tab 9; Esc 27; other control
//     characters and the printable ASCII characters as themselves; NUL is dropped.
//   - The cursor keys, Home, End, Insert, Delete, PgUp and PgDn from the
//     sequences of xterm, VT220, rxvt and the Linux console (ESC [ A, ESC O A,
//     ESC [ 1 ~, ESC [ H, ESC O H, ESC [ 7 ~, ...), with or without modifiers
//     (ESC [ 1 ; 5 A, ESC [ 3 ; 2 ~, rxvt's ESC [ 2 ^ and ESC [ a), and an
//     Alt prefix (ESC ESC [ A): their scan code times 256.
//   - F1 to F10: 0x3B00 to 0x4400. Other function keys, Alt+key and every
//     sequence not known here are dropped whole.
//   - What a terminal sends that is no key is dropped whole, none of its
//     bytes becoming typed characters: mouse reports (X10 "ESC [ M" and three
//     bytes of any value; SGR "ESC [ <" ... "M" or "m"), bracketed-paste
//     markers ("ESC [ 200 ~", "ESC [ 201 ~"; the pasted text between them is
//     typed text), and the control strings DCS ("ESC P"), OSC ("ESC ]"),
//     SOS ("ESC X"), PM ("ESC ^") and APC ("ESC _") up to their terminator
//     ST ("ESC \\"), or BEL for an OSC; a string of any length.
//   - A UTF-8 character: its code-page-437 byte when it has one at 0x80 or
//     above; otherwise, and for an invalid byte, nothing.
//   - A lone Esc is told from the start of a sequence by silence: an ESC with
//     nothing after it becomes Esc once the keyboard has been silent for
//     kLoneEscMs. A sequence, control string or UTF-8 character cut short by
//     the same silence is dropped.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/KeyCode.h"

class KeyDecoder {
 public:
  // Silence after which a waiting ESC is the Esc key (and a cut-off sequence is dropped).
  static constexpr int kLoneEscMs = 50;
  // A sequence without its final byte after this many bytes is dropped as
  // garbage, with the rest of its parameters and its final byte.
  static constexpr size_t kMaxSequence = 32;

  // Appends bytes just read from the keyboard.
  void feed(std::string_view bytes);

  // The next complete key, or none when the bytes held so far make no key yet.
  // `silentMs`: milliseconds since the last byte arrived; pass kLoneEscMs or
  // more when no more bytes can come (end of input) to settle what is held.
  std::optional<KeyCode> next(int silentMs);

  // True when bytes are held that may still become a key: the caller should
  // look again after the keyboard has been silent for kLoneEscMs.
  bool hasPending() const { return !pending.empty() || inString != StringEnd::None; }

 private:
  // What ends the control string being skipped (None: not inside one).
  enum class StringEnd { None, St, BellOrSt };

  void skipSequenceTail();
  void skipControlString();

  std::string pending;
  bool skippingSequence = false;  // inside the tail of an overlong sequence
  StringEnd inString = StringEnd::None;
};
