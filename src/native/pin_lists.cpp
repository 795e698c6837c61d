/*
 * Clear empties every list but keeps pinningSupported, which describes the system.
 */
#include "native/pin_lists.h"

namespace quorvex {

void TPinLists::Clear() {
  const bool supported = pinningSupported;
  *this = TPinLists{};
  pinningSupported = supported;
}

TPinLists& PinLists() {
  static TPinLists lists;
  return lists;
}

}  // namespace quorvex
