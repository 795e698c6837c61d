// A bounds-checked cursor over the bytes of a dialog definition. Every read
// checks what is left before it touches or allocates anything, and every
// failure goes through Fail, which throws a FormByteFault naming the offset;
// the readers add what they were reading and turn it into the definition's
// error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

struct FormByteFault {
  size_t offset = 0;
  std::string what;
  std::string context;  // the objects and properties being read, when known
};

class FormByteCursor {
 public:
  explicit FormByteCursor(std::string_view bytes) : bytes_(bytes) {}

  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  bool AtEnd() const { return position_ >= bytes_.size(); }

  uint8_t PeekByte(std::string_view what) const {
    Require(1, what);
    return static_cast<uint8_t>(bytes_[position_]);
  }
  uint8_t ReadByte(std::string_view what) {
    const uint8_t value = PeekByte(what);
    ++position_;
    return value;
  }
  uint16_t ReadUInt16(std::string_view what) { return static_cast<uint16_t>(ReadLittleEndian(2, what)); }
  uint32_t ReadUInt32(std::string_view what) { return static_cast<uint32_t>(ReadLittleEndian(4, what)); }
  uint64_t ReadUInt64(std::string_view what) { return ReadLittleEndian(8, what); }

  // count bytes; a count larger than what is left fails before anything is
  // copied, so a damaged length never allocates.
  std::string_view ReadBytes(size_t count, std::string_view what) {
    Require(count, what);
    const std::string_view bytes = bytes_.substr(position_, count);
    position_ += count;
    return bytes;
  }

  void Skip(size_t count, std::string_view what) { ReadBytes(count, what); }
  void MoveTo(size_t position, std::string_view what) {
    if (position > bytes_.size()) {
      Fail(std::string(what) + " lies beyond the end (" + std::to_string(bytes_.size()) + " bytes)");
    }
    position_ = position;
  }

  [[noreturn]] void Fail(std::string what) const { FailAt(position_, std::move(what)); }
  [[noreturn]] static void FailAt(size_t offset, std::string what) { throw FormByteFault{offset, std::move(what), std::string()}; }

 private:
  void Require(size_t count, std::string_view what) const {
    if (count > Remaining()) {
      Fail("the data ends inside " + std::string(what) + " (" + std::to_string(count) + " bytes needed, " +
           std::to_string(Remaining()) + " left)");
    }
  }

  uint64_t ReadLittleEndian(size_t count, std::string_view what) {
    const std::string_view bytes = ReadBytes(count, what);
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return value;
  }

  std::string_view bytes_;
  size_t position_ = 0;
};

}  // namespace quorvex
