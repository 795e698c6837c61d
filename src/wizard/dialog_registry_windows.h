// The dialog registry: every page of the run, keyed by its "Display Dialog"
// line, built from its definition at start-up (or on demand when that failed
// or when it was freed to make room for another), with its rules.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "engine/dialog_service.h"
#include "wizard/pool_template_windows.h"

namespace quorvex {

class DialogRegistry final : public DialogService {
 public:
  // A silent run shows no page: registering then only checks that the
  // definition can be read, and no window is made.
  explicit DialogRegistry(bool silent) : silent_(silent) {}
  ~DialogRegistry() override { StopDialogs(); }

  void StartDialogs(TextView supportFolder) override;
  intptr_t RegisterDialog(TextView key, TextView definitionPath) override;
  void BindDialog(TextView key) override;
  void UnbindDialog(TextView key) override;
  void StopDialogs() override;

  // The page of key, re-created when it is not resident; with freeOthers, a
  // page that cannot be made is made after freeing pages that are not on
  // screen, one at a time. Null when it cannot be made.
  TPoolTemplate* GetDialog(TextView key, bool freeOthers);

  PageContext& Context() { return context_; }
  // The window of the page on screen (the wizard's navigation sets it).
  void SetCurrentWindow(HWND window) { currentWindow_ = window; }
  // Why the last page that could not be made failed ("" when none did).
  const Text& LastError() const { return lastError_; }
  // Test-only: pages are laid out for this DPI instead of their monitor's.
  void SetLayoutDpi(unsigned dpi) { layoutDpi_ = dpi; }

 private:
  struct Entry {
    Text key;  // upper-cased
    std::unique_ptr<TPoolTemplate> form;
  };

  Entry* Find(TextView key);
  std::unique_ptr<TPoolTemplate> Create(const Text& path);
  const Text* PathOf(size_t position) const;
  static void PumpMessages();

  bool silent_;
  PageContext context_;
  std::vector<Entry> entries_;
  std::vector<std::pair<size_t, Text>> paths_;
  HWND currentWindow_ = nullptr;
  Text lastError_;
  unsigned layoutDpi_ = 0;
};

}  // namespace quorvex
