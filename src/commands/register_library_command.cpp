/*
 * Registers or unregisters one file, choosing the mechanism by its extension: a .TLB goes through
 * the type library calls, a .EXE is started hidden with /regserver or /unregserver, and any other
 * file is loaded so its DllRegisterServer or DllUnregisterServer export can be called.
 * RunRegisterLibrary resolves the path through the engine's file system view. It holds COM, the
 * engine's registry view and the file's folder as the current folder until registration ends, then
 * stores the outcome in the output variable when one is named.
 */
#include "commands/register_library_command.h"

#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "commands/run_program_thread.h"
#include "platform/current_folder.h"
#include "platform/com_scope.h"
#include "platform/registry_view.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

using RegistrationEntry = HRESULT(STDAPICALLTYPE*)();

bool HasExtension(const Text& path, TextView extension) {
  // The comparison ignores case, so "Lib.tlb" matches ".TLB". The length check keeps substr in
  // range for names shorter than the extension.
  return path.size() >= extension.size() && EqualsIgnoreCase(TextView(path).substr(path.size() - extension.size()), extension);
}

bool RegisterTypeLibrary(const Text& file, bool registering) {
  ITypeLib* library = nullptr;
  // REGKIND_NONE only loads the library without registering it, so registration is done explicitly
  // below and unregistering can read the attributes first.
  if (FAILED(LoadTypeLibEx(Wide(file), REGKIND_NONE, &library)) || library == nullptr) return false;
  bool done = false;
  if (registering) {
    BSTR helpFile = nullptr;
    // Index -1 asks for the library's own documentation. When no help file comes back, help stays
    // empty and null is passed as the help folder.
    library->GetDocumentation(-1, nullptr, nullptr, nullptr, &helpFile);
    const Text helpFolder = helpFile != nullptr ? ProgramFolder(FromWide(helpFile)) : Text();
    if (helpFile != nullptr) SysFreeString(helpFile);
    std::wstring path = WideCopy(file);
    std::wstring help = WideCopy(helpFolder);
    done = SUCCEEDED(RegisterTypeLib(library, path.data(), help.empty() ? nullptr : help.data()));
  } else {
    TLIBATTR* attributes = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attributes)) && attributes != nullptr) {
      // The library is unregistered by the identity found in its own attributes: guid, major and
      // minor version, locale and system kind.
      done = SUCCEEDED(UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                         attributes->lcid, attributes->syskind));
      library->ReleaseTLibAttr(attributes);
    }
  }
  library->Release();
  return done;
}

bool StartRegistrationProgram(const Text& file, bool registering) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // No error dialogs are shown. The result only says whether the program could be started; its
  // exit code is never read.
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpFile = Wide(file);
  info.lpParameters = registering ? L"/regserver" : L"/unregserver";
  info.nShow = SW_HIDE;
  return ShellExecuteExW(&info) != FALSE;
}

bool CallRegistrationEntry(const Text& file, bool registering) {
  // With LOAD_WITH_ALTERED_SEARCH_PATH, the library's own folder is searched for its dependencies.
  HMODULE library = LoadLibraryExW(Wide(file), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) return false;
  const auto entry = reinterpret_cast<RegistrationEntry>(
      reinterpret_cast<void*>(GetProcAddress(library, registering ? "DllRegisterServer" : "DllUnregisterServer")));
  // Only S_OK counts as success, so S_FALSE or a missing export gives false.
  const bool done = entry != nullptr && entry() == S_OK;
  FreeLibrary(library);
  return done;
}

}  // namespace

void RunRegisterLibrary(CommandContext& context) {
  const Text file = PathParameter(context, 1);
  const bool registering = FlagParameter(context, 2);
  const Text output = context.Parameter(3);
  bool done = false;
  {
    // These scopes end with the block, so COM, the registry view and the current folder are all
    // restored before the output is stored.
    const ComScope com;
    const SelectRegistryView registry(context.engine.bitnessView);
    const auto view = SystemOf(context).EnterFileSystemView(context.engine);
    const Text path = view->Path(file);
    const CurrentFolderAt folder(ProgramFolder(path));
    // A file that cannot be found leaves done false, and no mechanism is tried.
    if (GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES) {
      if (HasExtension(path, u".TLB")) {
        done = RegisterTypeLibrary(path, registering);
      } else if (HasExtension(path, u".EXE")) {
        done = StartRegistrationProgram(path, registering);
      } else {
        done = CallRegistrationEntry(path, registering);
      }
    }
  }
  if (!output.empty()) {
    DeclareOutput(output);
    StoreDeclaredOutput(output, BoolText(done), OriginOf(context));
  }
}

}  // namespace quorvex
