// Input masks: how a value is shown in a mask edit, what the variable gets
// back, and what typing, backspace and delete do to the shown text.
#include <gtest/gtest.h>

#include "wizard/edit_mask.h"

namespace quorvex {
namespace {

TEST(EditMask, ValuesAreShownInTheMaskAndReadBackWithTheirLiterals) {
  const struct {
    const char16_t* mask;
    const char16_t* value;
    const char16_t* shown;
    const char16_t* readBack;
  } cases[] = {
      {u"!99/99/0000;1;_", u"", u"__/__/____", u""},
      {u"!99/99/0000;1;_", u"12/05/2024", u"12/05/2024", u"12/05/2024"},
      {u"!99/99/0000;1;_", u"12052024", u"12/05/2024", u"12/05/2024"},
      {u"!99/99/0000;1;_", u"1205", u"12/05/____", u"12/05/"},
      {u"!99/99/0000;1;_", u"12/ 5/2024", u"12/_5/2024", u"12/ 5/2024"},
      {u"!99/99/0000;1;_", u"ab", u"__/__/____", u""},
      {u"!99/99/0000;1;_", u"12/05/20245", u"12/05/2024", u"12/05/2024"},
      {u">LLL-000;0;*", u"abc123", u"ABC-123", u"ABC-123"},
      {u">LL<LL<>LL;0; ", u"aBcDeF", u"ABcdeF", u"ABcdeF"},
      {u"AAAAA-AAAAA;1;_", u"12345-abcde", u"12345-abcde", u"12345-abcde"},
      {u"\\A-00", u"A-42", u"A-42", u"A-42"},
      {u"\\A-00", u"42", u"A-42", u"A-42"},
      {u"(999) 000-0000;1;_", u"5551234567", u"(555) 123-4567", u"(555) 123-4567"},
      {u"#99;1;_", u"-12", u"-12", u"-12"},
      {u"cc;1;_", u"\u00e9!", u"\u00e9!", u"\u00e9!"},
      {u"", u"free text", u"", u""},
  };
  for (const auto& c : cases) {
    const EditMask mask = ParseEditMask(c.mask);
    const Text shown = MaskedText(mask, c.value);
    EXPECT_EQ(shown, c.shown) << TextToUtf8(c.mask) << " / " << TextToUtf8(c.value);
    EXPECT_EQ(MaskedValue(mask, shown), c.readBack) << TextToUtf8(c.mask) << " / " << TextToUtf8(c.value);
    // What the variable holds shows the same again.
    EXPECT_EQ(MaskedText(mask, MaskedValue(mask, shown)), shown) << TextToUtf8(c.mask);
  }
}

TEST(EditMask, TypingFillsOpenPositionsSkipsLiteralsAndRefusesWhatDoesNotFit) {
  const EditMask mask = ParseEditMask(u"!99/99/0000;1;_");
  Text shown = MaskedText(mask, u"");
  size_t caret = 0;
  EXPECT_TRUE(TypeIntoMask(mask, shown, caret, u'1'));
  EXPECT_TRUE(TypeIntoMask(mask, shown, caret, u'2'));
  EXPECT_EQ(caret, 3u);  // past the "/"
  EXPECT_FALSE(TypeIntoMask(mask, shown, caret, u'x'));
  EXPECT_EQ(shown, u"12/__/____");
  for (const char16_t digit : std::u16string_view(u"052024")) EXPECT_TRUE(TypeIntoMask(mask, shown, caret, digit));
  EXPECT_EQ(shown, u"12/05/2024");
  EXPECT_EQ(caret, 10u);
  EXPECT_FALSE(TypeIntoMask(mask, shown, caret, u'9'));  // full
  EraseBeforeCaret(mask, shown, caret);
  EXPECT_EQ(shown, u"12/05/202_");
  EXPECT_EQ(caret, 9u);
  caret = 3;
  EraseBeforeCaret(mask, shown, caret);  // over the literal to the digit before it
  EXPECT_EQ(shown, u"1_/05/202_");
  EXPECT_EQ(caret, 1u);
  EraseRange(mask, shown, 2, 5);
  EXPECT_EQ(shown, u"1_/__/202_");
  EraseRange(mask, shown, 5, 5);  // delete at a literal blanks the next open position
  EXPECT_EQ(shown, u"1_/__/_02_");
  // Typing at a literal goes into the next open position.
  caret = 2;
  EXPECT_TRUE(TypeIntoMask(mask, shown, caret, u'7'));
  EXPECT_EQ(shown, u"1_/7_/_02_");
  EXPECT_EQ(caret, 4u);
}

}  // namespace
}  // namespace quorvex
