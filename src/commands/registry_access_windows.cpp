#include "commands/registry_access_windows.h"

#include <windows.h>

#include "commands/connected_root_windows.h"
#include "commands/registry_permissions_windows.h"
#include "commands/registry_value_text.h"
#include "platform/registry_view.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");
static_assert(static_cast<DWORD>(RegistryValueType::String) == REG_SZ);
static_assert(static_cast<DWORD>(RegistryValueType::ExpandString) == REG_EXPAND_SZ);
static_assert(static_cast<DWORD>(RegistryValueType::Binary) == REG_BINARY);
static_assert(static_cast<DWORD>(RegistryValueType::Dword) == REG_DWORD);
static_assert(static_cast<DWORD>(RegistryValueType::MultiString) == REG_MULTI_SZ);
static_assert(static_cast<DWORD>(RegistryValueType::Qword) == REG_QWORD);

// Longest value name the registry allows (16,383 characters), and its zero.
constexpr DWORD kNameCapacity = 16384;
// A value that keeps growing between reads is given up after this many tries.
constexpr int kReadAttempts = 8;

// The flag of the selected view alone, for calls that take it separately.
REGSAM ViewFlag(const SelectRegistryView& view) { return view.Access(0) & (KEY_WOW64_32KEY | KEY_WOW64_64KEY); }

// Reads type and data of name in one query, so both belong to the same
// value even while another program changes it.
RegistryRead QueryValue(HKEY key, const Text& name) {
  RegistryRead read;
  read.status = RegistryReadStatus::NoValue;
  DWORD size = 0;
  DWORD type = 0;
  if (RegQueryValueExW(key, Wide(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return read;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    read.data.resize(size);
    const LSTATUS status = RegQueryValueExW(key, Wide(name), nullptr, &type, read.data.data(), &size);
    if (status == ERROR_SUCCESS) {
      read.data.resize(size);
      read.type = type;
      read.status = RegistryReadStatus::Read;
      return read;
    }
    if (status != ERROR_MORE_DATA) break;
  }
  read.data.clear();
  return read;
}

std::vector<Text> SubKeyNames(HKEY key) {
  std::vector<Text> names;
  std::wstring name(kNameCapacity, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = kNameCapacity;
    if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(FromWide(name.data(), length));
  }
  return names;
}

std::vector<Text> ValueNames(HKEY key) {
  std::vector<Text> names;
  std::wstring name(kNameCapacity, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = kNameCapacity;
    if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(FromWide(name.data(), length));
  }
  return names;
}

class WindowsRegistry final : public RegistryAccess {
 public:
  RegistryRead ReadValue(EngineState& engine, const RegistryKeyPath& path, TextView valueName) override {
    const SelectRegistryView view(engine.bitnessView);
    const ConnectedRoot root(path);
    if (!root.Connected()) return RegistryRead{RegistryReadStatus::NoComputer, 0, {}};
    const RegistryKey key = RegistryKey::Open(root.Get(), Wide(path.key), view.Access(KEY_READ));
    if (!key) return RegistryRead{RegistryReadStatus::NoKey, 0, {}};
    return QueryValue(key.Get(), Text(valueName));
  }

  std::optional<std::vector<Text>> ListNames(EngineState& engine, const RegistryKeyPath& path, bool subKeys) override {
    const SelectRegistryView view(engine.bitnessView);
    const ConnectedRoot root(path);
    if (!root.Connected()) return std::nullopt;
    const RegistryKey key = RegistryKey::Open(root.Get(), Wide(path.key), view.Access(KEY_READ));
    if (!key) return std::nullopt;
    return subKeys ? SubKeyNames(key.Get()) : ValueNames(key.Get());
  }

  // RegDeleteTreeW on the root and a path would work in the 64-bit view
  // only, so the key is opened in the selected view, emptied through that
  // handle, and then removed with the view flag.
  void DeleteKey(EngineState& engine, const RegistryKeyPath& path, bool overridePermissions) override {
    const SelectRegistryView view(engine.bitnessView);
    const ConnectedRoot root(path);
    if (!root.Connected()) return;
    if (overridePermissions) {
      // Taken over for good: the key is about to go.
      const KeyPermissionOverride taken(root.Get(), Wide(path.key), ViewFlag(view));
    }
    {
      const RegistryKey key = RegistryKey::Open(root.Get(), Wide(path.key), view.Access(KEY_READ | KEY_WRITE));
      if (!key) return;
      RegDeleteTreeW(key.Get(), nullptr);
    }
    RegDeleteKeyExW(root.Get(), Wide(path.key), ViewFlag(view), 0);
  }

  void DeleteValue(EngineState& engine, const RegistryKeyPath& path, TextView valueName,
                   bool overridePermissions) override {
    const SelectRegistryView view(engine.bitnessView);
    const ConnectedRoot root(path);
    if (!root.Connected()) return;
    std::optional<KeyPermissionOverride> taken;
    if (overridePermissions) taken.emplace(root.Get(), Wide(path.key), ViewFlag(view));
    {
      const RegistryKey key = RegistryKey::Open(root.Get(), Wide(path.key), view.Access(KEY_READ | KEY_WRITE));
      if (key) RegDeleteValueW(key.Get(), Wide(Text(valueName)));
    }
    if (taken) taken->Restore();
  }
};

}  // namespace

RegistryAccess& WindowsRegistryAccess() {
  static WindowsRegistry registry;
  return registry;
}

}  // namespace quorvex
