// The key decoder on arbitrary bytes in arbitrary pieces and silences: it must
// not crash, must not hold bytes once silence has settled them, and must give
// only codes that a key can have.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/KeyDecoder.h"

namespace {

bool isKeyCode(KeyCode key) {
  if (key >= 1 && key <= 255) return true;
  return (key & 0xFF) == 0 && key >= 0x3B00 && key <= 0x5300;
}

void drain(KeyDecoder& decoder, int silentMs) {
  // Each key takes at least one byte: more keys than bytes fed means a loop.
  for (int i = 0; i < 100000; ++i) {
    std::optional<KeyCode> key = decoder.next(silentMs);
    if (!key) return;
    if (!isKeyCode(*key)) std::abort();
  }
  std::abort();
}

}  // namespace

// Each piece: one control byte (low 5 bits: length of the piece; high 3 bits:
// the silence after it), then the piece's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const auto control = static_cast<uint8_t>(rest[0]);
    rest.remove_prefix(1);
    const size_t length = std::min<size_t>(control & 0x1F, rest.size());
    decoder.feed(rest.substr(0, length));
    rest.remove_prefix(length);
    drain(decoder, (control >> 5) * 10);  // 0 to 70 ms
  }
  drain(decoder, KeyDecoder::kLoneEscMs);
  if (decoder.hasPending()) std::abort();
  return 0;
}
