/*
 * Runs the "System Restore" command through SRSetRestorePointA and SRRemoveRestorePoint, which are
 * looked up in srclient.dll at run time. Parameter 1 chooses the branch. Beginning stores a status
 * text or the new point's sequence number in the output named by parameter 3. Ending takes the
 * sequence number from parameter 6, ends that nested change and, when parameter 7 is set, removes
 * the point. When either entry is missing, beginning stores "UNINSTALLED" and ending does nothing.
 */
#include "commands/system_restore_command.h"

#include <windows.h>
#include <srrestoreptapi.h>

#include <string>

#include "commands/command_conventions.h"
#include "commands/restore_point_rules.h"
#include "platform/module_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

using SetRestorePointFunction = BOOL(WINAPI*)(PRESTOREPOINTINFOA, PSTATEMGRSTATUS);
using RemoveRestorePointFunction = DWORD(WINAPI*)(DWORD);

// Converts through UTF-16 to the ANSI code page in two calls. The first call has no buffer and
// returns the byte count; the second fills a string of exactly that size, so the result has no
// terminator of its own. An empty text or a failed count gives "".
std::string AnsiText(TextView text) {
  const std::wstring wide = WideCopy(text);
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

void RunSystemRestore(CommandContext& context) {
  const bool begin = FlagParameter(context, 1);
  const ModuleHandle service(L"srclient.dll");
  const auto setRestorePoint = service.Entry<SetRestorePointFunction>("SRSetRestorePointA");
  const auto removeRestorePoint = service.Entry<RemoveRestorePointFunction>("SRRemoveRestorePoint");
  // Both entries are required, because the end branch may call either of them. A module that has
  // only one of them counts as unavailable.
  const bool available = setRestorePoint != nullptr && removeRestorePoint != nullptr;

  if (begin) {
    const Text output = context.Parameter(3);
    DeclareOutput(output);
    RESTOREPOINTINFOA point{};
    point.dwEventType = BEGIN_NESTED_SYSTEM_CHANGE;
    // A missing or unrecognised type number falls back to APPLICATION_INSTALL.
    point.dwRestorePtType = RestorePointType(NumberParameter(context, 5)).value_or(APPLICATION_INSTALL);
    // Cut between characters so that it fits its field with its terminator.
    const std::string description = AnsiText(CutToEncodedCapacity(
        LocalizedParameter(context, 4), kRestorePointDescriptionBytes, [](TextView part) { return AnsiText(part).size(); }));
    // The copy adds one byte for the terminator that c_str provides.
    memcpy(point.szDescription, description.c_str(), description.size() + 1);
    Text result = u"UNINSTALLED";
    if (available) {
      STATEMGRSTATUS status{};
      const BOOL begun = setRestorePoint(&point, &status);
      // On success the service's status is the code. On failure its status is still preferred, and
      // the thread's last error is used only when that status is 0.
      const uint32_t code = begun ? status.nStatus : (status.nStatus != 0 ? status.nStatus : GetLastError());
      result = RestorePointStatusText(code);
      // When RestorePointStatusText has no text for the code, the new point's sequence number
      // becomes the result.
      if (result.empty()) result = IntToText(status.llSequenceNumber);
    }
    StoreDeclaredOutput(output, result, OriginOf(context));
    return;
  }

  int64_t sequence = 0;
  // With no service, or a parameter 6 that is not a 64-bit integer, the command ends without
  // tracing anything.
  if (!available || !ParseInt64(ExpandedParameter(context, 6), sequence)) return;
  RESTOREPOINTINFOA point{};
  point.dwEventType = END_NESTED_SYSTEM_CHANGE;
  point.dwRestorePtType = APPLICATION_INSTALL;
  point.llSequenceNumber = sequence;
  STATEMGRSTATUS status{};
  // A failure to end the point is only traced. Removal is still attempted when parameter 7 asks
  // for it.
  if (!setRestorePoint(&point, &status)) {
    context.Trace(u"the restore point " + IntToText(sequence) + u" could not be ended (status " +
                  IntToText(status.nStatus) + u")");
  }
  if (FlagParameter(context, 7)) {
    // The sequence number is narrowed to the DWORD that the removal call takes.
    if (const DWORD removed = removeRestorePoint(static_cast<DWORD>(sequence)); removed != ERROR_SUCCESS) {
      context.Trace(u"the restore point " + IntToText(sequence) + u" could not be removed (error " +
                    IntToText(removed) + u")");
    }
  }
}

}  // namespace quorvex
