// Values in keys that tests share with the system (version information, run
// keys, pending file operations): the value as it was when the owner was
// made, or its absence, is put back when the owner goes, however the test
// ends.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/registry_test_key.h"

namespace quorvex::test_support {

class SavedRegistryValue {
 public:
  SavedRegistryValue(HKEY root, std::wstring path, REGSAM view, std::wstring name);
  ~SavedRegistryValue();
  SavedRegistryValue(const SavedRegistryValue&) = delete;
  SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

  // The value as it was when saved; nothing when it was missing.
  const std::optional<RegistryValue>& Saved() const { return saved_; }

 private:
  HKEY root_;
  std::wstring path_;
  REGSAM view_;
  std::wstring name_;
  std::optional<RegistryValue> saved_;
};

// A value set for the life of the owner, or deleted (no value), and put
// back afterwards.
class RegistryValueOverride {
 public:
  RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name,
                        std::optional<RegistryValue> value);
  // A REG_SZ text.
  RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name, const std::wstring& text);

 private:
  SavedRegistryValue saved_;
};

}  // namespace quorvex::test_support
