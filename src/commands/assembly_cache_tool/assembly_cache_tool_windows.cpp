// The assembly-cache tool that "Remove Assemblies" runs: "/u <display name>"
// removes that assembly from the global assembly cache of the runtime its
// configuration file names (<program>.config beside it; the newest runtime
// without one), through the runtime's fusion library and its assembly cache
// interface. It prints one line (texts from gacutlrc.dll beside it) and ends
// with 0 only when the assembly was removed; see assembly_tool_rules.h.
#include <windows.h>
#include <fusion.h>

#include <string>
#include <vector>

#include "commands/assembly_cache_tool/assembly_tool_messages.h"
#include "commands/assembly_cache_tool/assembly_tool_rules.h"
#include "platform/assembly_cache_windows.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // A length equal to the buffer size means the path was cut. The buffer doubles (260, 520, ...)
    // and the call repeats. A zero length gives an empty path.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  // Keeps the trailing separator so a file name can be appended directly. A path without a
  // separator gives empty text.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::string ReadSmallFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A missing or unreadable file gives empty bytes, which yield no runtime version.
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  // Stops reading once 1 MiB has been gathered; the last read can add up to 4095 bytes more.
  while (bytes.size() < (1u << 20) && ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

// The tool's texts, from its message library; the message number when the
// library or the text is missing, so the line still says which outcome.
class Messages {
 public:
  explicit Messages(const std::wstring& folder)
      : library_(LoadLibraryExW((folder + L"gacutlrc.dll").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Messages() {
    if (library_ != nullptr) FreeLibrary(library_);
  }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  Text Get(UINT id) const {
    const wchar_t* text = nullptr;
    // With a buffer length of 0, LoadStringW points text at the resource string itself. That
    // string is not null-terminated, so length is passed on.
    const int length = library_ != nullptr ? LoadStringW(library_, id, reinterpret_cast<LPWSTR>(&text), 0) : 0;
    // For example, a missing library gives "message 4", which still identifies the outcome.
    if (length <= 0 || text == nullptr) return u"message " + IntToText(id);
    return FromWide(text, static_cast<size_t>(length));
  }

 private:
  HMODULE library_;
};

void PrintLine(TextView line) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // Without a standard output nothing is printed; the exit code still carries the outcome.
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  const std::string bytes = TextToUtf8(line) + "\r\n";
  DWORD written = 0;
  WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

Text HexCode(uint32_t code) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  Text text = u"0x";
  // Eight uppercase digits, high nibble first: 255 becomes "0x000000FF".
  for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(code >> shift) & 0xF]);
  return text;
}

struct Outcome {
  AssemblyToolExit exit;
  UINT message;
  uint32_t code;
};

Outcome Remove(const RuntimeAssemblyCache& cache, const Text& displayName) {
  // The cache's own error becomes the printed code.
  if (cache.Error() != 0) return {AssemblyToolExit::kNoAssemblyCache, QUORVEX_TOOL_MESSAGE_NO_CACHE, cache.Error()};
  ULONG disposition = 0;
  const HRESULT removed = cache.Get()->UninstallAssembly(0, Wide(displayName), nullptr, &disposition);
  const auto code = static_cast<uint32_t>(removed);
  if (FAILED(removed)) {
    // A not-found failure means "not in cache". Every other failing HRESULT counts as refused.
    if (removed == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
      return {AssemblyToolExit::kNotInCache, QUORVEX_TOOL_MESSAGE_NOT_IN_CACHE, code};
    }
    return {AssemblyToolExit::kRemovalFailed, QUORVEX_TOOL_MESSAGE_REFUSED, code};
  }
  // A succeeding call still has to be read through the disposition; two dispositions count as
  // removed.
  switch (disposition) {
    case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_UNINSTALLED:
      return {AssemblyToolExit::kAssemblyRemoved, QUORVEX_TOOL_MESSAGE_REMOVED, code};
    case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_DELETE_PENDING:
      return {AssemblyToolExit::kAssemblyRemoved, QUORVEX_TOOL_MESSAGE_REMOVED_WHEN_UNUSED, code};
    case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_ALREADY_UNINSTALLED:
    case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_REFERENCE_NOT_FOUND:
      return {AssemblyToolExit::kNotInCache, QUORVEX_TOOL_MESSAGE_NOT_IN_CACHE, code};
    case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_STILL_IN_USE:
    case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_HAS_INSTALL_REFERENCES:
      return {AssemblyToolExit::kStillReferenced, QUORVEX_TOOL_MESSAGE_STILL_REFERENCED, code};
    // An unknown disposition is treated as refused.
    default:
      return {AssemblyToolExit::kRemovalFailed, QUORVEX_TOOL_MESSAGE_REFUSED, code};
  }
}

int RunTool() {
  const std::wstring program = OwnPath();
  // Messages are loaded before the arguments are checked, so the usage line can use them.
  const Messages messages(FolderOf(program));
  const std::optional<Text> target = UninstallTarget(ArgumentsAfterProgram(FromWide(GetCommandLineW())));
  if (!target.has_value()) {
    PrintLine(messages.Get(QUORVEX_TOOL_MESSAGE_USAGE));
    return static_cast<int>(AssemblyToolExit::kUsage);
  }
  // The configuration file's name is the program's full path with ".config" appended.
  const Text runtimeVersion = RuntimeVersionFromConfiguration(ReadSmallFile(program + L".config"));
  // An empty version passes null, and the printed line then says "newest runtime".
  const RuntimeAssemblyCache cache(runtimeVersion.empty() ? nullptr : Wide(runtimeVersion));
  const Outcome outcome = Remove(cache, *target);
  // For example: "<message>: <name> (<version>, 0x........)".
  PrintLine(messages.Get(outcome.message) + u": " + *target + u" (" +
            (runtimeVersion.empty() ? Text(u"newest runtime") : runtimeVersion) + u", " + HexCode(outcome.code) + u")");
  return static_cast<int>(outcome.exit);
}

}  // namespace
}  // namespace quorvex

// The command line is read again through GetCommandLineW, so the quoted display name arrives as
// typed.
int wmain() { return quorvex::RunTool(); }
