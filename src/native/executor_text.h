// The portable rules of the executors: reading a record's fields, the
// texts they show and log, the folders and keys a change would create, and
// the value arithmetic of "Write Registry", "Edit INI File" and
// "Set Environment". No system calls: the Windows executors pass in what
// they see on the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace quorvex {

// Field index of a record's block, "" when the block is shorter.
Text FieldAt(const std::vector<Text>& fields, size_t index);

// text with a backslash at its end (an empty text stays empty when
// keepEmpty, else becomes "\").
Text EndingWithBackslash(TextView text);
Text WithoutTrailingBackslash(TextView text);

// "Write Registry"'s progress and error text: root name, key, value name
// and data, each of the first three followed by a backslash unless it is
// empty or already ends with one.
Text RegistryStepText(TextView rootName, TextView key, TextView valueName, TextView data);

// The paths on the way from path upwards that do not exist yet, deepest
// first: listing stops at the first that exists, or at the top (a drive
// root, a share, or a registry root). Used for "Create Folder" (folders,
// separated by backslashes) and "Write Registry" (keys).
std::vector<Text> MissingFolders(TextView folder, const std::function<bool(const Text&)>& exists);
std::vector<Text> MissingKeys(TextView key, const std::function<bool(const Text&)>& exists);

// "BINARY" data: pairs of hexadecimal digits, one byte each; conversion
// stops at the first pair that is not hexadecimal, an odd last digit is
// ignored.
std::vector<uint8_t> HexPairsToBytes(TextView data);

// The items of a multi-string value (REG_MULTI_SZ bytes, UTF-16), without
// the empty items that end it.
std::vector<Text> MultiStringItems(const std::vector<uint8_t>& bytes);
// Items as REG_MULTI_SZ bytes, each ended by a zero, the list by another.
std::vector<uint8_t> MultiStringBytes(const std::vector<Text>& items);

// UTF-16 text as registry string bytes with its terminating zero, and back
// (a terminating zero, if any, dropped).
std::vector<uint8_t> StringValueBytes(TextView text);
Text StringOfValueBytes(const std::vector<uint8_t>& bytes);

// "Edit INI File" operation 4 and "Remove INI Entry": the list text with
// item taken out (the first of item + ", ", item + ",", ", " + item,
// "," + item, case-insensitively); "" when the trimmed text is the item
// alone (the key goes); nothing when item is not in the text.
std::optional<Text> RemoveListItem(TextView text, TextView item);

// "Set Environment": mode 0 puts value before the current text, mode 1
// after it, mode 2 replaces it; no separator is added.
Text CombinedEnvironmentText(TextView current, TextView value, int mode);
// "Delete Environment" without replace: the current text with the first
// occurrence of value removed; nothing when value does not occur (or
// either is empty).
std::optional<Text> EnvironmentWithout(TextView current, TextView value);

// "Copy/Move Local Files": whether a mask or new name holds a wildcard.
bool HasWildcard(TextView text);

}  // namespace quorvex
