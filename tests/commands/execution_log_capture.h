// Sends the execution log to a file for as long as the capture lives, and
// reads back what was written (UTF-16LE, lines ended by CR LF), so a test
// can see the trace lines a command left.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/execution_log.h"
#include "platform/text.h"

namespace quorvex::testing {

class ExecutionLogCapture {
 public:
  explicit ExecutionLogCapture(std::filesystem::path file) : file_(std::move(file)) {
    std::filesystem::remove(file_);
    const std::u16string path = file_.u16string();
    ExecutionLog().SetPath(Text(path.begin(), path.end()));
  }
  ~ExecutionLogCapture() {
    ExecutionLog().SetPath(u"");
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
  ExecutionLogCapture(const ExecutionLogCapture&) = delete;
  ExecutionLogCapture& operator=(const ExecutionLogCapture&) = delete;

  Text Contents() const {
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Text text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }

  bool Contains(TextView line) const { return Contents().find(line) != Text::npos; }

 private:
  std::filesystem::path file_;
};

}  // namespace quorvex::testing
