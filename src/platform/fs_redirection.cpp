/*
 * Maps file paths between the 32-bit and 64-bit system folders. In the 32-bit build a
 * DisableFsRedirection scope turns WOW64 redirection off through kernel32 entries looked up at run
 * time, and turns it back on when it ends. Only the script thread records that state in the shared
 * BitnessView. The 64-bit build switches nothing; its Path() rewrites paths with RedirectedPath,
 * using the folders Windows reports at each call.
 */
#include "platform/fs_redirection.h"

#include <windows.h>

#include "platform/wow64.h"

namespace quorvex {
namespace {

constexpr bool kNative64BitProcess = sizeof(void*) == 8;

// Folders below System32 that Windows leaves in place for 32-bit programs.
constexpr TextView kExemptFolders[] = {u"catroot", u"catroot2", u"driverstore", u"drivers\\etc", u"logfiles",
                                       u"spool"};

using DisableFunction = BOOL(WINAPI*)(PVOID*);
using RevertFunction = BOOL(WINAPI*)(PVOID);

// Null when kernel32 or the entry is missing, so older Windows simply leaves redirection as it is.
template <typename Function>
Function Kernel32Function(const char* name) {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(kernel32, name)));
}

// The rest of path after folder and its backslash; false when path is not
// folder or below it.
bool Below(TextView path, TextView folder, TextView& rest) {
  // Example: path C:\Windows\System32\drivers\etc\hosts below C:\Windows\System32 gives rest
  // drivers\etc\hosts. C:\Windows\System32x fails the backslash check. An empty folder matches
  // nothing.
  if (folder.empty() || !StartsWithIgnoreCase(path, folder)) return false;
  if (path.size() == folder.size()) {
    rest = TextView();
    return true;
  }
  if (path[folder.size()] != u'\\') return false;
  rest = path.substr(folder.size() + 1);
  return true;
}

bool IsExempt(TextView rest) {
  for (TextView exempt : kExemptFolders) {
    // A whole leading component must match: spool\x is exempt, spooler is not.
    if (StartsWithIgnoreCase(rest, exempt) && (rest.size() == exempt.size() || rest[exempt.size()] == u'\\')) {
      return true;
    }
  }
  return false;
}

Text Joined(TextView folder, TextView rest, bool hadRest) {
  Text result(folder);
  if (hadRest) result.append(u"\\").append(rest);
  return result;
}

using FolderFunction = UINT(WINAPI*)(LPWSTR, UINT);

Text SystemFolder(FolderFunction function) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT length = function(buffer, MAX_PATH + 1);
  // Zero means failure, and a result above MAX_PATH is the size a longer buffer would need. Both
  // give empty text, which then matches no path.
  if (length == 0 || length > MAX_PATH) return Text();
  return Text(reinterpret_cast<const char16_t*>(buffer), length);
}

}  // namespace

Text RedirectedPath(TextView path, TextView systemFolder, TextView wow64Folder, TextView sysnativeFolder,
                    bool thirtyTwoBitFolders) {
  TextView rest;
  // Sysnative is tried first and in every mode, so C:\Windows\Sysnative\cmd.exe becomes
  // C:\Windows\System32\cmd.exe.
  if (Below(path, sysnativeFolder, rest)) return Joined(systemFolder, rest, path.size() > sysnativeFolder.size());
  if (thirtyTwoBitFolders && !wow64Folder.empty() && Below(path, systemFolder, rest) && !IsExempt(rest)) {
    return Joined(wow64Folder, rest, path.size() > systemFolder.size());
  }
  return Text(path);
}

DisableFsRedirection::DisableFsRedirection(BitnessView& view, bool onWorkerThread)
    : view_(view), onWorkerThread_(onWorkerThread), thirtyTwoBitFolders_(Uses32BitViews(view.mode)) {
  if constexpr (kNative64BitProcess) return;
  if (!RunningUnderWow64() || view.mode == BitnessMode::Win32) return;
  // A script-thread scope that finds redirection already off leaves it to the scope that turned it
  // off; turnedOff_ stays false, so its destructor reverts nothing.
  if (!onWorkerThread_ && view_.fsRedirectionOff) return;
  const auto disable = Kernel32Function<DisableFunction>("Wow64DisableWow64FsRedirection");
  if (disable == nullptr || !disable(&savedState_)) return;
  turnedOff_ = true;
  if (!onWorkerThread_) view_.fsRedirectionOff = true;
}

DisableFsRedirection::~DisableFsRedirection() {
  if (!turnedOff_) return;
  const auto revert = Kernel32Function<RevertFunction>("Wow64RevertWow64FsRedirection");
  // The record is cleared only when reverting succeeds, and never from a worker thread.
  if (revert != nullptr && revert(savedState_) && !onWorkerThread_) view_.fsRedirectionOff = false;
}

Text DisableFsRedirection::Path(TextView path) const {
  if constexpr (!kNative64BitProcess) {
    return Text(path);  // WOW64 itself redirects what this scope has not turned off
  } else {
    const Text windows = SystemFolder(GetWindowsDirectoryW);
    const Text sysnative = windows.empty() ? Text() : windows + u"\\Sysnative";
    const Text wow64 = thirtyTwoBitFolders_ ? SystemFolder(GetSystemWow64DirectoryW) : Text();
    return RedirectedPath(path, SystemFolder(GetSystemDirectoryW), wow64, sysnative, thirtyTwoBitFolders_);
  }
}

}  // namespace quorvex
