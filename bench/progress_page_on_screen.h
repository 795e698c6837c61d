// The default progress page (tools/qvxbuild/dialogs/progress.dfm, compiled
// by the builder into a private support folder) shown without waiting, as
// "Display Dialog(Progress, , FALSE)" leaves it while a worker runs: for
// benchmarks that measure what the page costs and how quickly it answers.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/command_context.h"
#include "engine/workers/waiting_display.h"
#include "platform/wide_text.h"
#include "qvxbuild/core/dialog_source.h"
#include "wizard/dialog_registry_windows.h"
#include "wizard/wizard_pages_windows.h"

namespace quorvex::bench {

class ProgressPageOnScreen {
 public:
  explicit ProgressPageOnScreen(EngineState& engine) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    folder_ = std::wstring(temp) + L"quorvex-progress-page-bench";
    std::filesystem::create_directories(folder_);
    std::ifstream source(std::filesystem::path(QVX_DEFAULT_DIALOGS "/progress.dfm"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    std::vector<builder::SourceError> errors;
    const std::optional<std::string> compiled = builder::CompileDialogSource(text, u"progress", errors);
    if (!compiled) throw std::runtime_error("the progress page cannot be compiled");
    std::ofstream(std::filesystem::path(folder_ + L"\\progress.dfm"), std::ios::binary) << *compiled;
    registry_.StartDialogs(FromWide(folder_ + L"\\"));
    registry_.RegisterDialog(u"1", FromWide(folder_ + L"\\progress.dfm"));
    pages_ = std::make_unique<WindowsWizardPages>(registry_, engine, host_, taskbar_);
  }
  ~ProgressPageOnScreen() {
    Hide();
    pages_.reset();
    registry_.StopDialogs();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ProgressPageOnScreen(const ProgressPageOnScreen&) = delete;
  ProgressPageOnScreen& operator=(const ProgressPageOnScreen&) = delete;

  HWND Show() {
    registry_.BindDialog(u"1");
    window_ = reinterpret_cast<HWND>(pages_->ShowDialog(u"1", false).window);
    return window_;
  }
  void Hide() {
    if (window_ == nullptr) return;
    pages_->HideCurrentDialog();
    window_ = nullptr;
  }
  // What waiting commands wake and where the display goes (page or none).
  WindowsWizardPages& Pages() { return *pages_; }

 private:
  class NoHost final : public WaitingDisplay {
   public:
    void* PageWindow() override { return nullptr; }
    void* ApplicationWindow() override { return nullptr; }
    void ShowSetupCancelled() override {}
  };

  std::wstring folder_;
  DialogRegistry registry_{false};
  NoHost host_;
  WindowsTaskbar taskbar_;
  std::unique_ptr<WindowsWizardPages> pages_;
  HWND window_ = nullptr;
};

}  // namespace quorvex::bench
