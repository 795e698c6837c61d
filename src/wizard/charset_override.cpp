/*
 * Looks a charset name up in a fixed table of Windows GDI charset constants, ignoring case.
 */
#include "wizard/charset_override.h"

#include <utility>

namespace quorvex {

std::optional<int> CharsetNumber(TextView name) {
  static constexpr std::pair<TextView, int> kCharsets[] = {
      {u"ANSI_CHARSET", 0},          {u"DEFAULT_CHARSET", 1},     {u"SYMBOL_CHARSET", 2},
      {u"MAC_CHARSET", 77},          {u"SHIFTJIS_CHARSET", 128},  {u"HANGEUL_CHARSET", 129},
      {u"JOHAB_CHARSET", 130},       {u"GB2312_CHARSET", 134},    {u"CHINESEBIG5_CHARSET", 136},
      {u"GREEK_CHARSET", 161},       {u"TURKISH_CHARSET", 162},   {u"VIETNAMESE_CHARSET", 163},
      {u"HEBREW_CHARSET", 177},      {u"ARABIC_CHARSET", 178},    {u"BALTIC_CHARSET", 186},
      {u"RUSSIAN_CHARSET", 204},     {u"THAI_CHARSET", 222},      {u"EASTEUROPE_CHARSET", 238},
      {u"OEM_CHARSET", 255},
  };
  // A linear scan; an empty or unlisted name matches no entry and gives nullopt, meaning no
  // override.
  for (const auto& [charsetName, number] : kCharsets) {
    if (EqualsIgnoreCase(name, charsetName)) return number;
  }
  return std::nullopt;
}

}  // namespace quorvex
