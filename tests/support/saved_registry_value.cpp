/*
 * Saves a registry value, or the fact that it is missing, and puts that state back on destruction
 * through Put. Put writes the value with SetRegistryValue or deletes it when there was none.
 * RegistryValueOverride saves first, through its SavedRegistryValue member, and only then writes
 * its replacement, so the restored state is the one from before the override.
 */
#include "tests/support/saved_registry_value.h"

#include <utility>

#include "platform/registry_key.h"

namespace quorvex::test_support {
namespace {

// Writes the value, or deletes it for none.
void Put(HKEY root, const std::wstring& path, REGSAM view, const std::wstring& name,
         const std::optional<RegistryValue>& value) {
  if (value) {
    EXPECT_TRUE(SetRegistryValue(root, path, name, value->type, value->data, view));
    return;
  }
  // Deleting never creates the key; when the key is missing there is nothing to delete.
  const RegistryKey key = RegistryKey::Open(root, path.c_str(), KEY_SET_VALUE | view);
  if (key) RegDeleteValueW(key.Get(), name.c_str());
}

RegistryValue TextValue(const std::wstring& text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  // Includes the terminating zero, as SetRegistryString does.
  return RegistryValue{REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t))};
}

}  // namespace

// saved_ reads through root_, path_, view_ and name_, which are declared and therefore initialized
// before it.
SavedRegistryValue::SavedRegistryValue(HKEY root, std::wstring path, REGSAM view, std::wstring name)
    : root_(root), path_(std::move(path)), view_(view), name_(std::move(name)),
      saved_(ReadRegistryValue(root_, path_, name_, view_)) {}

SavedRegistryValue::~SavedRegistryValue() { Put(root_, path_, view_, name_, saved_); }

RegistryValueOverride::RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name,
                                             std::optional<RegistryValue> value)
    : saved_(root, path, view, name) {
  Put(root, path, view, name, value);
}

RegistryValueOverride::RegistryValueOverride(HKEY root, std::wstring path, REGSAM view, std::wstring name,
                                             const std::wstring& text)
    : RegistryValueOverride(root, std::move(path), view, std::move(name), TextValue(text)) {}

}  // namespace quorvex::test_support
