/*
 * Tests LineReader, which pulls bytes from a ByteSource and splits them into lines, together with
 * SplitFileLines, ComposeFileLines and IsUtf8. ChunkedSource hands out the input a few bytes at a
 * time. ReadAll drains a reader and records each line together with AtEnd as it stands right after
 * that read. Every case runs at chunk sizes 1, 2, 3 and 1000, so a byte-order mark or a CR LF pair
 * can be split across reads and must still give the same lines.
 */
#include "commands/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvex::testing {
namespace {

// Hands out its bytes a few at a time, so line breaks and the byte-order
// mark fall across reads.
class ChunkedSource final : public ByteSource {
 public:
  ChunkedSource(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  size_t Read(char* buffer, size_t size) override {
    // Takes the smallest of the caller's space, the chunk and what is left, so once the bytes are
    // used up each call returns 0.
    const size_t count = std::min({size, chunk_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, count, buffer);
    position_ += count;
    return count;
  }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t position_ = 0;
};

struct Read {
  std::string line;
  bool atEnd;
  bool operator==(const Read&) const = default;
};

std::vector<Read> ReadAll(const std::string& bytes, size_t chunk) {
  ChunkedSource source(bytes, chunk);
  LineReader reader(source);
  std::vector<Read> reads;
  // AtEnd is asked before the first read, so an empty or BOM-only input gives no reads at all.
  while (!reader.AtEnd()) {
    std::string line = reader.ReadLine();
    // AtEnd is sampled after each line, so the last line is expected to carry true.
    reads.push_back({std::move(line), reader.AtEnd()});
  }
  return reads;
}

TEST(LineReader, LinesAndEndOfFileAtEveryChunkSize) {
  struct Case {
    std::string bytes;
    std::vector<Read> expected;
  };
  const Case cases[] = {
      {"a\r\nb\r\nc\r\n", {{"a", false}, {"b", false}, {"c", true}}},
      {"a\nb\rc", {{"a", false}, {"b", false}, {"c", true}}},
      {"\xEF\xBB\xBFx\r\n\r\ny", {{"x", false}, {"", false}, {"y", true}}},
      {"\xEF\xBB\xBF", {}},
      {"", {}},
      {"\xEF\xBB", {{"\xEF\xBB", true}}},
      {"a\r\r\nb", {{"a", false}, {"", false}, {"b", true}}},
      {"x\xEF\xBB\xBF\n", {{"x\xEF\xBB\xBF", true}}},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {1u, 2u, 3u, 1000u}) {
      EXPECT_EQ(ReadAll(c.bytes, chunk), c.expected) << "chunk " << chunk << " input " << c.bytes;
    }
  }
}

TEST(FileLines, SplitAndCompose) {
  // Splitting drops the leading mark and treats CRLF, LF and CR alike as breaks.
  EXPECT_EQ(SplitFileLines("\xEF\xBB\xBF" "a\r\nb\nc\r"), (std::vector<std::string>{"a", "b", "c"}));
  // A final break does not add an empty line, but an empty line before it is kept.
  EXPECT_EQ(SplitFileLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(SplitFileLines("").empty());
  // Composing adds the mark, encodes as UTF-8 and ends every line with CRLF, so an embedded CRLF
  // becomes two lines.
  EXPECT_EQ(ComposeFileLines({u"caf\u00e9", u"two\r\nparts"}), "\xEF\xBB\xBF" "caf\xC3\xA9\r\ntwo\r\nparts\r\n");
  // An empty list still gives the mark.
  EXPECT_EQ(ComposeFileLines({}), "\xEF\xBB\xBF");
}

TEST(FileLines, Utf8Recognition) {
  for (std::string_view good : {"", "plain", "caf\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}) {
    EXPECT_TRUE(IsUtf8(good)) << good;
  }
  // Latin-1 text, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF.
  for (std::string_view bad : {"caf\xE9", "\xE4\xB8", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_FALSE(IsUtf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace quorvex::testing
