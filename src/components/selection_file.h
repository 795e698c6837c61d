// The component selection file: a selection kept between runs (the ".dat"
// file of the engine cache, and the files of "Save Feature Selections" and
// "Load Feature Selections"). UTF-8 text, one item per line, CR LF line
// ends, a byte-order mark in front:
//   1-6  the names, states, deleted names, hidden names, fixed names and the
//        sizes list entries, each list ended by a line "$";
//   7    four lines: TARGETDIR, ALLUSERS, STARTMENU and the short path of
//        the product's engine cache folder (empty when a script saved it);
//   8    name and value lines of each persisted variable;
//   9    "ZARP64WOW" and the bitness mode, "OVERRIDECACHE" and its value,
//        "NATIVE_ENGINE" and its value.
// This is only the format; component_selections.h loads and saves a model.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace quorvex {

inline constexpr TextView kSectionEnd = u"$";
inline constexpr TextView kBitnessEntry = u"ZARP64WOW";

struct SelectionFile {
  std::vector<Text> names, states, deleted, hidden, fixed, sizes;
  // Section 7 as far as the file holds it (at most four lines).
  std::vector<Text> folderLines;
  // Sections 8 and 9: the name and value pairs in file order.
  std::vector<std::pair<Text, Text>> pairs;

  bool operator==(const SelectionFile&) const = default;
};

// The file's bytes. A line break inside an item is written as "$NEWLINE$",
// so no item can split into two lines and shift the sections after it.
std::string ComposeSelectionFile(const SelectionFile& file);

struct SelectionFileParse {
  std::optional<SelectionFile> file;  // nothing when the bytes were refused
  std::string error;                  // why they were refused
};

// Reads a selection file. A leading byte-order mark is skipped; lines may end
// in CR LF, LF or CR. A file that ends early leaves the later lists empty
// and section 7 short, and a name at the very end without its value line is
// dropped. Bytes that are not UTF-8, or a file beyond any size a selection
// reaches, are refused as a whole.
SelectionFileParse ParseSelectionFile(std::string_view bytes);

struct SelectionFileUpdate {
  std::optional<std::string> bytes;  // nothing when the old file was refused
  std::string error;
};

// An existing file with its name and value pairs replaced by pairs: its
// lines up to the end of section 7 are kept as they are. A file that is not
// UTF-8 or ends before section 7 is complete is refused.
SelectionFileUpdate ReplaceSelectionPairs(std::string_view bytes, const std::vector<std::pair<Text, Text>>& pairs);

}  // namespace quorvex
