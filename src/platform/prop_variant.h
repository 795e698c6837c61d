// A PROPVARIANT that clears itself: what archive handlers fill through
// GetProperty and GetArchiveProperty, and what the engine reads item and
// format properties into.
#pragma once

#include <windows.h>

#include <propidl.h>

namespace quorvex {

class PropVariant {
 public:
  PropVariant() { PropVariantInit(&value_); }
  ~PropVariant() { PropVariantClear(&value_); }
  PropVariant(const PropVariant&) = delete;
  PropVariant& operator=(const PropVariant&) = delete;

  // For the out-parameter of a property call.
  PROPVARIANT* operator&() { return &value_; }
  const PROPVARIANT* operator->() const { return &value_; }
  const PROPVARIANT& operator*() const { return value_; }

 private:
  PROPVARIANT value_;
};

}  // namespace quorvex
