// Helpers for the tests that use the real machine under Wine: wide-text
// conversion and a scratch folder named after the test, removed afterwards.
#pragma once

#include <windows.h>

#include <filesystem>

#include "platform/text.h"
#include "platform/wide_text.h"

namespace quorvex::testing {

// A fresh folder below the system's temporary folder; its path ends with a
// backslash.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::filesystem::path(temp) / name;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  Text Path() const { return FromWide(path_.wstring()) + u"\\"; }

 private:
  std::filesystem::path path_;
};

}  // namespace quorvex::testing
