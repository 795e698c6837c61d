/*
 * Keeps one process-wide log whose path, observer and first-write flag share a mutex; each
 * WriteLogLine reopens the file, writes the line as UTF-16LE bytes and closes it.
 */
#include "engine/execution_log.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace quorvex {
namespace {

// UTF-16 little-endian bytes of text and CR LF.
std::string LineBytes(TextView text) {
  std::string bytes;
  bytes.reserve((text.size() + 2) * 2);
  auto put = [&bytes](char16_t unit) {
    // Low byte first gives little-endian order: u'A' (0x0041) becomes 0x41, 0x00.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  };
  for (char16_t unit : text) put(unit);
  put(u'\r');
  put(u'\n');
  return bytes;
}

}  // namespace

void TExecutionLog::SetPath(TextView path) {
  std::lock_guard<std::mutex> guard(lock_);
  if (path_ != path) path_.assign(path);
}

Text TExecutionLog::Path() const {
  std::lock_guard<std::mutex> guard(lock_);
  return path_;
}

void TExecutionLog::SetObserver(LineObserver observer) {
  std::lock_guard<std::mutex> guard(lock_);
  observer_ = std::move(observer);
}

void TExecutionLog::WriteLogLine(TextView text) {
  std::lock_guard<std::mutex> guard(lock_);
  if (observer_) observer_(text);
  if (path_.empty()) return;
  const std::filesystem::path file(path_);
  const std::ios::openmode mode = std::ios::binary | (firstWrite_ ? std::ios::trunc : std::ios::app);
  // The flag clears before the open is checked, so even a failed first open leaves later writes
  // appending.
  firstWrite_ = false;
  std::ofstream stream(file, std::ios::out | mode);
  if (!stream) return;
  const std::string bytes = LineBytes(text);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TExecutionLog& ExecutionLog() {
  // A function-local static is constructed once, on first call, even with several threads.
  static TExecutionLog log;
  return log;
}

}  // namespace quorvex
