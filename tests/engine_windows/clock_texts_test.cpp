// DATE and TIME texts: the user's short date and time formats, including a
// format the user has changed.
#include <gtest/gtest.h>

#include "engine_windows_test_support.h"

namespace quorvex::testing {
namespace {

// A user format set for one test (through the locale settings Windows keeps
// per user) and put back afterwards.
class UserFormatOverride {
 public:
  // The current user value is read into an 80-character buffer before the override. applied_
  // records whether SetLocaleInfoW succeeded, so a test can stop instead of comparing against an
  // unchanged format.
  UserFormatOverride(LCTYPE type, const wchar_t* format) : type_(type) {
    wchar_t old[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type_, old, 80);
    old_ = old;
    applied_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, type_, format) != FALSE;
  }
  // Writes back the saved value whether or not the override applied.
  ~UserFormatOverride() { SetLocaleInfoW(LOCALE_USER_DEFAULT, type_, old_.c_str()); }
  // Copying is deleted so that the saved value is restored only once.
  UserFormatOverride(const UserFormatOverride&) = delete;
  UserFormatOverride& operator=(const UserFormatOverride&) = delete;
  bool Applied() const { return applied_; }

 private:
  LCTYPE type_;
  std::wstring old_;
  bool applied_ = false;
};

// Reference text comes from Windows' own formatting in the user's short date format. A failed call
// leaves the zeroed buffer, which gives an empty string.
std::wstring SystemShortDate(const SYSTEMTIME& time) {
  wchar_t text[80] = {};
  GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text, 80, nullptr);
  return text;
}

std::wstring SystemTime(const SYSTEMTIME& time) {
  wchar_t text[80] = {};
  GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text, 80);
  return text;
}

// This is the same moment as the SYSTEMTIME below. That one is laid out as year, month, day of
// week, day, hour, minute, second, milliseconds, with the day of week left at 0.
constexpr ClockReading kKnownMoment{2031, 11, 23, 14, 5, 9};
constexpr SYSTEMTIME kKnownSystemTime{2031, 11, 0, 23, 14, 5, 9, 0};

class ClockTexts : public ::testing::Test {
 protected:
  TemporaryFolder folder_{L"qvx-clock-texts"};
  EngineState engine_;
  WindowsRunnerHost host_{StartupIn(folder_), engine_};
};

TEST_F(ClockTexts, KnownMomentShowsItsFieldsInTheUsersFormats) {
  const std::wstring date = WideCopy(host_.FormatDate(kKnownMoment));
  const std::wstring time = WideCopy(host_.FormatTime(kKnownMoment));
  EXPECT_EQ(date, SystemShortDate(kKnownSystemTime));
  EXPECT_EQ(time, SystemTime(kKnownSystemTime));
  // The year is searched as "31", which is found in both two-digit and four-digit year formats.
  EXPECT_NE(date.find(L"23"), std::wstring::npos) << date;
  EXPECT_NE(date.find(L"11"), std::wstring::npos) << date;
  EXPECT_NE(date.find(L"31"), std::wstring::npos) << date;
  // Minutes and seconds are expected zero-padded as "05" and "09", which is how the default time
  // formats show them.
  EXPECT_NE(time.find(L"05"), std::wstring::npos) << time;
  EXPECT_NE(time.find(L"09"), std::wstring::npos) << time;
}

TEST_F(ClockTexts, FollowFormatsTheUserHasChanged) {
  // The overrides are destroyed in reverse order. The weekday override on the same short date
  // setting restores "yyyy-MM-dd" first, then this one restores the user's own format.
  const UserFormatOverride shortDate(LOCALE_SSHORTDATE, L"yyyy-MM-dd");
  // Quoted letters are literals in a Windows time format, so 14:05:09 comes out as 14h05m09.
  const UserFormatOverride timeFormat(LOCALE_STIMEFORMAT, L"HH'h'mm'm'ss");
  ASSERT_TRUE(shortDate.Applied() && timeFormat.Applied());
  EXPECT_EQ(host_.FormatDate(kKnownMoment), u"2031-11-23");
  EXPECT_EQ(host_.FormatTime(kKnownMoment), u"14h05m09");
  // A format that names the weekday gets the right one, whatever the reading carried.
  const UserFormatOverride weekday(LOCALE_SSHORTDATE, L"dddd d");
  ASSERT_TRUE(weekday.Applied());
  // The reading's day of week is 0 here, so the expected weekday must come from the date itself.
  EXPECT_EQ(host_.FormatDate(kKnownMoment), u"Sunday 23");
}

TEST_F(ClockTexts, ImpossibleReadingsGiveEmptyTexts) {
  // The cases are month 13, 30 February, hour 25, an all-zero reading and a negative year. Each
  // case must empty both texts, even where only the date part or only the time part is impossible.
  const ClockReading impossible[] = {{2031, 13, 1, 0, 0, 0}, {2031, 2, 30, 0, 0, 0}, {2031, 1, 1, 25, 0, 0},
                                     {0, 0, 0, 0, 0, 0}, {-5, 1, 1, 0, 0, 0}};
  for (const ClockReading& reading : impossible) {
    EXPECT_EQ(host_.FormatDate(reading), u"") << reading.year << "-" << reading.month << "-" << reading.day;
    EXPECT_EQ(host_.FormatTime(reading), u"") << reading.hour;
  }
}

}  // namespace
}  // namespace quorvex::testing
