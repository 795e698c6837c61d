/*
 * Checks the switch texts CompressionPreset builds for each level, encryption flag and processor
 * count, the thread switch ThreadSwitch derives from a dictionary size, how IdentifyPreset maps a
 * text back to a level, and the lower levels FallbackLevels offers on each ladder. Every preset
 * text is the prefix "-ssw -mhe=... -mmt=... " followed by one of the method blocks below.
 * IdentifyPreset therefore recognises only a text built with the same processor count it is given.
 */
#include "media/compression_presets.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// Level 0 stores without compression; levels 1 and 2 differ only in the match finder, hc4 against
// bt4.
constexpr TextView kStore = u"-ms=off -mhc=off -m0=None -m0=Copy ";
constexpr TextView kFast = u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=hc4 -m1fb=64 ";
constexpr TextView kNormal = u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=bt4 -m1fb=64 ";
// Levels 3 and up add two more LZMA2 coders joined to coder 0 by the -mb switches; kHigh and
// kUltra differ only in the first coder's dictionary exponent, 25 against 26.
constexpr TextView kHigh =
    u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=25 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
    u"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";
constexpr TextView kUltra =
    u"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=26 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
    u"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";

TEST(CompressionPresets, BuildsSwitchTextsWithEncryptionAndThreadSwitches) {
  struct Case {
    const char16_t* level;
    bool encryption;
    unsigned processors;
    const char16_t* prefix;
    TextView methods;
  };
  // Encryption switches only -mhe. One processor gives -mmt=off at every level, while levels 0 to
  // 2 take the processor count as it is, so 6 gives -mmt=6.
  const Case cases[] = {
      {u"0", false, 4, u"-ssw -mhe=off -mmt=4 ", kStore},
      {u"1", true, 1, u"-ssw -mhe=on -mmt=off ", kFast},
      {u"2", false, 6, u"-ssw -mhe=off -mmt=6 ", kNormal},
      // The 32 MB dictionary: one thread per processor up to two, then 3.
      {u"3", true, 2, u"-ssw -mhe=on -mmt=2 ", kHigh},
      {u"3", false, 8, u"-ssw -mhe=off -mmt=3 ", kHigh},
      {u"3", false, 1, u"-ssw -mhe=off -mmt=off ", kHigh},
      // The 64 MB dictionary: two threads whatever the count.
      {u"4", false, 16, u"-ssw -mhe=off -mmt=2 ", kUltra},
      {u"5", true, 4, u"-ssw -mhe=on -mmt=2 ", kUltra},
      {u"6", false, 3, u"-ssw -mhe=off -mmt=2 ", kUltra},
      {u"6", false, 1, u"-ssw -mhe=off -mmt=off ", kUltra},
      // Anything else compresses as "4".
      {u"9", false, 4, u"-ssw -mhe=off -mmt=2 ", kUltra},
      {u"", true, 4, u"-ssw -mhe=on -mmt=2 ", kUltra},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(CompressionPreset(test.level, test.encryption, test.processors), Text(test.prefix) + Text(test.methods))
        << TextToUtf8(test.level) << " " << test.encryption << " " << test.processors;
  }
}

TEST(CompressionPresets, ThreadSwitchOfCustomDictionaries) {
  // Exponents 29 and 30 are held to two threads, as the 64 MB preset is, while 24 keeps all eight
  // processors.
  EXPECT_EQ(ThreadSwitch(u"-m1=LZMA2 -m1d=29 ", 8), u"-mmt=2 ");
  EXPECT_EQ(ThreadSwitch(u"-m1=LZMA2 -m1d=30 ", 8), u"-mmt=2 ");
  EXPECT_EQ(ThreadSwitch(u"-m1=LZMA2 -m1d=24 ", 8), u"-mmt=8 ");
}

TEST(CompressionPresets, IdentifiesPresetTexts) {
  struct Case {
    Text switches;
    int level;
    bool encryption;
  };
  const Case cases[] = {
      {CompressionPreset(u"4", true, 4), 4, true},
      {CompressionPreset(u"3", false, 4), 3, false},
      {CompressionPreset(u"2", true, 4), 2, true},
      // 5 and 6 are the same text as 4.
      {CompressionPreset(u"6", false, 4), 4, false},
      {CompressionPreset(u"5", true, 4), 4, true},
      // Letter case does not matter.
      {UpperText(CompressionPreset(u"3", true, 4)), 3, true},
      // Levels 0 and 1, a text built for another processor count and custom
      // switches are not presets.
      {CompressionPreset(u"1", false, 4), 0, false},
      {CompressionPreset(u"0", true, 4), 0, false},
      {CompressionPreset(u"2", false, 8), 0, false},
      {u"-mx=9", 0, false},
      {u"", 0, false},
  };
  for (const Case& test : cases) {
    // IdentifyPreset is asked with 4 processors, so the level 2 text built for 8 carries -mmt=8
    // and is not recognised.
    const PresetIdentity identity = IdentifyPreset(test.switches, 4);
    EXPECT_EQ(identity.level, test.level) << TextToUtf8(test.switches);
    // Encryption means something only for a recognised preset, so unrecognised rows check the
    // level alone.
    if (test.level != 0) {
      EXPECT_EQ(identity.headerEncryption, test.encryption) << TextToUtf8(test.switches);
    }
  }
}

TEST(CompressionPresets, FallbackLadders) {
  struct Case {
    int level;
    LadderKind ladder;
    std::array<Text, 3> expected;
  };
  // In these rows the ladder ends at level 1 on Windows32 and at level 2 on Wow64. Windows32 first
  // steps down one and then two levels, so level 2 gives 1 and then 0.
  const Case cases[] = {
      {4, LadderKind::Windows32, {u"3", u"2", u"1"}},
      {3, LadderKind::Windows32, {u"2", u"1", u"1"}},
      {2, LadderKind::Windows32, {u"1", u"0", u"1"}},
      {6, LadderKind::Windows32, {u"5", u"4", u"1"}},
      {2, LadderKind::Wow64, {u"6", u"5", u"2"}},
      {4, LadderKind::Wow64, {u"6", u"5", u"2"}},
      {5, LadderKind::Wow64, {u"4", u"3", u"2"}},
      {6, LadderKind::Wow64, {u"5", u"4", u"2"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FallbackLevels(test.level, test.ladder), test.expected)
        << test.level << (test.ladder == LadderKind::Wow64 ? " WOW64" : " 32-bit");
  }
}

}  // namespace
}  // namespace quorvex
