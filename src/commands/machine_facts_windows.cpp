#include "commands/machine_facts_windows.h"

#include <string>

#include "platform/module_handle.h"
#include "platform/registry_key.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);

constexpr const wchar_t* kCurrentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

std::optional<Text> ReadRegistryText(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view) {
  const RegistryKey key = RegistryKey::Open(root, path, KEY_QUERY_VALUE | view);
  if (!key) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type == REG_DWORD) {
    DWORD number = 0;
    size = sizeof(number);
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return IntToText(number);
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The stored data may or may not end with its terminator.
  return FromWide(buffer.c_str());
}

std::optional<uint32_t> ReadRegistryNumber(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view) {
  const RegistryKey key = RegistryKey::Open(root, path, KEY_QUERY_VALUE | view);
  if (!key) return std::nullopt;
  DWORD type = 0;
  DWORD number = 0;
  DWORD size = sizeof(number);
  if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return number;
}

OsFacts ReadOsFacts(REGSAM registryView) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  const ModuleHandle ntdll(L"ntdll.dll");
  const auto rtlGetVersion = ntdll.Entry<RtlGetVersionFunction>("RtlGetVersion");
  if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) {
    // Without the real version, the shimmed one is the best there is.
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return {};
#pragma GCC diagnostic pop
  }
  OsFacts os;
  os.ntFamily = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  os.major = info.dwMajorVersion;
  os.build = info.dwBuildNumber;
  os.minor = EffectiveMinorVersion(os.ntFamily, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
  os.servicePack = ServicePackNumber(FromWide(info.szCSDVersion));
  os.server = info.wProductType != VER_NT_WORKSTATION;
  const std::optional<Text> buildLab =
      ReadRegistryText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, L"BuildLabEx", registryView);
  os.update1 = buildLab.has_value() && Update1FromBuildLabEx(*buildLab);
  return os;
}

MachineFacts ReadMachineFacts(REGSAM registryView) {
  MachineFacts facts;
  facts.os = ReadOsFacts(registryView);
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof(memory);
  if (GlobalMemoryStatusEx(&memory)) facts.physicalMemoryBytes = memory.ullTotalPhys;
  facts.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  facts.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (HDC screen = GetDC(nullptr); screen != nullptr) {
    facts.bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
  }
  return facts;
}

}  // namespace quorvex
