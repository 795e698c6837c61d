// DisableFsRedirection: while it lives, file paths address the system
// folders of the bitness mode; when it ends, on every path, the previous
// state comes back (RestoreFsRedirection).
//
// The i686 build on 64-bit Windows turns WOW64 file-system redirection off
// in "x64" and "ia64" mode (Wow64DisableWow64FsRedirection, looked up at run
// time). On the script thread a scope that finds redirection already off
// leaves it to the scope that turned it off; worker threads always switch it
// for themselves and leave the engine's record alone.
//
// The x86_64 build sees the native folders already; in "Win32" mode Path()
// gives the 32-bit folder a 32-bit engine would reach (System32 becomes
// SysWOW64, except the folders Windows never redirects). Commands pass every
// path they open through Path(), so they read the same in both builds.
#pragma once

#include "platform/bitness_view.h"
#include "platform/text.h"

namespace quorvex {

class DisableFsRedirection {
 public:
  DisableFsRedirection(BitnessView& view, bool onWorkerThread);
  ~DisableFsRedirection();
  DisableFsRedirection(const DisableFsRedirection&) = delete;
  DisableFsRedirection& operator=(const DisableFsRedirection&) = delete;

  // The path to open for path in the view in force.
  Text Path(TextView path) const;
  // Whether this scope turned WOW64 redirection off (i686 build only).
  bool TurnedOff() const { return turnedOff_; }

 private:
  BitnessView& view_;
  bool onWorkerThread_;
  bool thirtyTwoBitFolders_;
  bool turnedOff_ = false;
  void* savedState_ = nullptr;
};

// The mapping Path() applies, given the machine's folders: a path below
// systemFolder goes below wow64Folder when thirtyTwoBitFolders (except the
// folders exempt from redirection), and a path below the "Sysnative" alias
// goes below systemFolder. Folders are given without a trailing backslash.
Text RedirectedPath(TextView path, TextView systemFolder, TextView wow64Folder, TextView sysnativeFolder,
                    bool thirtyTwoBitFolders);

}  // namespace quorvex
