/*
 * Turns the payload block of a parsed script line into placed files. Settings (from, media,
 * component) are read first; then file and folder entries are checked and gathered into a group,
 * and the files get data paths only when the block added no report. PayloadLayout keeps state
 * across blocks. placed_ maps lower-cased data paths to source files, so blocks cannot put
 * different files at one path. files_out_ and fileTable_ grow block by block, componentSizes_ sums
 * sizes per declared component, and errors_ collects reports up to kMaxReportedErrors.
 */
#include "qvxbuild/core/payload_layout.h"

#include <algorithm>

namespace quorvex::builder {
namespace {

Text BackslashPath(TextView path) {
  Text result(path);
  std::replace(result.begin(), result.end(), u'/', u'\\');
  return result;
}

}  // namespace

bool IsLegalFileName(TextView name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (name.back() == u' ' || name.back() == u'.') return false;
  for (char16_t c : name) {
    if (c < 32 || TextView(u"\\/:*?\"<>|").find(c) != TextView::npos) return false;
  }
  return true;
}

bool IsSafeRelativePath(TextView path) {
  const Text slashed = SlashPath(path);
  if (slashed.empty() || IsAbsolutePath(slashed)) return false;
  // Each "/"-separated part must be a legal name, so "a/../b" fails on "..", and "a//b" or a
  // trailing "/" fails on the empty part.
  size_t start = 0;
  for (;;) {
    const size_t end = slashed.find(u'/', start);
    const TextView part = TextView(slashed).substr(start, end == Text::npos ? Text::npos : end - start);
    if (!IsLegalFileName(part)) return false;
    if (end == Text::npos) return true;
    start = end + 1;
  }
}

Text PayloadLayout::AddBlock(const ParsedLine& line, TextView header, bool groupInFileTable) {
  const PayloadBlock& block = *line.payload;
  const size_t errorsBefore = errors_.size();
  Text fromFolder = block.sourceFolder;
  Text media;
  Text webBlock;
  Text component;
  int componentLine = 0;

  // Settings first, wherever they stand in the block; files after.
  for (const PayloadDirective& directive : block.directives) {
    auto single = [&]() -> const Text* {
      // Needs exactly one non-empty value; otherwise the directive is reported and skipped, and
      // any earlier setting stays.
      if (directive.values.size() != 1 || directive.values[0].text.empty()) {
        Report(line, directive.line, u"\"" + directive.name + u"\" takes one value");
        return nullptr;
      }
      return &directive.values[0].text;
    };
    if (directive.name == u"from") {
      // Joined to the block's own source folder each time, so of two "from" lines the later wins
      // rather than nesting.
      if (const Text* value = single()) fromFolder = JoinPath(block.sourceFolder, SlashPath(*value));
    } else if (directive.name == u"media") {
      if (single()) media = MediaFolder(line, directive, webBlock);
    } else if (directive.name == u"component") {
      if (const Text* value = single()) {
        component = UpperText(*value);
        componentLine = directive.line;
      }
    } else if (directive.name != u"file" && directive.name != u"folder") {
      Report(line, directive.line, u"unknown payload directive \"" + directive.name + u"\"");
    }
  }

  // Settings were read in the first pass, so a "from" written after a "file" line still applies to
  // it.
  std::vector<GroupFile> group;
  for (const PayloadDirective& directive : block.directives) {
    if (directive.name == u"file") {
      if (directive.values.empty() || directive.values.size() > 2) {
        Report(line, directive.line, u"\"file\" takes a path and optionally a second value");
        continue;
      }
      const Text second = directive.values.size() == 2 ? directive.values[1].text : Text();
      AddFile(line, directive.line, fromFolder, directive.values[0].text, second, group);
    } else if (directive.name == u"folder") {
      if (directive.values.size() != 1) {
        Report(line, directive.line, u"\"folder\" takes one path");
        continue;
      }
      const Text& folder = directive.values[0].text;
      if (!IsSafeRelativePath(folder)) {
        Report(line, directive.line, u"payload path \"" + folder + u"\" must stay inside its from folder");
        continue;
      }
      // Each path FilesBelow returns is joined to the folder and checked again by AddFile, so
      // every file below becomes its own group entry.
      const std::optional<std::vector<Text>> below = files_.FilesBelow(JoinPath(fromFolder, SlashPath(folder)));
      if (!below) {
        Report(line, directive.line, u"payload folder not found: \"" + JoinPath(fromFolder, SlashPath(folder)) + u"\"");
        continue;
      }
      for (const Text& relative : *below) {
        AddFile(line, directive.line, fromFolder, JoinPath(SlashPath(folder), relative), Text(), group);
      }
    }
  }

  if (!component.empty()) {
    auto found = componentSizes_.find(component);
    if (found == componentSizes_.end()) {
      Report(line, componentLine, u"component \"" + component + u"\" is not declared in [components]");
    } else {
      for (const GroupFile& file : group) found->second += file.size;
    }
  }
  // When this call added a report, nothing is placed and the media name, possibly empty, is
  // returned in place of the folder.
  if (errors_.size() != errorsBefore) return media;

  const Text sourceFolder = media.empty() ? Text() : media + u"\\";
  // Take media "offline", header "Plugins", grouped, and file "lib/a.dll". The source folder is
  // "OFFLINE\" and the data path "OFFLINE\Plugins\lib\a.dll". The file table gains "Plugins" and
  // "NEWHEADER", then that path and the file's second value.
  const Text groupFolder = groupInFileTable ? sourceFolder + Text(header) + u"\\" : sourceFolder;
  if (groupInFileTable) {
    fileTable_.push_back(Text(header));
    fileTable_.push_back(u"NEWHEADER");
  }
  for (const GroupFile& file : group) {
    const Text dataPath = groupFolder + file.relativePath;
    // Keyed lower-case, so data paths that differ only in case count as the same place.
    auto [where, added] = placed_.emplace(LowerText(dataPath), file.sourcePath);
    if (!added) {
      // Two plug-in lines may well carry the same library.
      if (where->second != file.sourcePath) {
        Report(line, file.line, u"two different payload files would both be placed at data\\" + dataPath);
      }
    } else {
      // Only the first placement is output; a repeat of the same source still gets its file-table
      // entry and size below.
      files_out_.push_back(PayloadFile{file.sourcePath, dataPath, file.size, webBlock});
    }
    if (groupInFileTable) {
      fileTable_.push_back(dataPath);
      fileTable_.push_back(file.secondValue);
      fileTableBytes_ += file.size;
    }
  }
  return sourceFolder;
}

bool PayloadLayout::AddFile(const ParsedLine& line, int sourceLine, const Text& fromFolder, const Text& relative,
                            const Text& secondValue, std::vector<GroupFile>& group) {
  if (!IsSafeRelativePath(relative)) {
    Report(line, sourceLine, u"payload path \"" + relative + u"\" must stay inside its from folder");
    return false;
  }
  const Text sourcePath = JoinPath(fromFolder, SlashPath(relative));
  const std::optional<uint64_t> size = files_.FileSize(sourcePath);
  if (!size) {
    Report(line, sourceLine, u"payload file not found: \"" + sourcePath + u"\"");
    return false;
  }
  const Text relativePath = BackslashPath(relative);
  for (const GroupFile& other : group) {
    // Case is ignored here, matching how placed_ compares data paths.
    if (EqualsIgnoreCase(other.relativePath, relativePath)) {
      Report(line, sourceLine, u"payload file \"" + relativePath + u"\" is listed twice");
      return false;
    }
  }
  if (secondValue.find(u'\n') != Text::npos || secondValue == u"$") {
    Report(line, sourceLine, u"the second value of a payload file must be one line and not \"$\" alone");
    return false;
  }
  group.push_back(GroupFile{sourcePath, relativePath, secondValue, *size, sourceLine});
  return true;
}

Text PayloadLayout::MediaFolder(const ParsedLine& line, const PayloadDirective& directive, Text& webBlock) {
  const Text& name = directive.values[0].text;
  // OFFLINE is fixed and leaves webBlock unchanged. A declared web block is matched without regard
  // to case and returned in its declared spelling, which also becomes webBlock for the block's
  // files.
  if (EqualsIgnoreCase(name, u"offline")) return u"OFFLINE";
  for (const Text& block : webBlocks_) {
    if (EqualsIgnoreCase(block, name)) {
      webBlock = block;
      return block;
    }
  }
  Report(line, directive.line, u"media \"" + name + u"\" is neither OFFLINE nor a block declared in [web media]");
  return Text();
}

void PayloadLayout::Report(const ParsedLine& line, int sourceLine, Text message) {
  // Reports past kMaxReportedErrors are dropped, so errors_ never grows beyond that count.
  if (errors_.size() < kMaxReportedErrors) errors_.push_back(SourceError{line.file, sourceLine, std::move(message)});
}

}  // namespace quorvex::builder
