/*
 * Loads the archive DLL at run time, looks up its three exported functions and wraps archive
 * creation. Load resolves every function before it builds the object, so a constructed
 * ArchiveLibrary has all three pointers set. The module stays loaded for the object's lifetime and
 * is freed in the destructor. CreateFromFolder passes one folder to the DLL's CreateArchive and
 * turns a zero result into a message that carries the DLL's last error code.
 */
#include "qvxbuild/windows/archive_library.h"

#include "archive/qvx_archive.h"
#include "platform/wide_text.h"
#include "qvxbuild/windows/file_operations.h"

namespace quorvex::builder {

// The pointer types come from the library header's declarations, so a changed signature fails at
// compile time, not at the call.
struct ArchiveLibrary::Functions {
  decltype(&::Set7zipDllDirectory) setDirectory = nullptr;
  decltype(&::CreateArchive) create = nullptr;
  decltype(&::GetLastArchiveError) lastError = nullptr;
};

namespace {

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
  // GetProcAddress returns a generic function pointer; going through void* converts it to the
  // exact declared type.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

}  // namespace

std::unique_ptr<ArchiveLibrary> ArchiveLibrary::Load(const Text& path, const Text& engineFolder, Text& error) {
  // LOAD_WITH_ALTERED_SEARCH_PATH makes Windows look for the DLL's own dependencies in the DLL's
  // folder.
  HMODULE module = LoadLibraryExW(Wide(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    error = u"cannot load the archive library \"" + path + u"\": " + SystemMessage(GetLastError());
    return nullptr;
  }
  auto functions = std::make_unique<Functions>();
  if (!Resolve(module, "Set7zipDllDirectory", functions->setDirectory) ||
      !Resolve(module, "CreateArchive", functions->create) ||
      !Resolve(module, "GetLastArchiveError", functions->lastError)) {
    // The module is freed when any function is missing, so a wrong file does not stay loaded.
    FreeLibrary(module);
    error = u"\"" + path + u"\" is not the archive library: it lacks the archive functions";
    return nullptr;
  }
  // The folder is handed over once, at load, before any archive is created.
  functions->setDirectory(Wide(engineFolder));
  return std::unique_ptr<ArchiveLibrary>(new ArchiveLibrary(module, std::move(functions)));
}

ArchiveLibrary::ArchiveLibrary(void* module, std::unique_ptr<Functions> functions)
    : module_(module), functions_(std::move(functions)) {}

ArchiveLibrary::~ArchiveLibrary() { FreeLibrary(static_cast<HMODULE>(module_)); }

bool ArchiveLibrary::CreateFromFolder(const Text& archivePath, const Text& folder, bool keepFolderName,
                                      const Text& switches, const Text& password, Text& error) const {
  // A one-item list; keepFolderName picks which of CreateArchive's two entry parameters receives
  // it, the first to keep the folder's name as the top folder, the second to put its contents at
  // the root.
  const wchar_t* items[] = {Wide(folder)};
  const QvxEntries entries{items, 1};
  const int32_t created =
      functions_->create(Wide(archivePath), QVX_TYPE_7Z, keepFolderName ? &entries : nullptr,
                         keepFolderName ? nullptr : &entries, QVX_UPDATE_CREATE, Wide(switches),
                         password.empty() ? nullptr : Wide(password), nullptr, nullptr, nullptr);
  if (created) return true;
  error = u"cannot create the archive \"" + archivePath + u"\" (archive library error " +
          IntToText(functions_->lastError()) + u")";
  return false;
}

}  // namespace quorvex::builder
