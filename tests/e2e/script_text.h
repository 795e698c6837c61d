// Writing values into an end-to-end script's source text: any text as one
// quoted parameter (commas, parentheses, quotes and blanks kept), and the
// comma texts some commands take as a single parameter.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/e2e/setup_fixture.h"

namespace quorvex::e2e {

// text as a quoted source value: "..." with every quote doubled.
inline std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

inline std::string Quoted(const std::wstring& text) { return Quoted(ToUtf8(text)); }

// The items as a comma text, each in double quotes (a quote inside doubled).
inline std::string CommaText(std::initializer_list<std::string_view> items) {
  std::string text;
  for (std::string_view item : items) {
    if (!text.empty()) text += ',';
    text += Quoted(item);
  }
  return text;
}

}  // namespace quorvex::e2e
