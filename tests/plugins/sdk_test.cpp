// What plug-in authors get: the sample plug-in run by the host, and the SDK's
// comma text agreeing with the engine's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/comma_text.h"
#include "engine/plugin/plugin_host.h"
#include "engine/variables.h"
#include "platform/wide_text.h"
#include "plugin_test_support.h"
#include "quorvex_plugin_comma_text.hpp"

namespace quorvex {
namespace {

constexpr TextView kSample = u"quorvex_sample_plugin.dll";

class SamplePluginTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearAll(); }
  void TearDown() override { ClearAll(); }
};

// TARGETDIR with and without a trailing backslash must give the same path, so the sample joins the
// two with exactly one separator. SAMPLE_NAME_LENGTH 11 is the length of "read me.txt", and the
// last report is 100 with "Done".
TEST_F(SamplePluginTest, BuildsThePathFromTargetdirAndItsParameter) {
  struct Case {
    const char16_t* targetFolder;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\Program Files\\Sample", u"C:\\Program Files\\Sample\\read me.txt"},
      {u"C:\\Program Files\\Sample\\", u"C:\\Program Files\\Sample\\read me.txt"},
  };
  for (const Case& test : cases) {
    SetVariable(u"TARGETDIR", test.targetFolder, u"Test");
    const PluginCallResult result = CallPlugin(testing::CallOf(kSample, u"read me.txt"));
    ASSERT_EQ(result.status, PluginCallStatus::Completed) << TextToUtf8(result.message);
    EXPECT_EQ(GetVariable(u"SAMPLE_PATH"), test.expected);
    EXPECT_EQ(GetVariable(u"SAMPLE_NAME_LENGTH"), u"11");
    EXPECT_EQ(GetVariable(u"ZARP_thProgress"), u"100");
    EXPECT_EQ(GetVariable(u"ZARP_thProgressText"), u"Done");
  }
}

TEST_F(SamplePluginTest, RefusesAnEmptyParameter) {
  SetVariable(u"TARGETDIR", u"C:\\", u"Test");
  // An empty parameter makes the sample fail, and the failed call stores nothing.
  EXPECT_EQ(CallPlugin(testing::CallOf(kSample, u"")).status, PluginCallStatus::Failed);
  EXPECT_FALSE(VariableExists(u"SAMPLE_PATH"));
}

TEST(SdkCommaText, AgreesWithTheEngine) {
  // The lists cover no items, one or two empty items, and items with blanks, commas, quotes, a
  // tab, letters outside Latin and a line break, which are the cases that need quoting.
  const std::vector<std::vector<Text>> lists = {
      {},
      {u""},
      {u"", u""},
      {u"NAME", u"plain"},
      {u"A", u"with space", u"B", u"comma,inside", u"C", u"\"quoted\"", u"D", u"tab\there"},
      {u"E", u"Gr\u00FC\u00DFe \u4E2D", u"F", u"", u"G", u"line\r\nbreak"},
  };
  // The SDK's encoding must equal the engine's text exactly. Decoding the engine's text must give
  // the items back, so each side reads what the other writes.
  for (const std::vector<Text>& items : lists) {
    const Text engineText = EncodeCommaText(items);
    std::vector<std::wstring> wideItems;
    for (const Text& item : items) wideItems.push_back(WideCopy(item));
    EXPECT_EQ(quorvex_plugin::EncodeCommaText(wideItems), WideCopy(engineText));
    EXPECT_EQ(quorvex_plugin::DecodeCommaText(std::wstring_view(WideCopy(engineText))), wideItems);
  }
  // Texts the engine reads leniently: blanks around items, unquoted blanks
  // ending an item, a trailing comma, an unterminated quote.
  for (const Text& text : {Text(u" A , B"), Text(u"A B,C"), Text(u"A,"), Text(u"\"open,end")}) {
    // For texts the engine accepts but never writes, the SDK's decoder must give the same items as
    // the engine's.
    std::vector<std::wstring> engineItems;
    for (const Text& item : DecodeCommaText(text)) engineItems.push_back(WideCopy(item));
    EXPECT_EQ(quorvex_plugin::DecodeCommaText(std::wstring_view(WideCopy(text))), engineItems) << TextToUtf8(text);
  }
}

TEST(SdkCommaText, AnsiBytesAboveAsciiAreLettersNotBlanks) {
  // The literal is split so that the hex escape ends before "e", which is itself a hex digit.
  // Bytes above 0x7F must pass unquoted and unsplit, as ordinary characters and not as blanks.
  const std::vector<std::string> items = {"NAME", "Gr\xFC\xDF" "e"};
  EXPECT_EQ(quorvex_plugin::EncodeCommaText(items), "NAME,Gr\xFC\xDF" "e");
  EXPECT_EQ(quorvex_plugin::DecodeCommaText(std::string_view("NAME,Gr\xFC\xDF" "e")), items);
}

// Names match without regard to case, and an absent name gives an empty text. A value is never
// taken for a name, so looking up a value's text also gives empty.
TEST(SdkCommaText, FindsVariablesWithoutRegardToCase) {
  const std::vector<std::wstring> pairs = {L"TargetDir", L"C:\\x\\", L"OTHER", L"y"};
  EXPECT_EQ(quorvex_plugin::FindVariable(pairs, std::wstring_view(L"TARGETDIR")), L"C:\\x\\");
  EXPECT_EQ(quorvex_plugin::FindVariable(pairs, std::wstring_view(L"MISSING")), L"");
  EXPECT_EQ(quorvex_plugin::FindVariable(pairs, std::wstring_view(L"C:\\x\\")), L"");
}

}  // namespace
}  // namespace quorvex
