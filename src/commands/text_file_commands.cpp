/*
 * Reads a text file line by line across command runs and inserts a line into a text file.
 * OpenTextFile joins a FileHandle to a LineReader by acting as the reader's ByteSource. The engine
 * keeps one shared instance in engine.openTextFile, matched by the script's file name without
 * regard to case. Reading reuses that instance while the name matches, so each run continues where
 * the last one stopped. Writing to that file, or an error while reading it, drops the instance
 * first, so no stale buffer is reused.
 */
#include "commands/text_file_commands.h"

#include <vector>

#include "commands/command_conventions.h"
#include "commands/command_services.h"
#include "commands/file_content.h"
#include "commands/text_lines.h"
#include "engine/engine_error.h"
#include "engine/value_helpers.h"
#include "engine/variables.h"

namespace quorvex {

class OpenTextFile final : private ByteSource {
 public:
  // reader_ is declared after name_ and file_, so it is initialised last, and it refers back to
  // this object as its ByteSource.
  OpenTextFile(Text name, FileHandle file) : name_(std::move(name)), file_(std::move(file)), reader_(*this) {}

  const Text& Name() const { return name_; }
  LineReader& Reader() { return reader_; }

 private:
  // A read failure becomes an EEngineError that names the file. A return of 0 bytes tells
  // LineReader that the source is spent.
  size_t Read(char* buffer, size_t size) override {
    DWORD got = 0;
    if (!ReadFile(file_.Get(), buffer, static_cast<DWORD>(size), &got, nullptr)) {
      throw EEngineError(FileErrorMessage("Cannot read", name_, GetLastError()));
    }
    return got;
  }

  Text name_;
  FileHandle file_;
  LineReader reader_;
};

namespace {

// A path starting with this prefix asks for all remaining lines at once. The prefix is removed
// before the name is used or compared.
constexpr TextView kReadAllPrefix = u"#READALL\\";

// Called before a write, so that a later read reopens the file and sees the new content instead of
// the old buffer.
void CloseWhenOpen(EngineState& engine, TextView name) {
  if (engine.openTextFile != nullptr && EqualsIgnoreCase(engine.openTextFile->Name(), name)) {
    engine.openTextFile.reset();
  }
}

}  // namespace

void RunReadFromTextFile(CommandContext& context) {
  EngineState& engine = context.engine;
  Text file = PathParameter(context, 1);
  // Example: "#READALL\C:\a.txt" reads every remaining line of "C:\a.txt" in one run.
  const bool readAll = TextView(file).starts_with(kReadAllPrefix);
  if (readAll) file.erase(0, kReadAllPrefix.size());
  const Text resultName = RawParameter(context, 2);
  const Text endName = RawParameter(context, 3);
  const Text origin = OriginOf(context);
  DeclareOutput(resultName);
  DeclareOutput(endName);

  const auto view = SystemOf(context).EnterFileSystemView(engine);
  // A different name replaces the open file. A file that cannot be opened reports the end ("TRUE")
  // and leaves the result variable untouched.
  if (engine.openTextFile == nullptr || !EqualsIgnoreCase(engine.openTextFile->Name(), file)) {
    engine.openTextFile.reset();
    FileHandle handle = OpenForReading(view->Path(file));
    if (!handle.IsOpen()) {
      StoreDeclaredOutput(endName, u"TRUE", origin);
      return;
    }
    engine.openTextFile = std::make_shared<OpenTextFile>(file, std::move(handle));
  }

  bool atEnd = false;
  try {
    LineReader& reader = engine.openTextFile->Reader();
    // When the reader is already at the end, the result variable keeps its earlier value and only
    // the end flag is stored.
    if (!reader.AtEnd()) {
      std::vector<Text> lines;
      do {
        lines.push_back(DecodeFileText(reader.ReadLine()));
      } while (readAll && !reader.AtEnd());
      StoreDeclaredOutput(resultName, JoinLines(lines), origin);
    }
    atEnd = reader.AtEnd();
  } catch (...) {
    // A read error closes the file, so the next run reopens it from its first line instead of
    // reusing a half-read buffer.
    engine.openTextFile.reset();
    throw;
  }
  // At the end the file is closed, so the next read starts at its first line.
  if (atEnd) engine.openTextFile.reset();
  StoreDeclaredOutput(endName, BoolText(atEnd), origin);
}

void RunWriteToTextFile(CommandContext& context) {
  EngineState& engine = context.engine;
  const Text file = PathParameter(context, 1);
  const Text text = ExpandedParameter(context, 2);
  const bool first = IsTrue(ExpandedParameter(context, 3));
  CloseWhenOpen(engine, file);

  const auto view = SystemOf(context).EnterFileSystemView(engine);
  const Text path = view->Path(file);
  std::vector<Text> lines;
  // Only the Unreadable state stops the command. Any other state goes on with whatever bytes it
  // holds.
  const FileBytes existing = ReadFileBytes(path);
  // A file that is there but cannot be read is not overwritten with only the
  // new line.
  if (existing.state == FileBytes::State::Unreadable) {
    throw EEngineError(FileErrorMessage("Cannot read", path, existing.error));
  }
  for (const std::string& line : SplitFileLines(existing.bytes)) lines.push_back(DecodeFileText(line));
  // A true parameter 3 puts the new line first; otherwise it goes after the last line.
  lines.insert(first ? lines.begin() : lines.end(), text);

  // Attributes are reset only for a file that was read. FILE_ATTRIBUTE_NORMAL clears read-only,
  // hidden and system before the content is replaced.
  if (existing.state == FileBytes::State::Read) {
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  }
  // The whole file is rewritten in ComposeFileLines form: UTF-8 with a mark and CR LF endings,
  // whatever its encoding and endings were before.
  ReplaceFileContent(path, ComposeFileLines(lines));
}

}  // namespace quorvex
