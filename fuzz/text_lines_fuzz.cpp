// The line reader of "Read from Text File" on arbitrary bytes handed out in
// small pieces (so line breaks and the byte-order mark straddle reads): it
// yields exactly the lines the whole-file split gives. Bytes that pass the
// UTF-8 check decode and encode back unchanged.
#include <algorithm>
#include <cstring>

#include "commands/text_lines.h"
#include "fuzz_input.h"

namespace {

class PieceSource : public quorvex::ByteSource {
 public:
  PieceSource(std::string_view bytes, size_t piece) : bytes_(bytes), piece_(piece) {}
  size_t Read(char* buffer, size_t size) override {
    const size_t count = std::min({size, piece_, bytes_.size()});
    std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  size_t piece_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvex;
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 16;
  const std::string_view bytes = fuzz::Bytes(data + 1, size - 1);

  PieceSource source(bytes, piece);
  LineReader reader(source);
  std::vector<std::string> read;
  while (!reader.AtEnd()) read.push_back(reader.ReadLine());
  if (read != SplitFileLines(bytes)) __builtin_trap();

  if (IsUtf8(bytes) && TextToUtf8(Utf8ToText(bytes)) != bytes) __builtin_trap();
  return 0;
}
