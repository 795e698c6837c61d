/*
 * Checks how the end of an executable's image is found from its headers, and how the bytes after
 * that end are taken as appended data. ExecutableHeaders builds only the headers, with the
 * optional header size and section table chosen by each test. StubSize is expected to give the
 * furthest end of any section, or the end of the symbol and string tables, and no value for
 * damaged headers. AppendedData is expected to return whatever follows that size, or nothing when
 * the input is not an executable.
 */
#include "bootstrap/setup_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvex {
namespace {

// Writes value little-endian, lowest byte first, over width bytes at offset. For example, 0x80
// with width 4 gives 80 00 00 00.
void PutUnsigned(std::string& bytes, size_t offset, uint64_t value, size_t width) {
  // Writing past the end grows the string with zero bytes first, so a field can be placed anywhere
  // without padding by hand.
  if (bytes.size() < offset + width) bytes.resize(offset + width, '\0');
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The raw offset and raw size of one section-table entry; these are the only two fields StubSize
// is shown to read from an entry.
struct Section {
  uint32_t rawOffset;
  uint32_t rawSize;
};

// A minimal executable header: DOS stub, PE signature, file header, an
// optional header of the given size and the section table behind it.
std::string ExecutableHeaders(uint16_t optionalHeaderSize, const std::vector<Section>& sections) {
  std::string bytes = "MZ";
  const size_t pe = 0x80;
  PutUnsigned(bytes, 0x3C, pe, 4);
  // Zero-fills from the end of e_lfanew (0x40) up to the PE header at 0x80.
  bytes.resize(pe);
  bytes += std::string("PE\0\0", 4);
  // NumberOfSections, two bytes into the file header that follows the 4-byte signature.
  PutUnsigned(bytes, pe + 4 + 2, sections.size(), 2);
  // SizeOfOptionalHeader, at offset 16 of the file header; StubSize has to use it to find the
  // section table.
  PutUnsigned(bytes, pe + 4 + 16, optionalHeaderSize, 2);
  // Signature (4) plus file header (20) plus optional header. With 240 this gives 0x80 + 24 + 240
  // = 0x188.
  const size_t table = pe + 4 + 20 + optionalHeaderSize;
  bytes.resize(table, '\0');
  for (size_t i = 0; i < sections.size(); ++i) {
    // A decoy in the first bytes of each entry, where a misplaced table
    // would read its offsets from.
    PutUnsigned(bytes, table + i * 40, 0x7FFFFFFF, 8);
    // Each entry is 40 bytes: SizeOfRawData sits at offset 16 and PointerToRawData at 20.
    PutUnsigned(bytes, table + i * 40 + 16, sections[i].rawSize, 4);
    PutUnsigned(bytes, table + i * 40 + 20, sections[i].rawOffset, 4);
  }
  // The string holds only the headers. The sections themselves lie far beyond its end, and
  // StubSize still reports them.
  bytes.resize(table + sections.size() * 40 + 8, '\0');
  return bytes;
}

// Section ends are 0x1400, 0x3200 and 0x2C00, so the answer comes from the middle entry and not
// the last. It holds for both optional-header sizes tried.
TEST(SetupImage, StubSizeIsTheFurthestSectionEnd) {
  const std::vector<Section> sections = {{0x400, 0x1000}, {0x3000, 0x200}, {0x1400, 0x1800}};
  for (uint16_t optionalHeaderSize : {uint16_t(224), uint16_t(240)}) {
    const std::optional<uint64_t> size = StubSize(ExecutableHeaders(optionalHeaderSize, sections));
    ASSERT_TRUE(size.has_value()) << optionalHeaderSize;
    EXPECT_EQ(*size, 0x3200u) << optionalHeaderSize;
  }
  // With no sections and no symbol table the size is 0, not a missing value.
  EXPECT_EQ(StubSize(ExecutableHeaders(240, {})), 0u);
}

// A symbol table lying after the last section moves the image end past it: 0x300 + 2 × 18 + 10 =
// 0x32E.
TEST(SetupImage, SymbolAndStringTablesBelongToTheImage) {
  std::string image = ExecutableHeaders(240, {{0x200, 0x100}});
  // Fills the one section's raw data, so the file reaches the section end at 0x300.
  image.resize(0x300, 'i');
  // Two 18-byte symbols at 0x300, then a string table of 10 bytes whose
  // first four hold its own size.
  PutUnsigned(image, 0x80 + 4 + 8, 0x300, 4);
  // NumberOfSymbols, at offset 12; each symbol takes 18 bytes.
  PutUnsigned(image, 0x80 + 4 + 12, 2, 4);
  // The string-table length lies right after the symbols and counts its own four bytes.
  PutUnsigned(image, 0x300 + 36, 10, 4);
  image.resize(0x300 + 36 + 10, 's');
  const std::optional<uint64_t> size = StubSize(image);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, 0x300u + 36 + 10);
  EXPECT_EQ(AppendedData(image + "script"), "script");
  // A symbol table that points past the file is a damaged image.
  EXPECT_FALSE(StubSize(image.substr(0, 0x300 + 20)).has_value());
}

TEST(SetupImage, MalformedHeadersGiveNoStubSize) {
  // Each copy below breaks one thing in otherwise valid headers.
  const std::string good = ExecutableHeaders(240, {{0x400, 0x100}});
  std::string noMz = good;
  noMz[0] = 'X';
  std::string noPe = good;
  noPe[0x80] = 'X';
  std::string farPe = good;
  // e_lfanew points almost 4 GiB in, far beyond the file.
  PutUnsigned(farPe, 0x3C, 0xFFFFFFF0u, 4);
  std::string hugeTable = good;
  // 65535 section entries of 40 bytes each run far past the end of the file.
  PutUnsigned(hugeTable, 0x80 + 4 + 2, 0xFFFF, 2);
  // 0x90 keeps the PE signature but cuts the file header, which needs bytes up to 0x98; "MZ" alone
  // has no e_lfanew.
  for (const std::string& bad : {noMz, noPe, farPe, hugeTable, good.substr(0, 0x90), std::string("MZ")}) {
    EXPECT_FALSE(StubSize(bad).has_value());
  }
}

TEST(SetupImage, AppendedDataFollowsTheImage) {
  std::string image = ExecutableHeaders(224, {{0x200, 0x100}});
  image.resize(0x300, 'i');
  // An image that ends exactly at its computed size has nothing appended.
  EXPECT_TRUE(AppendedData(image).empty());
  const std::string script = "Set Variable\r\n$\r\n";
  EXPECT_EQ(AppendedData(image + script), script);
  // Without a stub size, the result is empty rather than the whole input.
  EXPECT_TRUE(AppendedData("not an executable").empty());
}

#ifdef _WIN32
TEST(SetupImage, OwnProgramFileCarriesNothingBehindItsImage) {
  wchar_t path[MAX_PATH];
  // A null module handle names the running test program; 0 means the call failed.
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  const std::optional<uint64_t> size = StubSize(bytes);
  ASSERT_TRUE(size.has_value());
  // The test binary's own file is expected to end exactly where its headers say its image ends.
  EXPECT_EQ(*size, bytes.size());
  EXPECT_EQ(AppendedData(bytes + "appended"), "appended");
}
#endif

}  // namespace
}  // namespace quorvex
