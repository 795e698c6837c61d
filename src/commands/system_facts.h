// What "Get System Settings" and "Get OS or SP Level" conclude from the
// machine's facts: the version tests, the naming of every Windows version,
// the memory and screen thresholds. The facts themselves are read by the
// Windows side (system_info_commands_windows.cpp); this part decides.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace quorvex {

struct OsFacts {
  bool ntFamily = true;
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  int servicePack = 0;  // ServicePackNumber of the service-pack text
  bool server = false;  // the product type is not a workstation
  bool update1 = false; // Windows 8.1 / Server 2012 R2 with Update 1
};

// The largest n from 10 down to 1 whose decimal text occurs in the first 128
// characters of text; 0 when none does.
int ServicePackNumber(TextView servicePackText);

// Whether a "BuildLabEx" text marks Update 1: the number between its first
// and second "." is greater than 17030. False for anything unreadable.
bool Update1FromBuildLabEx(TextView buildLabEx);

// The Windows 98 family reports Second Edition as 4.10 with a build number
// above 67766445: it counts as minor version 11.
uint32_t EffectiveMinorVersion(bool ntFamily, uint32_t major, uint32_t minor, uint32_t build);

// At least major.minor.
bool AtLeast(const OsFacts& os, uint32_t major, uint32_t minor);

// "Get OS or SP Level" with its name flag set: "XP", "SEVEN", "TENFOUR", ...,
// "UNKNOWN" for a version no rule names.
Text OsLevelName(const OsFacts& os);

// The facts the cheap questions are answered from.
struct MachineFacts {
  OsFacts os;
  uint64_t physicalMemoryBytes = 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  int32_t bitsPerPixel = 0;
};

// The answer to question number when these facts settle it ("TRUE"/"FALSE"
// or a number); nothing for questions that read the machine further.
std::optional<Text> AnswerFromFacts(int number, const MachineFacts& facts);

}  // namespace quorvex
