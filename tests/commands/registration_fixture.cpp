// A library with its own registration entries for "Register Library": it
// records its registration in HKEY_CURRENT_USER\Software\QuorvexTest_Registration.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QuorvexTest_Registration", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return E_FAIL;
  }
  const wchar_t value[] = L"registered";
  RegSetValueExW(key, L"State", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value));
  RegCloseKey(key);
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuorvexTest_Registration") == ERROR_SUCCESS ? S_OK : E_FAIL;
}
