#include "commands/registry_value_text.h"

#include "commands/command_conventions.h"

namespace quorvex {
namespace {

// Registry strings are UTF-16 code units, little-endian. An odd trailing byte
// belongs to no code unit and is dropped.
Text CodeUnits(const std::vector<uint8_t>& data) {
  Text units;
  units.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  return units;
}

// A string value ends at its first terminating zero; data written without a
// terminator counts to its end.
Text StringText(const std::vector<uint8_t>& data) {
  Text units = CodeUnits(data);
  const size_t end = units.find(u'\0');
  if (end != Text::npos) units.resize(end);
  return units;
}

// A string list is a run of zero-terminated strings closed by an empty one;
// a missing final terminator still ends the last string.
Text StringListText(const std::vector<uint8_t>& data) {
  const Text units = CodeUnits(data);
  std::vector<Text> strings;
  size_t start = 0;
  while (start < units.size()) {
    size_t end = units.find(u'\0', start);
    if (end == Text::npos) end = units.size();
    if (end == start) break;
    strings.emplace_back(units.substr(start, end - start));
    start = end + 1;
  }
  return JoinLines(strings);
}

Text HexText(const std::vector<uint8_t>& data) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text hex;
  hex.reserve(data.size() * 2);
  for (uint8_t byte : data) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

Text DwordText(const std::vector<uint8_t>& data) {
  const uint32_t bits = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  return IntToText(static_cast<int32_t>(bits));
}

}  // namespace

Text RegistryValueText(uint32_t type, const std::vector<uint8_t>& data) {
  if (!RegistryValueReadable(type, data)) return Text(kUnknownTypeMarker);
  switch (static_cast<RegistryValueType>(type)) {
    case RegistryValueType::String:
    case RegistryValueType::ExpandString:
      return StringText(data);
    case RegistryValueType::Dword:
      return DwordText(data);
    case RegistryValueType::Binary:
      return HexText(data);
    case RegistryValueType::MultiString:
      return StringListText(data);
    default:
      return Text(kUnknownTypeMarker);
  }
}

bool RegistryValueReadable(uint32_t type, const std::vector<uint8_t>& data) {
  switch (static_cast<RegistryValueType>(type)) {
    case RegistryValueType::String:
    case RegistryValueType::ExpandString:
    case RegistryValueType::Binary:
    case RegistryValueType::MultiString:
      return true;
    case RegistryValueType::Dword:
      return data.size() == 4;
    default:
      return false;
  }
}

}  // namespace quorvex
