// Reads a binary form stream ("TPF0" followed by one object with its
// properties and children) straight into its object tree.
#pragma once

#include <cstddef>
#include <string_view>

#include "wizard/form_tree.h"

namespace quorvex {

// Objects, lists, collections and their items may nest this deep; a deeper
// stream is refused rather than read with an ever deeper stack.
inline constexpr int kMaxFormNesting = 64;
// Objects, properties, values, set elements and collection items in one
// stream. Each takes at least one byte of the stream but far more memory in
// the tree, so their number is bounded as well as the stream's size.
inline constexpr size_t kMaxFormElements = size_t{1} << 18;

// Throws FormByteFault (offset in the stream, and what was being read) when
// the stream is not a form stream: wrong signature, data that ends early,
// unknown value types, names that are not identifiers, nesting or element
// counts beyond the limits above. Bytes after the root object are ignored.
FormObject ReadFormStream(std::string_view stream);

}  // namespace quorvex
