/*
 * Answers the system questions that the gathered facts alone can settle, and names OS levels from
 * those facts. AnswerFromFacts checks the question number in a fixed order: number ranges for
 * memory, screen, colour depth and service pack, then the kVersionQuestions table, then a switch.
 * It returns nothing for any other number, so the caller must read the machine for the answer
 * instead. ServicePackNumber, Update1FromBuildLabEx and EffectiveMinorVersion turn raw version
 * texts and numbers into the values that OsFacts carries and that the tests here compare.
 */
#include "commands/system_facts.h"

#include <array>

namespace quorvex {
namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;

// Every yes/no answer from AnswerFromFacts is one of these two literal texts.
Text Bool(bool value) { return value ? Text(u"TRUE") : Text(u"FALSE"); }

bool ScreenAtLeast(const MachineFacts& facts, int32_t width, int32_t height) {
  // Either orientation passes: a 768×1024 screen meets a 1024×768 test because the second clause
  // swaps width and height.
  return (facts.screenWidth >= width && facts.screenHeight >= height) ||
         (facts.screenWidth >= height && facts.screenHeight >= width);
}

// Windows 10 and later: 6.4 or more, with a build past the given one (or a
// version above 10.0, which every such build is).
bool TenWithBuildAfter(const OsFacts& os, uint32_t build) {
  return AtLeast(os, 6, 4) && (os.build > build || AtLeast(os, 10, 1));
}

// True on 6.3 only when update1 is set, and on 6.4 or later whatever the flag says.
bool EightPointOneUpdate1(const OsFacts& os) { return AtLeast(os, 6, 3) && (os.update1 || AtLeast(os, 6, 4)); }

// A row is true when the OS is at least major.minor and, if serverOnly is set, is also a server.
struct VersionQuestion {
  int number;
  uint32_t major;
  uint32_t minor;
  bool serverOnly;
};

// Searched by number only after the range checks in AnswerFromFacts, so a number listed here must
// not also fall in one of those ranges.
constexpr std::array kVersionQuestions{
    VersionQuestion{19, 4, 0, false},  VersionQuestion{20, 4, 10, false}, VersionQuestion{21, 4, 11, false},
    VersionQuestion{22, 4, 90, false}, VersionQuestion{23, 4, 0, false},  VersionQuestion{24, 5, 0, false},
    VersionQuestion{25, 5, 1, false},  VersionQuestion{26, 5, 2, true},   VersionQuestion{69, 6, 0, false},
    VersionQuestion{79, 6, 1, false},  VersionQuestion{81, 6, 1, true},   VersionQuestion{87, 6, 2, false},
    VersionQuestion{88, 6, 2, true},   VersionQuestion{92, 6, 3, false},  VersionQuestion{93, 6, 3, true},
    VersionQuestion{98, 6, 4, false},  VersionQuestion{99, 6, 4, true},
};

}  // namespace

int ServicePackNumber(TextView servicePackText) {
  // Counting down lets "10" win over the "1" it contains: for "Service Pack 10" the result is 10,
  // not 1.
  const TextView text = servicePackText.substr(0, 128);
  for (int n = 10; n >= 1; --n) {
    if (text.find(IntToText(n)) != TextView::npos) return n;
  }
  return 0;
}

bool Update1FromBuildLabEx(TextView buildLabEx) {
  const size_t first = buildLabEx.find(u'.');
  if (first == TextView::npos) return false;
  const size_t second = buildLabEx.find(u'.', first + 1);
  // The text needs at least two dots; with fewer it counts as no Update 1.
  if (second == TextView::npos) return false;
  int64_t number = 0;
  if (!ParseInt64(buildLabEx.substr(first + 1, second - first - 1), number)) return false;
  // The part between the two dots must parse in full: "a.17031.b" gives 17031, which is true, and
  // "a.x.b" gives false.
  return number > 17030;
}

uint32_t EffectiveMinorVersion(bool ntFamily, uint32_t major, uint32_t minor, uint32_t build) {
  // Only non-NT 4.10 with a build above the threshold is changed; every other input keeps its
  // minor unchanged.
  if (!ntFamily && major == 4 && minor == 10 && build > 67766445) return 11;
  return minor;
}

bool AtLeast(const OsFacts& os, uint32_t major, uint32_t minor) {
  // Major decides first: 10.0 is at least 6.4 because 10 > 6, and 6.1 is not at least 6.2.
  return os.major > major || (os.major == major && os.minor >= minor);
}

Text OsLevelName(const OsFacts& os) {
  const auto is = [&os](uint32_t major, uint32_t minor) { return os.major == major && os.minor == minor; };
  if (os.ntFamily) {
    if (is(4, 0)) return u"NT4";
    if (is(5, 0)) return u"2000";
    if (is(5, 1)) return u"XP";
    if (is(5, 2)) return os.server ? u"2003" : u"XP";
    // A 6.0 server is named "2008" only from service pack 1 on; before that it shares the
    // workstation name.
    if (is(6, 0)) return os.server && os.servicePack >= 1 ? u"2008" : u"VISTA";
    if (is(6, 1)) return os.server ? u"2008R2" : u"SEVEN";
    if (is(6, 2)) return os.server ? u"SERVER8" : u"METRO";
    if (is(6, 3)) {
      if (os.server) return os.update1 ? u"SERVER8R2U1" : u"SERVER8R2";
      return os.update1 ? u"METROR2U1" : u"METROR2";
    }
    // Builds are tested from highest to lowest, so 14393 gives TENTHREE: it is above 14392 but not
    // above 15062.
    if (is(6, 4) || is(10, 0)) {
      if (os.server) return u"SERVERTEN";
      if (os.build > 15062) return u"TENFOUR";
      if (os.build > 14392) return u"TENTHREE";
      if (os.build > 10585) return u"TENTWO";
      return u"TEN";
    }
    return u"UNKNOWN";
  }
  // The non-NT names depend on the exact minor, including the 11 that EffectiveMinorVersion
  // produces.
  if (is(4, 0)) return u"95";
  if (is(4, 10)) return u"98";
  if (is(4, 11)) return u"98SE";
  if (is(4, 90)) return u"ME";
  return u"UNKNOWN";
}

std::optional<Text> AnswerFromFacts(int number, const MachineFacts& facts) {
  const OsFacts& os = facts.os;
  if (number >= 1 && number <= 7) {
    // Questions 1–7 double from 32 MB up to 2048 MB, and each allows 2 MB less: question 3 asks
    // for 128 MB and passes with 126 MiB.
    const uint64_t megabytes = uint64_t{32} << (number - 1);
    return Bool(facts.physicalMemoryBytes >= (megabytes - 2) * kMegabyte);
  }
  if (number >= 8 && number <= 12) {
    constexpr std::array<std::array<int32_t, 2>, 5> kScreens{
        {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1440}}};
    // Questions 8–12 index the table from 0, so 9 means 1024×768.
    const auto& [width, height] = kScreens[static_cast<size_t>(number - 8)];
    return Bool(ScreenAtLeast(facts, width, height));
  }
  // Questions 13–16 need 8, 16, 24 or 32 bits per pixel.
  if (number >= 13 && number <= 16) return Bool(facts.bitsPerPixel >= 8 * (number - 12));
  // Questions 27–32 need service pack 1 to 6.
  if (number >= 27 && number <= 32) return Bool(os.servicePack >= number - 26);
  for (const VersionQuestion& question : kVersionQuestions) {
    if (question.number == number) return Bool(AtLeast(os, question.major, question.minor) && (!question.serverOnly || os.server));
  }
  switch (number) {
    case 17: return Bool(!os.ntFamily);
    case 18: return Bool(os.ntFamily);
    case 68: return Bool(os.server);
    case 76: return Bool(os.server && (AtLeast(os, 6, 1) || (os.major == 6 && os.minor == 0 && os.servicePack >= 1)));
    // Adding half a megabyte before dividing rounds to the nearest megabyte: 3.5 MiB gives 4.
    case 84: return IntToText(static_cast<int64_t>((facts.physicalMemoryBytes + kMegabyte / 2) / kMegabyte));
    case 95: return Bool(EightPointOneUpdate1(os));
    case 97: return Bool(EightPointOneUpdate1(os) && os.server);
    case 100: return Bool(TenWithBuildAfter(os, 10585));
    case 101: return Bool(TenWithBuildAfter(os, 14392));
    case 102: return Bool(TenWithBuildAfter(os, 15062));
    case 82: return IntToText(facts.screenWidth);
    case 83: return IntToText(facts.screenHeight);
    // Nothing means the caller has to answer the question by reading the machine.
    default: return std::nullopt;
  }
}

}  // namespace quorvex
