/*
 * Records timed start-up marks and writes them when the trace ends. The constructor anchors one
 * clock reading against the process's creation time. Each later mark adds the elapsed
 * performance-counter time to that anchor. While the trace lives, the execution log's observer
 * sends every log line into Mark.
 */
#include "bootstrap/startup_trace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/execution_log.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

uint64_t FileTimeTicks(const FILETIME& time) {
  // FILETIME holds 100-nanosecond ticks split into two 32-bit halves.
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

Text EnvironmentValue(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  // A size of 0 means the variable is unset, so the path is empty and the trace stays inactive.
  if (size == 0) return Text();
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // The first call's size counts the terminating null and a successful copy's length does not. A
  // value grown between the two calls gives empty text.
  return length < size ? FromWide(value.c_str(), length) : Text();
}

}  // namespace

StartupTrace::StartupTrace() : path_(EnvironmentValue(kStartupTraceVariable)) {
  if (!Active()) return;
  // One anchor against the process's creation time; the performance
  // counter measures from there, finer than the system clock.
  FILETIME creation{}, exit{}, kernel{}, user{}, now{};
  QueryPerformanceFrequency(&frequency_);
  QueryPerformanceCounter(&counterAtStart_);
  GetSystemTimeAsFileTime(&now);
  if (GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
    // Dividing 100-nanosecond ticks by 10000 gives milliseconds: 25,000,000 ticks are 2500 ms. If
    // the call fails, the anchor stays 0.
    millisecondsAtStart_ = static_cast<double>(FileTimeTicks(now) - FileTimeTicks(creation)) / 10000.0;
  }
  ExecutionLog().SetObserver([this](TextView line) { Mark(line); });
}

StartupTrace::~StartupTrace() {
  if (!Active()) return;
  // The observer captures this, so it is detached before the trace is destroyed.
  ExecutionLog().SetObserver({});
  Mark(u"end of the start-up sequence");
  Write();
}

void StartupTrace::Mark(TextView label) {
  if (Active()) marks_.emplace_back(MillisecondsSinceProcessCreation(), Text(label));
}

void StartupTrace::Write() const {
  // An earlier trace file is replaced; if the file cannot be opened, the stream's writes do
  // nothing.
  std::ofstream file(std::filesystem::path(path_), std::ios::binary | std::ios::trunc);
  for (const auto& [milliseconds, label] : marks_) {
    char number[32];
    std::snprintf(number, sizeof number, "%.2f\t", milliseconds);
    file << number << TextToUtf8(label) << '\n';
  }
}

double StartupTrace::MillisecondsSinceProcessCreation() const {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return millisecondsAtStart_ +
         1000.0 * static_cast<double>(counter.QuadPart - counterAtStart_.QuadPart) /
             static_cast<double>(frequency_.QuadPart);
}

}  // namespace quorvex
