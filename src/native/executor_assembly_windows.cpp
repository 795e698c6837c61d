/*
 * Carries out the "Install Assembly" line and its undo. Field 0 names a payload group, field 1 a
 * target folder, and field 2 whether the files go into the .NET global assembly cache. Without the
 * cache, each file goes through CommonCopy. With it, each file is installed through the Fusion
 * cache interface under an install reference keyed on PRODUCTCODE, and a RemoveAssembly undo
 * element is logged; UndoRemoveAssembly later uninstalls it with the same kind of reference. Both
 * cache operations run through RunSystemStep, whose outcome decides whether the line goes on and
 * what is logged.
 */
#include "native/executor_assembly_windows.h"

#include <fusion.h>
#include <mscoree.h>

#include "engine/value_helpers.h"
#include "engine/variables.h"
#include "native/executor_text.h"
#include "native/executor_windows_support.h"
#include "native/file_copy_windows.h"
#include "native/payload_files.h"
#include "native/undo_steps_windows.h"
#include "platform/assembly_cache_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The install reference scheme of an opaque string: the product code.
constexpr GUID kOpaqueStringReference = {0x2ec93463, 0xb0c3, 0x45e1, {0x83, 0x64, 0x32, 0x7e, 0x96, 0xae, 0xa8, 0x56}};

// szIdentifier points into productCode's buffer, so the string must outlive the reference; both
// callers keep it for the whole line or undo.
FUSION_INSTALL_REFERENCE ProductReference(const std::wstring& productCode) {
  FUSION_INSTALL_REFERENCE reference{};
  reference.cbSize = sizeof(reference);
  reference.guidScheme = kOpaqueStringReference;
  reference.szIdentifier = productCode.c_str();
  return reference;
}

}  // namespace

bool ExecuteInstallAssembly(ExecutorHost& host, const std::vector<Text>& fields) {
  host.SetByteProgress(true);
  const Text targetFolder = FieldAt(fields, 1);
  const bool intoCache = IsTrue(FieldAt(fields, 2));
  const PayloadFileTable& table =
      host.Engine().services.Require<PayloadFileTable>(u"payload file table for \"Install Assembly\"");
  const Text sourceFolder = WithTrailingBackslash(host.SourceFolder());
  // UndoRemoveAssembly reads PRODUCTCODE again, so install and removal use the same reference only
  // while that variable is unchanged.
  const std::wstring productCode = WideCopy(GetVariable(u"PRODUCTCODE"));

  for (const PayloadFile& file : PayloadGroup(table.Entries(), FieldAt(fields, 0))) {
    const Text fileName = PayloadFileName(file.relativePath);
    const Text source = sourceFolder + file.relativePath;
    if (!intoCache) {
      const CommonCopyResult copy = CommonCopy(host, source, targetFolder, fileName, {});
      // Only an aborted copy ends the line; other copy outcomes go on to the next file.
      if (copy.aborted) return false;
      continue;
    }
    // Progress is reported before the cache step, and a false answer stops the line.
    if (!host.NativeProgress(u"GAC: " + fileName, FileSizeOf(source))) return false;
    // NATIVE_OVERWRITE_OLDER chooses the forcing flag, which replaces an installed copy whatever
    // its version.
    const DWORD flags = SettingIsTrue(u"NATIVE_OVERWRITE_OLDER") ? IASSEMBLYCACHE_INSTALL_FLAG_FORCE_REFRESH
                                                                : IASSEMBLYCACHE_INSTALL_FLAG_REFRESH;
    // The element is logged once the assembly is in the cache, and only
    // then; a failure is reported, never taken for success.
    const StepOutcome outcome = RunSystemStep(
        host, SystemStep{[&] {
                           // A fresh cache object is made for each attempt; a nonzero error from
                           // creating it becomes the failure code.
                           const RuntimeAssemblyCache cache;
                           if (cache.Error() != 0) return StepAttempt::Failure(cache.Error());
                           const FUSION_INSTALL_REFERENCE reference = ProductReference(productCode);
                           const HRESULT installed = cache.Get()->InstallAssembly(flags, Wide(source), &reference);
                           if (FAILED(installed)) return StepAttempt::Failure(static_cast<uint32_t>(installed));
                           // The undo element names the assembly by the entry's secondValue, which
                           // is the name UninstallAssembly receives here and at undo time.
                           if (!host.LogUndo(RemoveAssembly{file.secondValue})) {
                             // Not logged, so not kept: no rollback could remove it.
                             ULONG disposition = 0;
                             // The removal's own result is not checked; the failure reported is
                             // the undo-log code either way.
                             cache.Get()->UninstallAssembly(0, Wide(file.secondValue), &reference, &disposition);
                             return StepAttempt::Failure(kUndoLogFailedCode);
                           }
                           return StepAttempt::Success();
                         },
                         source});
    if (outcome == StepOutcome::Aborted) return false;
    // Outcomes other than Done and Aborted move on without a log line.
    if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < GAC: " + fileName + u" >");
  }
  return true;
}

UndoStepResult UndoRemoveAssembly(ExecutorHost& host, const RemoveAssembly& element) {
  const std::wstring productCode = WideCopy(GetVariable(u"PRODUCTCODE"));
  const StepOutcome outcome = RunSystemStep(
      host, SystemStep{[&] {
                         const RuntimeAssemblyCache cache;
                         if (cache.Error() != 0) return StepAttempt::Failure(cache.Error());
                         const FUSION_INSTALL_REFERENCE reference = ProductReference(productCode);
                         ULONG disposition = 0;
                         // The disposition is requested but not read; success alone decides.
                         const HRESULT removed =
                             cache.Get()->UninstallAssembly(0, Wide(element.name), &reference, &disposition);
                         return SUCCEEDED(removed) ? StepAttempt::Success()
                                                   : StepAttempt::Failure(static_cast<uint32_t>(removed));
                       },
                       element.name});
  if (outcome == StepOutcome::Done) host.WriteLogLine(u"        < GAC: " + element.name + u" >");
  // The undo's outcome carries no extra text.
  return UndoStepResult{AsUndoOutcome(outcome), Text()};
}

}  // namespace quorvex
