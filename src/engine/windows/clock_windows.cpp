#include "engine/windows/clock_windows.h"

#include <windows.h>

#include <optional>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

// The reading as a SYSTEMTIME with its day of the week filled in (a user
// format may name the day); nothing for a reading Windows rejects.
std::optional<SYSTEMTIME> ToSystemTime(const ClockReading& clock) {
  auto field = [](int32_t value) { return static_cast<WORD>(value < 0 || value > 0xFFFF ? 0xFFFF : value); };
  SYSTEMTIME time{};
  time.wYear = field(clock.year);
  time.wMonth = field(clock.month);
  time.wDay = field(clock.day);
  time.wHour = field(clock.hour);
  time.wMinute = field(clock.minute);
  time.wSecond = field(clock.second);
  FILETIME fileTime;
  SYSTEMTIME normalised;
  if (!SystemTimeToFileTime(&time, &fileTime) || !FileTimeToSystemTime(&fileTime, &normalised)) return std::nullopt;
  return normalised;
}

// Calls a GetDateFormatEx-style function twice: once for the length, once
// for the text.
template <typename Format>
Text FormattedText(Format format) {
  const int length = format(nullptr, 0);
  if (length <= 0) return Text();
  std::wstring buffer(static_cast<size_t>(length), L'\0');
  const int written = format(buffer.data(), length);
  if (written <= 0) return Text();
  return FromWide(buffer.data(), static_cast<size_t>(written - 1));
}

}  // namespace

ClockReading LocalClock() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return ClockReading{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

Text FormatUserShortDate(const ClockReading& clock) {
  const std::optional<SYSTEMTIME> time = ToSystemTime(clock);
  if (!time) return Text();
  return FormattedText([&](wchar_t* buffer, int size) {
    return GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &*time, nullptr, buffer, size, nullptr);
  });
}

Text FormatUserTime(const ClockReading& clock) {
  const std::optional<SYSTEMTIME> time = ToSystemTime(clock);
  if (!time) return Text();
  return FormattedText([&](wchar_t* buffer, int size) {
    return GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &*time, nullptr, buffer, size);
  });
}

}  // namespace quorvex
