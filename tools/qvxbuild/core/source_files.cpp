/*
 * Implements the disk-backed file source with std::filesystem, plus plain string helpers for
 * "/"-separated paths. Each DiskSourceFiles query passes a std::error_code into the file-system
 * calls, so failures come back as an empty optional instead of an exception. Paths arrive as Text
 * and leave with "/" separators, whatever the platform wrote. The path helpers never touch the
 * disk; they only rearrange text.
 */
#include "qvxbuild/core/source_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quorvex::builder {
namespace {

namespace fs = std::filesystem;

fs::path ToFsPath(TextView path) { return fs::path(Text(path)); }

Text FromFsPath(const fs::path& path) { return SlashPath(path.generic_u16string()); }

}  // namespace

std::optional<std::string> DiskSourceFiles::ReadFile(TextView path) const {
  std::error_code error;
  // is_regular_file rejects folders and missing paths before the open, so a folder gives nullopt
  // rather than an empty byte string.
  if (!fs::is_regular_file(ToFsPath(path), error)) return std::nullopt;
  std::ifstream in(ToFsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<uint64_t> DiskSourceFiles::FileSize(TextView path) const {
  std::error_code error;
  const fs::path fsPath = ToFsPath(path);
  if (!fs::is_regular_file(fsPath, error)) return std::nullopt;
  const uintmax_t size = fs::file_size(fsPath, error);
  if (error) return std::nullopt;
  return static_cast<uint64_t>(size);
}

std::optional<std::vector<Text>> DiskSourceFiles::FilesBelow(TextView folder) const {
  std::error_code error;
  const fs::path root = ToFsPath(folder);
  if (!fs::is_directory(root, error)) return std::nullopt;
  std::vector<Text> files;
  fs::recursive_directory_iterator it(root, error);
  if (error) return std::nullopt;
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    // Each path is made relative to root and given "/" separators, e.g. root "a" and a Windows
    // entry "a\b\c.txt" give "b/c.txt".
    if (it->is_regular_file(error)) files.push_back(FromFsPath(it->path().lexically_relative(root)));
  }
  if (error) return std::nullopt;
  // Sorting makes the list independent of the order the file system enumerates entries in.
  std::sort(files.begin(), files.end());
  return files;
}

Text DiskSourceFiles::IdentityOf(TextView path) const {
  std::error_code error;
  // weakly_canonical resolves links, "." and ".." for the part of the path that exists, even when
  // the file itself is missing; if it fails, an absolute, lexically normalized path is used
  // instead.
  fs::path canonical = fs::weakly_canonical(ToFsPath(path), error);
  if (error) canonical = fs::absolute(ToFsPath(path), error).lexically_normal();
  Text identity = FromFsPath(canonical);
#ifdef _WIN32
  identity = LowerText(identity);  // Windows file names ignore case
#endif
  return identity;
}

Text SlashPath(TextView path) {
  Text result(path);
  std::replace(result.begin(), result.end(), u'\\', u'/');
  return result;
}

Text JoinPath(TextView folder, TextView relative) {
  // An absolute second part wins over the folder: JoinPath("a", "/x") gives "/x", while
  // JoinPath("a", "b") and JoinPath("a/", "b") both give "a/b".
  if (folder.empty() || IsAbsolutePath(relative)) return Text(relative);
  Text result(folder);
  if (result.back() != u'/') result += u'/';
  result += relative;
  return result;
}

Text FolderOf(TextView path) {
  const size_t slash = path.find_last_of(u'/');
  if (slash == TextView::npos) return Text();
  // A slash at index 0 keeps the root: FolderOf("/x") is "/" rather than "", while
  // FolderOf("a/b/c") is "a/b".
  return Text(path.substr(0, slash == 0 ? 1 : slash));
}

bool IsAbsolutePath(TextView path) {
  if (!path.empty() && path[0] == u'/') return true;
  // A drive letter followed by ":" counts as absolute, e.g. "C:/x" or "c:"; "//server/x" is
  // already caught by the leading-slash test above.
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

}  // namespace quorvex::builder
