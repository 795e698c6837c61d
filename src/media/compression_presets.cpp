/*
 * Builds a preset's switch text from its level, a header-encryption flag and a thread switch. It
 * recognises a switch text by rebuilding every candidate preset and comparing, and it picks
 * lighter levels to retry with after an out-of-memory failure. The thread switch is part of the
 * text, so IdentifyPreset only matches when it gets the processor count the preset was built with.
 */
#include "media/compression_presets.h"

namespace quorvex {

namespace {

constexpr TextView kStoreSwitches = u"-ms=off -mhc=off -m0=None -m0=Copy ";
constexpr TextView kFastSwitches = u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=hc4 -m1fb=64 ";
constexpr TextView kNormalSwitches = u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=bt4 -m1fb=64 ";
constexpr TextView kHighSwitches =
    u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=25 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
    u"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";
constexpr TextView kUltraSwitches =
    u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=26 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
    u"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";

// The order in which a switch text is compared with the presets.
constexpr int kIdentificationOrder[] = {4, 3, 2, 5, 6};

bool Contains(TextView text, TextView part) { return text.find(part) != TextView::npos; }

}  // namespace

// Any text other than "0" to "3", including "4", "5", "6" and the empty text, gets the ultra
// method switches.
Text PresetMethodSwitches(TextView level) {
  if (level == u"0") return Text(kStoreSwitches);
  if (level == u"1") return Text(kFastSwitches);
  if (level == u"2") return Text(kNormalSwitches);
  if (level == u"3") return Text(kHighSwitches);
  return Text(kUltraSwitches);
}

Text ThreadSwitch(TextView methodSwitches, unsigned processorCount) {
  const Text count = IntToText(processorCount);
  // This also covers a count of 0, which gives "-mmt=off ".
  if (processorCount < 2) return u"-mmt=off ";
  // The three largest dictionaries get 2 threads whatever the count, so 16 processors still give
  // "-mmt=2 ".
  if (Contains(methodSwitches, u"-m1d=26") || Contains(methodSwitches, u"-m1d=29") ||
      Contains(methodSwitches, u"-m1d=30")) {
    return u"-mmt=2 ";
  }
  // With "-m1d=25", 2 processors give "-mmt=2 " and 8 give "-mmt=3 ".
  if (Contains(methodSwitches, u"-m1d=25")) return processorCount < 3 ? u"-mmt=" + count + u" " : u"-mmt=3 ";
  return u"-mmt=" + count + u" ";
}

Text CompressionPreset(TextView level, bool headerEncryption, unsigned processorCount) {
  const Text methods = PresetMethodSwitches(level);
  Text switches = u"-ssw ";
  switches += headerEncryption ? u"-mhe=on " : u"-mhe=off ";
  switches += ThreadSwitch(methods, processorCount);
  switches += methods;
  return switches;
}

PresetIdentity IdentifyPreset(TextView switches, unsigned processorCount) {
  // Levels 0 and 1 are not in the order, so the store and fast presets identify as level 0, which
  // means custom. The comparison is exact apart from case, so one extra space also makes a text
  // custom.
  for (const int level : kIdentificationOrder) {
    const Text levelText = IntToText(level);
    for (const bool encryption : {true, false}) {
      if (EqualsIgnoreCase(switches, CompressionPreset(levelText, encryption, processorCount))) {
        return PresetIdentity{level, encryption};
      }
    }
  }
  // The default is level 0 without header encryption.
  return PresetIdentity{};
}

std::array<Text, 3> FallbackLevels(int level, LadderKind ladder) {
  // Level 4 gives "3", "2", "1". Level 2 gives "1", "0", "1".
  if (ladder == LadderKind::Windows32) return {IntToText(level - 1), IntToText(level - 2), u"1"};
  // Level 3 gives "6", "5", "2".
  if (level <= 4) return {u"6", u"5", u"2"};
  if (level == 6) return {u"5", u"4", u"2"};
  return {u"4", u"3", u"2"};
}

}  // namespace quorvex
