/*
 * Keeps one entry per upper-cased dialog key and one recorded definition path per registration. A
 * page is built when it is registered, and GetDialog builds it again when it is not resident. It
 * is built with the current folder moved to the definition's folder, and its rules come from a
 * companion file. Build failures go to lastError_ and the execution log instead of propagating.
 * StopDialogs drops every page, path and template, and StartDialogs calls it first.
 */
#include "wizard/dialog_registry_windows.h"

#include "engine/execution_log.h"
#include "engine/variables.h"
#include "platform/wide_text.h"
#include "wizard/dialog_definition.h"
#include "wizard/dialog_definition_error.h"
#include "wizard/page_pictures_windows.h"

namespace quorvex {
namespace {

// The process's current folder moved to a definition's folder (which its
// picture files are relative to) for as long as the scope lives.
class DefinitionFolderScope {
 public:
  // If the current folder cannot be read, previous_ stays empty and the destructor restores
  // nothing. The folder keeps its trailing separator, so "C:\pages\a.dfm" gives "C:\pages\".
  explicit DefinitionFolderScope(TextView definitionPath) {
    wchar_t current[MAX_PATH * 4] = {};
    if (GetCurrentDirectoryW(static_cast<DWORD>(std::size(current)), current) == 0) return;
    previous_ = FromWide(current);
    const size_t slash = definitionPath.find_last_of(u"\\/");
    if (slash == TextView::npos) return;
    const Text folder(definitionPath.substr(0, slash + 1));
    SetCurrentDirectoryW(Wide(folder));
  }
  ~DefinitionFolderScope() {
    if (!previous_.empty()) SetCurrentDirectoryW(Wide(previous_));
  }
  DefinitionFolderScope(const DefinitionFolderScope&) = delete;
  DefinitionFolderScope& operator=(const DefinitionFolderScope&) = delete;

 private:
  Text previous_;
};

std::vector<PropertyRule> ReadRules(TextView definitionPath) {
  // The rules file is the definition path with ".qvxf" appended, so "a.dfm" gives "a.dfm.qvxf".
  const std::optional<std::string> bytes = ReadPageFile(Text(definitionPath) + u".qvxf");
  if (!bytes) return {};  // a dialog without a rules file has no rules
  return ParsePropertyRules(Utf8ToText(*bytes));
}

}  // namespace

void DialogRegistry::StartDialogs(TextView supportFolder) {
  StopDialogs();
  context_.supportFolder = Text(supportFolder);
  // A trailing backslash is added so that file names can be appended directly; an empty folder
  // stays empty.
  if (!context_.supportFolder.empty() && context_.supportFolder.back() != u'\\') context_.supportFolder += u'\\';
  SetVariable(u"ZARP_IsCancelled", u"FALSE", u"ShowDesign");
}

// Keys are stored upper-cased, so comparing against the upper-cased key makes the lookup ignore
// case.
DialogRegistry::Entry* DialogRegistry::Find(TextView key) {
  const Text upper = UpperText(key);
  for (Entry& entry : entries_) {
    if (entry.key == upper) return &entry;
  }
  return nullptr;
}

// Returns the first path recorded for that entry index.
const Text* DialogRegistry::PathOf(size_t position) const {
  for (const auto& [entryPosition, path] : paths_) {
    if (entryPosition == position) return &path;
  }
  return nullptr;
}

// Drains every queued message for the thread, so a page that was just hidden or destroyed has its
// pending messages handled before work continues.
void DialogRegistry::PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::unique_ptr<TPoolTemplate> DialogRegistry::Create(const Text& path) {
  // The scope covers both construction and rule reading, and the folder is restored on return or
  // on a caught error.
  DefinitionFolderScope folder(path);
  try {
    auto form = std::make_unique<TPoolTemplate>(path, context_, layoutDpi_);
    form->SetRules(ReadRules(path));
    return form;
  } catch (const EEngineError& error) {
    lastError_ = error.Message();
    ExecutionLog().WriteLogLine(lastError_);
    return nullptr;
  }
}

intptr_t DialogRegistry::RegisterDialog(TextView key, TextView definitionPath) {
  Entry* entry = Find(key);
  if (entry == nullptr) {
    // Entries are only removed in StopDialogs, so an entry's index stays valid as the key into
    // paths_.
    entries_.push_back({UpperText(key), nullptr});
    entry = &entries_.back();
  } else if (entry->form) {
    // The old page is hidden before it is destroyed, and the queue is pumped afterwards.
    ShowWindow(entry->form->Handle(), SW_HIDE);
    entry->form.reset();
    PumpMessages();
  }
  const size_t position = static_cast<size_t>(entry - entries_.data());
  paths_.emplace_back(position, Text(definitionPath));
  if (silent_) {
    // Nothing is shown: the definition is only checked.
    const std::optional<std::string> bytes = ReadPageFile(definitionPath);
    try {
      if (!bytes) throw EDialogDefinitionError(u"The dialog definition " + Text(definitionPath) + u" cannot be read");
      ReadDialogDefinition(*bytes);
    } catch (const EEngineError& error) {
      lastError_ = error.Message();
      ExecutionLog().WriteLogLine(lastError_);
      return -1;
    }
    return 0;
  }
  entry->form = Create(Text(definitionPath));
  // Returns the window handle as an integer, or -1 when the page could not be built.
  return entry->form ? reinterpret_cast<intptr_t>(entry->form->Handle()) : -1;
}

TPoolTemplate* DialogRegistry::GetDialog(TextView key, bool freeOthers) {
  Entry* entry = Find(key);
  if (entry == nullptr) return nullptr;
  if (entry->form) return entry->form.get();
  const size_t position = static_cast<size_t>(entry - entries_.data());
  const Text* path = PathOf(position);
  if (path == nullptr) return nullptr;
  // Each failed build frees at most one resident page that is not on screen and then retries. With
  // three resident pages, one of them on screen, there are at most two frees and three build
  // attempts before giving up.
  for (;;) {
    if (std::unique_ptr<TPoolTemplate> form = Create(*path)) {
      entries_[position].form = std::move(form);
      return entries_[position].form.get();
    }
    if (!freeOthers) return nullptr;
    // Make room: free the first resident page that is not on screen.
    bool freed = false;
    for (Entry& other : entries_) {
      if (other.form && other.form->Handle() != currentWindow_) {
        other.form.reset();
        PumpMessages();
        freed = true;
        break;
      }
    }
    if (!freed) return nullptr;
  }
}

void DialogRegistry::BindDialog(TextView key) {
  if (silent_) return;
  if (TPoolTemplate* form = GetDialog(key, true)) form->Bind();
}

void DialogRegistry::UnbindDialog(TextView key) {
  if (silent_) return;
  if (Entry* entry = Find(key); entry != nullptr && entry->form) entry->form->Unbind();
}

// Clearing entries_ destroys every page, and clearing the templates makes the next run record
// design texts anew.
void DialogRegistry::StopDialogs() {
  entries_.clear();
  paths_.clear();
  context_.templates.Clear();
  currentWindow_ = nullptr;
}

}  // namespace quorvex
