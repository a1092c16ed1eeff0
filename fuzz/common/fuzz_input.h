// Reads a fuzz input as a stream of small values: each Take call consumes
// the next bytes and, once the input is used up, yields zeros. The fuzz
// targets build their structured cases (records, pictures, unit replies)
// from it, so every input of any length is a valid case and the fuzzer's
// mutations of one byte change one decision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t TakeU8() { return size_ > used_ ? data_[used_++] : 0; }

  std::uint16_t TakeU16() {
    const std::uint16_t low = TakeU8();
    return static_cast<std::uint16_t>(low | (TakeU8() << 8));
  }

  std::uint32_t TakeU32() {
    const std::uint32_t low = TakeU16();
    return low | (std::uint32_t{TakeU16()} << 16);
  }

  std::int32_t TakeI32() {
    const std::uint32_t bits = TakeU32();
    std::int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A value in [low, high] (high >= low), from as few bytes as it needs.
  std::uint32_t TakeInRange(std::uint32_t low, std::uint32_t high) {
    const std::uint32_t span = high - low;
    std::uint32_t value = span <= 0xFF ? TakeU8() : span <= 0xFFFF ? TakeU16() : TakeU32();
    return span == 0xFFFFFFFFu ? value : low + value % (span + 1);
  }

  bool TakeBool() { return (TakeU8() & 1) != 0; }

  // Copies up to count bytes into out; the rest of out is left as it was.
  // Returns the bytes copied.
  std::size_t TakeBytes(void* out, std::size_t count) {
    const std::size_t available = Remaining() < count ? Remaining() : count;
    if (available > 0) std::memcpy(out, data_ + used_, available);
    used_ += available;
    return available;
  }

  // The bytes not yet taken.
  const std::uint8_t* Rest() const { return data_ + used_; }
  std::size_t Remaining() const { return size_ - used_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace fuzzing
