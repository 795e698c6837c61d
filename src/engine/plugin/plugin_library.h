// A loaded plug-in library and its entry.
#pragma once

#include <windows.h>

#include "platform/text.h"
#include "quorvex_plugin.h"

namespace quorvex {

// The entry a library offers: the wide one when it has it, else the ANSI one.
struct PluginEntry {
  QvxRunTimeExecuteW wide = nullptr;
  QvxRunTimeExecuteA ansi = nullptr;
  bool Found() const { return wide != nullptr || ansi != nullptr; }
};

// Owns one reference to a loaded library; frees it when destroyed unless
// told to keep it.
class PluginLibrary {
 public:
  PluginLibrary() = default;
  explicit PluginLibrary(HMODULE module) : module_(module) {}
  ~PluginLibrary();
  PluginLibrary(PluginLibrary&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
  PluginLibrary& operator=(PluginLibrary&& other) noexcept;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }
  PluginEntry FindEntry() const;
  // Leaves the library loaded until the process ends: a worker that was
  // given up may still be running its code.
  void KeepLoaded() { module_ = nullptr; }

 private:
  HMODULE module_ = nullptr;
};

// Whether path names a drive or network location in full ("C:\...", "\\...").
bool IsFullPath(TextView path);

// Loads the library at a full path, its own folder searched first for the
// libraries it needs. On failure the result is not loaded and error holds
// the reason.
PluginLibrary LoadPluginLibrary(TextView path, Text& error);

}  // namespace quorvex
