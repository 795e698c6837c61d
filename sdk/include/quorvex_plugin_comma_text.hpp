// Comma text for C++ plug-ins: reading the variables the engine passes and
// writing the answer. Header only, C++17. Works on wide (wchar_t) and ANSI
// (char) texts alike.
//
// Items are joined by ","; an item holding a character at or below the space,
// a "," or a double quote is written between double quotes, inner quotes
// doubled; a list of one empty item is written as "". When reading, an
// unquoted space or control character also ends an item.
#ifndef QUORVEX_PLUGIN_COMMA_TEXT_HPP
#define QUORVEX_PLUGIN_COMMA_TEXT_HPP

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvex_plugin {

namespace detail {

template <typename Char>
bool IsBlank(Char unit) {
  // Bytes of an ANSI code page above 0x7F are characters, not blanks.
  using Unsigned = std::make_unsigned_t<Char>;
  return static_cast<Unsigned>(unit) <= static_cast<Unsigned>(' ');
}

template <typename Char>
void SkipBlanks(std::basic_string_view<Char> text, size_t& position) {
  while (position < text.size() && IsBlank(text[position])) ++position;
}

}  // namespace detail

template <typename Char>
std::vector<std::basic_string<Char>> DecodeCommaText(std::basic_string_view<Char> text) {
  constexpr Char kQuote = static_cast<Char>('"');
  constexpr Char kComma = static_cast<Char>(',');
  std::vector<std::basic_string<Char>> items;
  size_t position = 0;
  detail::SkipBlanks(text, position);
  while (position < text.size()) {
    std::basic_string<Char> item;
    if (text[position] == kQuote) {
      ++position;
      while (position < text.size()) {
        const Char unit = text[position++];
        if (unit != kQuote) {
          item.push_back(unit);
        } else if (position < text.size() && text[position] == kQuote) {
          item.push_back(kQuote);
          ++position;
        } else {
          break;
        }
      }
    } else {
      const size_t start = position;
      while (position < text.size() && !detail::IsBlank(text[position]) && text[position] != kComma) ++position;
      item.assign(text.substr(start, position - start));
    }
    items.push_back(std::move(item));
    detail::SkipBlanks(text, position);
    if (position < text.size() && text[position] == kComma) {
      if (position + 1 == text.size()) items.emplace_back();  // a trailing comma ends with an empty item
      ++position;
      detail::SkipBlanks(text, position);
    }
  }
  return items;
}

template <typename Char>
std::basic_string<Char> EncodeCommaText(const std::vector<std::basic_string<Char>>& items) {
  constexpr Char kQuote = static_cast<Char>('"');
  constexpr Char kComma = static_cast<Char>(',');
  if (items.size() == 1 && items[0].empty()) return std::basic_string<Char>(2, kQuote);
  std::basic_string<Char> result;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) result.push_back(kComma);
    const std::basic_string<Char>& item = items[i];
    bool quoted = false;
    for (Char unit : item) quoted = quoted || detail::IsBlank(unit) || unit == kQuote || unit == kComma;
    if (!quoted) {
      result += item;
      continue;
    }
    result.push_back(kQuote);
    for (Char unit : item) {
      if (unit == kQuote) result.push_back(kQuote);
      result.push_back(unit);
    }
    result.push_back(kQuote);
  }
  return result;
}

// The value of the variable name in a decoded name, value ... list; names
// compare without regard to ASCII letter case, as the engine's do. Empty
// when the variable is not there.
template <typename Char>
std::basic_string<Char> FindVariable(const std::vector<std::basic_string<Char>>& pairs,
                                     std::basic_string_view<Char> name) {
  auto lower = [](Char unit) {
    return (unit >= static_cast<Char>('A') && unit <= static_cast<Char>('Z')) ? static_cast<Char>(unit + ('a' - 'A'))
                                                                              : unit;
  };
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const std::basic_string<Char>& candidate = pairs[i];
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; same && k < name.size(); ++k) same = lower(candidate[k]) == lower(name[k]);
    if (same) return pairs[i + 1];
  }
  return {};
}

}  // namespace quorvex_plugin

#endif  // QUORVEX_PLUGIN_COMMA_TEXT_HPP
