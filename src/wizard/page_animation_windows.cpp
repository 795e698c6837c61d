/*
 * Plays a page's animation control. On the first showing, the clip is opened from the first source
 * set, in a fixed priority: file, shell clip, named resource, then numbered resource of the
 * running module. The result is kept in clipOpened, so later showings only restart playback. A
 * clip that fails to open is logged once and all its sources are cleared, so later calls return at
 * the hasClip test.
 */
#include "wizard/page_animation_windows.h"

#include <commctrl.h>

#include <utility>

#include "engine/execution_log.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The shell's own clips, by the names a design gives them.
int CommonClipId(TextView name) {
  // Names are matched ignoring case. An unknown or empty name yields 0, which OpenClip treats as
  // no shell clip.
  static constexpr std::pair<TextView, int> kClips[] = {
      {u"aviFindFolder", 150},  {u"aviFindFile", 151},     {u"aviFindComputer", 152}, {u"aviCopyFiles", 160},
      {u"aviCopyFile", 161},    {u"aviRecycleFile", 162},  {u"aviEmptyRecycle", 163}, {u"aviDeleteFile", 164},
  };
  for (const auto& [clipName, id] : kClips) {
    if (EqualsIgnoreCase(clipName, name)) return id;
  }
  return 0;
}

bool OpenClip(const PageControl& c) {
  const HWND window = c.window;
  if (!c.clipFile.empty()) {
    return SendMessageW(window, ACM_OPENW, 0, reinterpret_cast<LPARAM>(Wide(c.clipFile))) != 0;
  }
  if (const int id = CommonClipId(c.clipCommon)) {
    // The shell's module stays loaded for the process once its clips are used.
    static const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, 0);
    return shell != nullptr && SendMessageW(window, ACM_OPENW, reinterpret_cast<WPARAM>(shell), reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(id))) != 0;
  }
  // A resource name or id refers to the running executable, since GetModuleHandleW(nullptr)
  // returns that module.
  const HMODULE engine = GetModuleHandleW(nullptr);
  if (!c.clipResourceName.empty()) {
    return SendMessageW(window, ACM_OPENW, reinterpret_cast<WPARAM>(engine), reinterpret_cast<LPARAM>(Wide(c.clipResourceName))) != 0;
  }
  if (c.clipResourceId > 0) {
    return SendMessageW(window, ACM_OPENW, reinterpret_cast<WPARAM>(engine), reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(c.clipResourceId))) != 0;
  }
  return false;
}

}  // namespace

void PlayAnimation(PageControl& c) {
  const bool hasClip = !c.clipFile.empty() || !c.clipCommon.empty() || !c.clipResourceName.empty() || c.clipResourceId > 0;
  if (!hasClip) return;
  if (!c.clipOpened) {
    c.clipOpened = OpenClip(c);
    if (!c.clipOpened) {
      const Text clip = !c.clipFile.empty() ? c.clipFile : !c.clipCommon.empty() ? c.clipCommon
                        : !c.clipResourceName.empty() ? c.clipResourceName : IntToText(c.clipResourceId);
      ExecutionLog().WriteLogLine(u"The animation " + c.name + u" cannot open its clip " + clip + u" (error " +
                                  IntToText(GetLastError()) + u"); it stays empty");
      // Not tried again at the next showing: the clip will not appear meanwhile.
      c.clipFile.clear();
      c.clipCommon.clear();
      c.clipResourceName.clear();
      c.clipResourceId = 0;
      return;
    }
  }
  // A count of zero or less becomes -1, which ACM_PLAY takes as endless repetition. The frame
  // range 0 to 0xFFFF plays from the first frame to the last.
  const WPARAM repetitions = c.clipRepetitions > 0 ? static_cast<WPARAM>(c.clipRepetitions) : static_cast<WPARAM>(-1);
  SendMessageW(c.window, ACM_PLAY, repetitions, MAKELPARAM(0, 0xFFFF));
}

}  // namespace quorvex
