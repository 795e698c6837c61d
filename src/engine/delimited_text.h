// Delimited text: the form in which commands hand a list of paths to the
// script ("Find All Files", "List 7Zip Archive"). Items are joined by "|";
// an item holding a space, a control character, a double quote or "|" is
// enclosed in double quotes with each inner quote doubled. An empty list is
// an empty text.
#pragma once

#include <vector>

#include "platform/text.h"

namespace quorvex {

Text JoinDelimitedText(const std::vector<Text>& items);

}  // namespace quorvex
