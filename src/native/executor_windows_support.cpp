/*
 * Wraps the Win32 calls the Windows executors share. Error codes become message text for the retry
 * loop, engine variables are read as flags, and file attributes answer existence questions.
 * Registry values are read, written and deleted through RegistryKey in the view a record's bitness
 * mode selects. KeyOverrideScope ties the pieces together: when built it consults
 * OverridingPermissions and KeyExists, and when destroyed it gives the key's security back, so a
 * registry change made inside the scope runs with the override in place.
 */
#include "native/executor_windows_support.h"

#include "engine/variables.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"

namespace quorvex {

Text SystemErrorText(uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text text;
  if (length > 0 && buffer != nullptr) text = FromWide(buffer, length);
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the buffer, so it is freed with
  // LocalFree whether or not any text was taken from it.
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  // Trailing CR, LF and spaces are stripped first, so a code with no system text, or with text
  // made only of those, becomes "Error " followed by the code.
  if (text.empty()) text = u"Error " + IntToText(code);
  return text;
}

StepOutcome RunSystemStep(ExecutorHost& host, const SystemStep& step) {
  // Gives RunStep SystemErrorText, so a failed attempt is reported with the system's message for
  // its code.
  return RunStep(host, step, SystemErrorText);
}

REGSAM RegistryViewFlag(BitnessMode mode) {
  return mode == BitnessMode::Win32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

bool SettingIsTrue(TextView name) { return EqualsIgnoreCase(GetVariable(name), u"TRUE"); }

bool OverridingPermissions() { return SettingIsTrue(u"NATIVE_OVERRIDE_PERMISSIONS"); }

// INVALID_FILE_ATTRIBUTES covers both a missing path and one whose attributes cannot be read, so
// these three checks answer false in either case.
bool PathExists(const Text& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

bool FolderExists(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingFile(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool KeyExists(HKEY root, const Text& key, REGSAM view) {
  LONG error = ERROR_SUCCESS;
  const RegistryKey opened = RegistryKey::Open(root, Wide(key), KEY_QUERY_VALUE | view, &error);
  // A key the user may not read exists all the same.
  return opened || error == ERROR_ACCESS_DENIED;
}

std::optional<StoredValue> ReadStoredValue(HKEY root, const Text& key, const Text& valueName, REGSAM view) {
  const RegistryKey opened = RegistryKey::Open(root, Wide(key), KEY_QUERY_VALUE | view);
  if (!opened) return std::nullopt;
  StoredValue value;
  DWORD size = 0;
  // Two-pass query. The first call passes no buffer and only learns the type and size. The buffer
  // is then sized and the call repeated. ERROR_MORE_DATA, for a value that grew between calls,
  // loops again with the new size. A zero size on that path still allocates one byte, so the next
  // pass supplies a buffer.
  for (;;) {
    LONG result = RegQueryValueExW(opened.Get(), Wide(valueName), nullptr, &value.type,
                                   value.data.empty() ? nullptr : value.data.data(), &size);
    // Success counts only once bytes were read into a buffer, or when the value has none. For a
    // 12-byte value, the first pass gives size 12 with empty data, the buffer is resized to 12,
    // and the second pass fills it and returns.
    if (result == ERROR_SUCCESS && (!value.data.empty() || size == 0)) {
      // Trims the buffer to the byte count the last call reported.
      value.data.resize(size);
      return value;
    }
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return std::nullopt;
    value.data.resize(size == 0 ? 1 : size);
  }
}

LONG WriteStoredValue(HKEY root, const Text& key, const Text& valueName, const StoredValue& value, REGSAM view) {
  LONG error = ERROR_SUCCESS;
  const RegistryKey opened = RegistryKey::Create(root, Wide(key), KEY_SET_VALUE | KEY_QUERY_VALUE | view, &error);
  // Create opens the key or makes it, and any failure code it gives is returned unchanged.
  if (!opened) return error;
  return RegSetValueExW(opened.Get(), Wide(valueName), 0, value.type, value.data.data(),
                        static_cast<DWORD>(value.data.size()));
}

LONG DeleteStoredValue(HKEY root, const Text& key, const Text& valueName, REGSAM view) {
  LONG error = ERROR_SUCCESS;
  const RegistryKey opened = RegistryKey::Open(root, Wide(key), KEY_SET_VALUE | KEY_QUERY_VALUE | view, &error);
  // A missing key means the value is already gone, so ERROR_FILE_NOT_FOUND counts as success here
  // and again for the value below.
  if (!opened) return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
  const LONG result = RegDeleteValueW(opened.Get(), Wide(valueName));
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

bool KeyIsEmpty(HKEY root, const Text& key, REGSAM view) {
  const RegistryKey opened = RegistryKey::Open(root, Wide(key), KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | view);
  // A key that cannot be opened or queried reports false, so a key that could not be inspected is
  // never treated as empty.
  if (!opened) return false;
  DWORD subKeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return subKeys == 0 && values == 0;
}

KeyOverrideScope::KeyOverrideScope(HKEY root, const Text& key, REGSAM view) {
  // The override is taken only when the setting asks for it and the key exists, whether readable
  // or not. It is built in place from the root, the key as wide text and the view.
  if (OverridingPermissions() && KeyExists(root, key, view)) override_.emplace(root, Wide(key), view);
}

KeyOverrideScope::~KeyOverrideScope() {
  // Restore runs only if the constructor took the override, and it runs on any exit from the
  // scope, including unwinding by an exception.
  if (override_) override_->Restore();
}

}  // namespace quorvex
