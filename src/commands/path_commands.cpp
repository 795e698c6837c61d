#include "commands/path_commands.h"

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {
namespace {

// Position just after the last backslash or drive colon: where the file name
// starts.
size_t FileNameStart(TextView path) {
  const size_t delimiter = path.find_last_of(u"\\:");
  return delimiter == TextView::npos ? 0 : delimiter + 1;
}

TextView FileName(TextView path) { return path.substr(FileNameStart(path)); }

TextView FolderPart(TextView path) { return path.substr(0, FileNameStart(path)); }

// The extension with its dot, or "" (a name that starts with its only dot is
// all extension).
TextView Extension(TextView path) {
  const size_t delimiter = path.find_last_of(u".\\:");
  if (delimiter == TextView::npos || path[delimiter] != u'.') return TextView();
  return path.substr(delimiter);
}

TextView WithoutTrailingBackslash(TextView path) {
  return !path.empty() && path.back() == u'\\' ? path.substr(0, path.size() - 1) : path;
}

Text WithTrailingBackslash(TextView path) {
  Text result(path);
  if (!result.empty() && result.back() != u'\\') result += u'\\';
  return result;
}

// Splits off the root ("C:\", "C:", "\\server\share\" or "\") that the long
// form keeps as written.
size_t RootLength(TextView path) {
  const Text drive = FileDrive(path);
  size_t length = drive.size();
  if (length < path.size() && path[length] == u'\\') ++length;
  return length;
}

Text LongForm(CommandSystem& system, const CommandSystem::FileSystemView& view, TextView path) {
  Text trimmed;
  for (char16_t unit : path) {
    if (unit != u'"') trimmed += unit;
  }
  if (!trimmed.empty() && trimmed.back() == u'\\') trimmed.pop_back();

  const size_t rootLength = RootLength(trimmed);
  Text result = trimmed.substr(0, rootLength);
  size_t start = rootLength;
  while (start < trimmed.size()) {
    size_t end = trimmed.find(u'\\', start);
    if (end == Text::npos) end = trimmed.size();
    const TextView component = TextView(trimmed).substr(start, end - start);
    const Text stored = component.empty() ? Text() : system.StoredName(view.Path(result + Text(component)));
    result += stored.empty() ? component : TextView(stored);
    if (end < trimmed.size()) result += u'\\';
    start = end + 1;
  }
  return result;
}

}  // namespace

Text FileDrive(TextView path) {
  if (path.size() >= 2 && path[1] == u':') return Text(path.substr(0, 2));
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    const size_t serverEnd = path.find(u'\\', 2);
    if (serverEnd == TextView::npos) return Text(path);
    const size_t shareEnd = path.find(u'\\', serverEnd + 1);
    return Text(path.substr(0, shareEnd));
  }
  return Text();
}

Text ExtractPathPart(TextView value, int32_t mode) {
  switch (mode) {
    case 0:
      return Text(FileName(value));
    case 1: {
      const TextView name = FileName(value);
      return Text(name.substr(0, name.size() - Extension(name).size()));
    }
    case 2: {
      const TextView extension = Extension(value);
      return Text(extension.empty() ? extension : extension.substr(1));
    }
    case 3:
      return WithTrailingBackslash(FolderPart(value));
    case 4:
      return WithTrailingBackslash(FolderPart(WithoutTrailingBackslash(FolderPart(value))));
    case 5:
      return WithTrailingBackslash(FileDrive(value));
    case 6:
      return ReplaceAll(value, u"\\\\", u"\\");
    default:
      return Text(value);
  }
}

Text ConvertPathForm(CommandSystem& system, const CommandSystem::FileSystemView& view, TextView path,
                     TextView setupFolder, bool shortForm) {
  Text value(path);
  if (FileDrive(value).empty()) value = WithTrailingBackslash(setupFolder) + value;
  value = system.FullPathName(value);
  const Text opened = view.Path(value);
  if (!system.PathExists(opened)) return Text();
  if (!shortForm) return LongForm(system, view, value);

  Text shortPath = system.ShortPathName(opened);
  if (shortPath.empty()) shortPath = system.ShortPathName(u"\\\\?\\" + opened);
  return shortPath.empty() ? value : shortPath;
}

void RunExtractPath(CommandContext& context) {
  const Text name = RawParameter(context, 1);
  const Text value = ExpandPath(GetVariable(name));
  AssignVariable(name, ExtractPathPart(value, NumberParameter(context, 2)), OriginOf(context));
}

void RunConvertPath(CommandContext& context) {
  const Text name = RawParameter(context, 1);
  const bool shortForm = FlagParameter(context, 2);
  CommandSystem& system = SystemOf(context);
  Text result;
  {
    const auto view = system.EnterFileSystemView(context.engine);
    const Text path = system.ExpandEnvironment(ExpandPath(GetVariable(name)));
    result = ConvertPathForm(system, *view, path, ExpandPath(GetVariable(u"SETUPPATH")), shortForm);
  }
  AssignVariable(name, result, OriginOf(context));
}

}  // namespace quorvex
