/*
 * Tests the pure rules that turn facts about Windows into answers. OsLevelName gives the version
 * names, small parsers read the service pack, Update 1 and the 9x second edition, and
 * AnswerFromFacts answers the numbered Get System Settings questions. The builders Nt, Nine and
 * Facts fill the OsFacts and MachineFacts aggregates, so each case states only what differs from a
 * default machine of 4096 MB with a 1024x768, 32-bit display.
 */
#include "commands/system_facts.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// The aggregate order is ntFamily, major, minor, build, servicePack, server, update1. In the
// braces servicePack therefore comes before server, although the parameters list them the other
// way round.
OsFacts Nt(uint32_t major, uint32_t minor, uint32_t build = 0, bool server = false, int servicePack = 0,
           bool update1 = false) {
  return OsFacts{true, major, minor, build, servicePack, server, update1};
}

// For the 9x family only major and minor are filled; build, service pack and both flags stay zero
// or false.
OsFacts Nine(uint32_t major, uint32_t minor) { return OsFacts{false, major, minor, 0, 0, false, false}; }

TEST(OsLevelName, NamesEveryWindowsVersion) {
  struct Case {
    OsFacts os;
    const char16_t* name;
  };
  // The same version gets different names on server and workstation. On 6.0 a server counts as
  // 2008 only with service pack 1. Windows 10 names switch at builds 10586, 14393 and 15063, and
  // each threshold is tested one build below it and at it. Versions outside the known ranges on
  // either family give UNKNOWN.
  const Case cases[] = {
      {Nt(4, 0), u"NT4"},
      {Nt(5, 0), u"2000"},
      {Nt(5, 1), u"XP"},
      {Nt(5, 2), u"XP"},  // 64-bit Windows XP
      {Nt(5, 2, 3790, true), u"2003"},
      {Nt(6, 0), u"VISTA"},
      {Nt(6, 0, 6001, false, 1), u"VISTA"},
      {Nt(6, 0, 6000, true, 0), u"VISTA"},  // the first server release carries service pack 1
      {Nt(6, 0, 6001, true, 1), u"2008"},
      {Nt(6, 1), u"SEVEN"},
      {Nt(6, 1, 7601, true), u"2008R2"},
      {Nt(6, 2), u"METRO"},
      {Nt(6, 2, 9200, true), u"SERVER8"},
      {Nt(6, 3), u"METROR2"},
      {Nt(6, 3, 9600, false, 0, true), u"METROR2U1"},
      {Nt(6, 3, 9600, true), u"SERVER8R2"},
      {Nt(6, 3, 9600, true, 0, true), u"SERVER8R2U1"},
      {Nt(6, 4, 9841), u"TEN"},
      {Nt(10, 0, 10240), u"TEN"},
      {Nt(10, 0, 10585), u"TEN"},
      {Nt(10, 0, 10586), u"TENTWO"},
      {Nt(10, 0, 14392), u"TENTWO"},
      {Nt(10, 0, 14393), u"TENTHREE"},
      {Nt(10, 0, 15062), u"TENTHREE"},
      {Nt(10, 0, 15063), u"TENFOUR"},
      {Nt(10, 0, 22631), u"TENFOUR"},
      {Nt(10, 0, 15063, true), u"SERVERTEN"},
      {Nt(3, 51), u"UNKNOWN"},
      {Nt(6, 5), u"UNKNOWN"},
      {Nine(4, 0), u"95"},
      {Nine(4, 10), u"98"},
      {Nine(4, 11), u"98SE"},
      {Nine(4, 90), u"ME"},
      {Nine(5, 0), u"UNKNOWN"},
  };
  // The message names the version, build and family, so a failing row can be found without its
  // index.
  for (const Case& c : cases) {
    EXPECT_EQ(OsLevelName(c.os), c.name) << c.os.major << "." << c.os.minor << " build " << c.os.build
                                         << (c.os.server ? " server" : "") << (c.os.ntFamily ? "" : " (9x)");
  }
}

TEST(OsFacts, ReadsServicePackUpdateOneAndSecondEdition) {
  // The number after "Service Pack" is read, and empty text gives 0.
  EXPECT_EQ(ServicePackNumber(u"Service Pack 2"), 2);
  EXPECT_EQ(ServicePackNumber(u""), 0);
  EXPECT_EQ(ServicePackNumber(u"Service Pack 10"), 10);
  // The padding pushes the text past the 128 characters that are examined.
  EXPECT_EQ(ServicePackNumber(Text(128, u' ') + u"Service Pack 3"), 0) << "only the first 128 characters count";

  // Update 1 is recognised from the second dotted field of BuildLabEx: 17031 counts and 17030 does
  // not. A field that is not a number, or a missing field, also gives false.
  EXPECT_TRUE(Update1FromBuildLabEx(u"9600.17031.amd64fre.winblue_gdr.140221-1952"));
  EXPECT_FALSE(Update1FromBuildLabEx(u"9600.17030.amd64fre"));
  EXPECT_FALSE(Update1FromBuildLabEx(u"9600.x.amd64fre"));
  EXPECT_FALSE(Update1FromBuildLabEx(u"9600"));

  // On the 9x family, minor 10 becomes 11 once the build number reaches 67766446, one above the
  // FALSE row. The first argument true marks the NT family, which keeps its minor whatever the
  // build.
  EXPECT_EQ(EffectiveMinorVersion(false, 4, 10, 67766446), 11u);
  EXPECT_EQ(EffectiveMinorVersion(false, 4, 10, 67766445), 10u);
  EXPECT_EQ(EffectiveMinorVersion(true, 4, 10, 67766446), 10u);
}

MachineFacts Facts(OsFacts os, uint64_t memoryMegabytes = 4096, int32_t width = 1024, int32_t height = 768,
                   int32_t bits = 32) {
  // Memory is given in megabytes and stored in bytes, so 4096 becomes 4294967296.
  return MachineFacts{os, memoryMegabytes * 1024 * 1024, width, height, bits};
}

TEST(SystemSettingsAnswers, FollowTheThresholdsOfEachQuestion) {
  struct Case {
    int question;
    MachineFacts facts;
    const char16_t* answer;
  };
  // Rows sit at the edges of thresholds. Question 7 turns true at 2046 MB and question 1 at 30 MB.
  // Question 84 rounds bytes to whole megabytes: 2047.5 MB gives 2048, and one byte less gives
  // 2047. Screen questions accept either orientation, and 82 and 83 report width and height.
  // Question 76 needs a server on 6.0 with service pack 1.
  const Case cases[] = {
      {7, Facts(Nt(10, 0)), u"TRUE"},
      {7, Facts(Nt(10, 0), 2046), u"TRUE"},
      {7, Facts(Nt(10, 0), 2045), u"FALSE"},
      {1, Facts(Nt(10, 0), 30), u"TRUE"},
      {1, Facts(Nt(10, 0), 29), u"FALSE"},
      {84, MachineFacts{Nt(10, 0), 2047 * 1024 * 1024 + 512 * 1024, 0, 0, 0}, u"2048"},
      {84, MachineFacts{Nt(10, 0), 2047 * 1024 * 1024 + 512 * 1024 - 1, 0, 0, 0}, u"2047"},
      {9, Facts(Nt(10, 0), 4096, 1024, 768), u"TRUE"},
      {9, Facts(Nt(10, 0), 4096, 768, 1024), u"TRUE"},  // either orientation
      {10, Facts(Nt(10, 0), 4096, 1024, 768), u"FALSE"},
      {12, Facts(Nt(10, 0), 4096, 1440, 1920), u"TRUE"},
      {15, Facts(Nt(10, 0), 4096, 1, 1, 24), u"TRUE"},
      {16, Facts(Nt(10, 0), 4096, 1, 1, 24), u"FALSE"},
      {82, Facts(Nt(10, 0), 4096, 1366, 768), u"1366"},
      {83, Facts(Nt(10, 0), 4096, 1366, 768), u"768"},
      {17, Facts(Nine(4, 10)), u"TRUE"},
      {18, Facts(Nine(4, 10)), u"FALSE"},
      {20, Facts(Nine(4, 10)), u"TRUE"},
      {21, Facts(Nine(4, 10)), u"FALSE"},
      {25, Facts(Nt(5, 2)), u"TRUE"},
      {26, Facts(Nt(5, 2)), u"FALSE"},  // 64-bit Windows XP is no server
      {26, Facts(Nt(5, 2, 0, true)), u"TRUE"},
      {28, Facts(Nt(5, 1, 0, false, 2)), u"TRUE"},
      {29, Facts(Nt(5, 1, 0, false, 2)), u"FALSE"},
      {68, Facts(Nt(6, 1, 0, true)), u"TRUE"},
      {69, Facts(Nt(5, 2)), u"FALSE"},
      {76, Facts(Nt(6, 0, 0, true, 1)), u"TRUE"},
      {76, Facts(Nt(6, 0, 0, true, 0)), u"FALSE"},
      {76, Facts(Nt(6, 1, 0, false)), u"FALSE"},
      {81, Facts(Nt(6, 2, 0, true)), u"TRUE"},
      {92, Facts(Nt(6, 3)), u"TRUE"},
      {93, Facts(Nt(6, 3)), u"FALSE"},
      {95, Facts(Nt(6, 3)), u"FALSE"},
      {95, Facts(Nt(6, 3, 0, false, 0, true)), u"TRUE"},
      {95, Facts(Nt(10, 0)), u"TRUE"},
      {97, Facts(Nt(10, 0)), u"FALSE"},
      {97, Facts(Nt(10, 0, 0, true)), u"TRUE"},
      {99, Facts(Nt(10, 0, 0, true)), u"TRUE"},
      {100, Facts(Nt(10, 0, 10585)), u"FALSE"},
      {100, Facts(Nt(10, 0, 10586)), u"TRUE"},
      {100, Facts(Nt(10, 1, 100)), u"TRUE"},
      {101, Facts(Nt(10, 0, 14393)), u"TRUE"},
      {102, Facts(Nt(10, 0, 15062)), u"FALSE"},
      {102, Facts(Nt(10, 0, 15063)), u"TRUE"},
      {102, Facts(Nt(6, 3, 20000)), u"FALSE"},
  };
  for (const Case& c : cases) {
    const std::optional<Text> answer = AnswerFromFacts(c.question, c.facts);
    // The assert stops the row loop before an empty optional would be dereferenced.
    ASSERT_TRUE(answer.has_value()) << c.question;
    EXPECT_EQ(*answer, c.answer) << "question " << c.question;
  }
  // AnswerFromFacts returns no value for a question the facts cannot answer.
  EXPECT_FALSE(AnswerFromFacts(60, Facts(Nt(10, 0))).has_value()) << "the user's name is read from the machine";
}

}  // namespace
}  // namespace quorvex
