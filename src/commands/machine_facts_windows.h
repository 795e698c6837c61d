// The machine's facts as Windows reports them, for the system information
// commands: the real version (RtlGetVersion, which compatibility shims do
// not touch, unlike GetVersionExW), memory, screen, registry texts.
#pragma once

#include <windows.h>

#include <optional>

#include "commands/system_facts.h"
#include "platform/text.h"

namespace quorvex {

// The version information of the running system; the update-1 flag from
// "BuildLabEx" read through registryView.
OsFacts ReadOsFacts(REGSAM registryView);
MachineFacts ReadMachineFacts(REGSAM registryView);

// A REG_SZ or REG_EXPAND_SZ value (not expanded), or a REG_DWORD value as
// decimal text; nothing when the key or value is missing or of another type.
std::optional<Text> ReadRegistryText(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view);
std::optional<uint32_t> ReadRegistryNumber(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM view);

}  // namespace quorvex
