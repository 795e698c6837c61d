// Comma text: the exchange format for variable lists handed to plug-ins and
// the installer, for action-record parameter blocks and for native logs.
// Items are joined by ","; an item holding a character at or below the space,
// a "," or a double quote is quoted with inner quotes doubled; a list of one
// empty item is written as "". Parsing also ends an unquoted item at a space
// or control character.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

Text EncodeCommaText(const std::vector<Text>& items);
std::vector<Text> DecodeCommaText(TextView text);

}  // namespace quorvex
