// The setup part of a tiny ODBC driver for the ODBC tests: the ODBC
// installer calls ConfigDSNW to add or remove a data source, and it writes
// or removes the data source through the installer's own calls.
#include <windows.h>
#include <odbcinst.h>

#include <string>

extern "C" __declspec(dllexport) BOOL WINAPI ConfigDSNW(HWND, WORD request, LPCWSTR driver, LPCWSTR attributes) {
  std::wstring name;
  for (const wchar_t* item = attributes; item != nullptr && *item != L'\0'; item += wcslen(item) + 1) {
    if (_wcsnicmp(item, L"DSN=", 4) == 0) name = item + 4;
  }
  if (name.empty()) return FALSE;
  // The installer names the scope through the configuration mode; one that
  // names both (Wine's installer leaves it so) means the user's.
  UWORD mode = ODBC_BOTH_DSN;
  if (SQLGetConfigMode(&mode) && mode == ODBC_BOTH_DSN) SQLSetConfigMode(ODBC_USER_DSN);
  switch (request) {
    case ODBC_ADD_DSN:
    case ODBC_CONFIG_DSN:
      if (!SQLWriteDSNToIniW(name.c_str(), driver)) return FALSE;
      for (const wchar_t* item = attributes; *item != L'\0'; item += wcslen(item) + 1) {
        const std::wstring pair = item;
        const size_t equals = pair.find(L'=');
        if (equals == std::wstring::npos || _wcsnicmp(item, L"DSN=", 4) == 0) continue;
        SQLWritePrivateProfileStringW(name.c_str(), pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str(),
                                      L"ODBC.INI");
      }
      return TRUE;
    case ODBC_REMOVE_DSN:
      return SQLRemoveDSNFromIniW(name.c_str());
    default:
      return FALSE;
  }
}
