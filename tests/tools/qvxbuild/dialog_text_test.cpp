// The text form of dialog definitions: what each way of writing a value
// compiles to, objects and their flags, every fault with its line and
// column, the exact decimal text of floats, the printed layout, and the
// writer's stream for trees the text form never makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "qvxbuild/core/dialog_canonical.h"
#include "qvxbuild/core/dialog_stream_writer.h"
#include "qvxbuild/core/dialog_text_parser.h"
#include "qvxbuild/core/dialog_text_printer.h"
#include "qvxbuild/core/float_text.h"
#include "wizard/dialog_definition.h"
#include "wizard/form_stream_reader.h"

namespace quorvex::builder {
namespace {

// Widens each byte to the UTF-16 unit of the same value, so byte 0xA9 becomes U+00A9. The cast
// through uint8_t stops a signed char from being sign-extended to 0xFFA9. This is the
// byte-to-character mapping given to the printer and to CanonicalDialogTree.
Text Latin1(std::string_view bytes) {
  Text text;
  for (char c : bytes) text += static_cast<char16_t>(static_cast<uint8_t>(c));
  return text;
}

FormValue CompileValue(const std::string& valueText) {
  const FormObject root = ParseDialogText(Utf8ToText("object X: TX\n  P = " + valueText + "\nend\n"));
  EXPECT_EQ(root.properties.size(), 1u);
  return root.properties.empty() ? FormValue() : root.properties[0].value;
}

// Makes an Extended from the first ten bytes of the long double, which is the width these tests
// treat as Extended; the rest of the 16-byte buffer stays zero.
FormValue ExtendedOf(long double value) {
  uint8_t bytes[16] = {};
  std::memcpy(bytes, &value, 10);
  return FormValue::Float(FormValueType::Extended, bytes);
}

// Copies the bytes of a float or double unchanged, for example 45000.25 as a double for a Date or
// 1.5f for a Single, so the value carries that exact bit pattern.
template <typename Float>
FormValue FloatOf(FormValueType type, Float value) {
  uint8_t bytes[sizeof(Float)];
  std::memcpy(bytes, &value, sizeof value);
  return FormValue::Float(type, bytes);
}

// Builds a collection with exactly one item. The defaults (type Null, order 0) are what an item
// written without "[n]" compiles to, while "item [300]" gives Int16 and 300.
FormValue Item(std::vector<FormProperty> properties, FormValueType orderType = FormValueType::Null, int32_t order = 0) {
  FormCollectionItem item;
  item.orderType = orderType;
  item.order = order;
  item.properties = std::move(properties);
  return FormValue::CollectionOf({item});
}

// Integers from -128 to 127 compile to Int8, so most small expected values use this helper.
FormValue Int8(int64_t value) { return FormValue::Integer(FormValueType::Int8, value); }

struct ValueCase {
  std::string text;
  FormValue expected;
};

// The integer width follows the value's range: 128 is past Int8, so Int16; -32769 is below Int16,
// so Int32; $FFFFFFFF is read unsigned as 4294967295, past Int32, so Int64. Currency is scaled by
// 10000, so 1E2c is 100 × 10000 = 1000000. An ASCII string, joined parts included, stays String up
// to 255 bytes and becomes LString at 256. Any character above 127, whether quoted or given by
// code, makes the value Wide, and a surrogate pair given by codes equals the single code point.
TEST(DialogText, EveryWayOfWritingAValueCompilesToItsType) {
  const std::vector<ValueCase> cases = {
      // Integers take the narrowest width.
      {"0", Int8(0)},
      {"-128", Int8(-128)},
      {"128", FormValue::Integer(FormValueType::Int16, 128)},
      {"-32769", FormValue::Integer(FormValueType::Int32, -32769)},
      {"2147483648", FormValue::Integer(FormValueType::Int64, 2147483648LL)},
      {"-9223372036854775808", FormValue::Integer(FormValueType::Int64, std::numeric_limits<int64_t>::min())},
      {"$7F00", FormValue::Integer(FormValueType::Int16, 0x7F00)},
      {"$FFFFFFFF", FormValue::Integer(FormValueType::Int64, 0xFFFFFFFFLL)},
      {"-$10", Int8(-16)},
      // Floats are Extended unless a suffix says otherwise.
      {"1.5", ExtendedOf(1.5L)},
      {"-0.000125", ExtendedOf(-0.000125L)},
      {"6.02E23", ExtendedOf(6.02E23L)},
      {"1e-3", ExtendedOf(1e-3L)},
      {"1.5s", FloatOf(FormValueType::Single, 1.5f)},
      {"2S", FloatOf(FormValueType::Single, 2.0f)},
      {"45000.25d", FloatOf(FormValueType::Date, 45000.25)},
      {"12.3456c", FormValue::Currency(123456)},
      {"-0.5c", FormValue::Currency(-5000)},
      {"1E2c", FormValue::Currency(1000000)},
      {"1.50000E-1c", FormValue::Currency(1500)},
      // Strings: ASCII as ANSI strings (long ones as LString), anything else wide.
      {"''", FormValue::Bytes(FormValueType::String, "")},
      {"'It''s'", FormValue::Bytes(FormValueType::String, "It's")},
      {"'a'#13#10'b'#$41", FormValue::Bytes(FormValueType::String, "a\r\nbA")},
      {"'first' +\n    ' second'", FormValue::Bytes(FormValueType::String, "first second")},
      {"'" + std::string(255, 'a') + "'", FormValue::Bytes(FormValueType::String, std::string(255, 'a'))},
      {"'" + std::string(200, 'b') + "' + '" + std::string(56, 'b') + "'",
       FormValue::Bytes(FormValueType::LString, std::string(256, 'b'))},
      {"'Gr'#252#223'e'", FormValue::Wide(u"Gr\u00FC\u00DFe")},
      {"'\xD0\x9F\xD1\x80\xD0\xB8'", FormValue::Wide(u"\u041F\u0440\u0438")},
      {"#55357#56832", FormValue::Wide(u"\U0001F600")},
      {"#128512", FormValue::Wide(u"\U0001F600")},
      {"'plain ' + #1044", FormValue::Wide(u"plain \u0414")},
      // Names, booleans and nil.
      {"clBtnFace", FormValue::Identifier(u"clBtnFace")},
      {"DataModule1.Source1", FormValue::Identifier(u"DataModule1.Source1")},
      {"true", FormValue::Boolean(true)},
      {"FALSE", FormValue::Boolean(false)},
      {"Nil", FormValue::NilValue()},
      // Sets, lists, collections, binary data.
      {"[]", FormValue::SetOf({})},
      {"[akLeft, akTop]", FormValue::SetOf({u"akLeft", u"akTop"})},
      {"()", FormValue::ListOf({})},
      {"(\n  1\n  'a'\n  (\n    True))",
       FormValue::ListOf({Int8(1), FormValue::Bytes(FormValueType::String, "a"),
                          FormValue::ListOf({FormValue::Boolean(true)})})},
      {"<>", FormValue::CollectionOf({})},
      {"<\n  item\n    Width = 5\n  end>", Item({{u"Width", Int8(5)}})},
      {"<\n  item [300]\n  end>", Item({}, FormValueType::Int16, 300)},
      {"{}", FormValue::Bytes(FormValueType::Binary, "")},
      {"{\n  00ff\n  1A }", FormValue::Bytes(FormValueType::Binary, std::string("\0\xFF\x1A", 3))},
  };
  // SCOPED_TRACE labels each failure with the case's text. Catching DialogTextError makes a
  // compile fault fail only that case, so the remaining cases still run and report.
  for (const ValueCase& test : cases) {
    SCOPED_TRACE(test.text);
    try {
      EXPECT_EQ(CompileValue(test.text), test.expected);
    } catch (const DialogTextError& error) {
      ADD_FAILURE() << TextToUtf8(error.message);
    }
  }
}

// Keywords match without regard to case ("INLINE", "End"), and an object line with only a class
// name leaves the name empty. A child position takes the narrowest integer type: 2 is Int8, and
// 70000 is above the Int16 range, so it is Int32.
TEST(DialogText, ObjectsCarryTheirFlagsPositionsAndChildren) {
  const FormObject root = ParseDialogText(
      u"inherited Page: TPage\n"
      u"  Font.Height = -11\n"
      u"  object Next: TButton [2]\n"
      u"    object TLabel\n"
      u"    end\n"
      u"  end\n"
      u"  INLINE Frame: TFrameX\n"
      u"    inherited Back: TButton [70000]\n"
      u"    end\n"
      u"  End\n"
      u"end\n");
  // The root has no "[n]", so only the inherited flag is set.
  EXPECT_EQ(root.filerFlags, kFormInherited);
  EXPECT_EQ(root.name, u"Page");
  ASSERT_EQ(root.properties.size(), 1u);
  EXPECT_EQ(root.properties[0].name, u"Font.Height");
  ASSERT_EQ(root.children.size(), 2u);
  const FormObject& next = root.children[0];
  EXPECT_EQ(next.filerFlags, kFormChildPosition);
  EXPECT_EQ(next.childPosition, 2);
  EXPECT_EQ(next.childPositionType, FormValueType::Int8);
  ASSERT_EQ(next.children.size(), 1u);
  EXPECT_EQ(next.children[0].className, u"TLabel");
  EXPECT_EQ(next.children[0].name, u"");
  const FormObject& frame = root.children[1];
  EXPECT_EQ(frame.filerFlags, kFormInline);
  ASSERT_EQ(frame.children.size(), 1u);
  EXPECT_EQ(frame.children[0].filerFlags, kFormInherited | kFormChildPosition);
  EXPECT_EQ(frame.children[0].childPositionType, FormValueType::Int32);
}

// Line and column count from 1. The message only needs to appear somewhere in the reported text,
// so a case can quote just its start.
struct FaultCase {
  std::string text;
  int line;
  int column;
  std::string message;
};

// Opens depth unnamed objects, one per line, then closes them all. The last "object" line is line
// depth, which is where the too-deep fault is expected for kMaxFormNesting + 1.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "object TX\n";
  for (int i = 0; i < depth; ++i) text += "end\n";
  return text;
}

// Positions are exact. In "  Caption = 'abc" the line is 16 characters long, so the unclosed
// string is reported at column 17, just past its end. The decimal overflow is reported at the
// number's first column (9, after "  Tag = "), and the hexadecimal one at column 25, the last of
// its 16 digits. Input that ends early is reported at column 1 of the following line, and empty
// input at 1, 1.
TEST(DialogText, FaultsAreReportedWithLineAndColumn) {
  const std::string head = "object X: TX\n";
  const std::vector<FaultCase> cases = {
      {"", 1, 1, "a dialog definition starts with \"object\", \"inherited\" or \"inline\""},
      {"Caption = 'x'\n", 1, 1, "a dialog definition starts with"},
      {head + "  Caption = 'abc\nend\n", 2, 17, "a string is not closed before the end of the line"},
      {head + "  Caption = 'a'#\nend\n", 2, 17, "\"#\" is not followed by a character code"},
      {head + "  Caption = #1114112\nend\n", 2, 20, "a character code above 1114111"},
      {head + "  Caption = 'a' + 5\nend\n", 2, 19, "expected a string after \"+\""},
      {head + "  Tag = 9223372036854775808\nend\n", 2, 9, "the integer 9223372036854775808 does not fit 64 bits"},
      {head + "  Tag = $8000000000000000\nend\n", 2, 25, "the number is too large for a 64-bit integer"},
      {head + "  Tag = $\nend\n", 2, 10, "\"$\" is not followed by hexadecimal digits"},
      {head + "  Tag = 12px\nend\n", 2, 11, "a number runs into \"p\""},
      {head + "  Tag = 1.\nend\n", 2, 10, "a number runs into \".\""},
      {head + "  Size = 1E5000\nend\n", 2, 10, "the number 1E5000 is out of range"},
      {head + "  Size = 1E39s\nend\n", 2, 10, "the number 1E39 is out of range for a single float"},
      {head + "  Price = 1.23456c\nend\n", 2, 11, "the currency amount 1.23456 needs more than four decimals"},
      {head + "  Price = 1E20c\nend\n", 2, 11, "needs more than four decimals or 64 bits"},
      {head + "  Data = {0A1}\nend\n", 2, 14, "binary data has an odd number of hexadecimal digits"},
      {head + "  Data = {0G}\nend\n", 2, 12, "binary data holds \"G\", which is not a hexadecimal digit"},
      {head + "  Data = {00\n", 3, 1, "binary data is not closed with \"}\""},
      {head + "  Style = [a.b]\nend\n", 2, 12, "\"a.b\" is not a valid name here"},
      {head + "  Style = [a b]\nend\n", 2, 14, "expected \",\""},
      {head + "  Items = < 1 >\nend\n", 2, 13, "expected \"item\" or \">\" in a collection"},
      {head + "  Items = <\n    item\n      5\n    end>\nend\n", 4, 7, "expected a property or \"end\" in a collection item"},
      {head + "  Caption 'x'\nend\n", 2, 11, "expected \"=\""},
      {head + "  Caption =\n", 3, 1, "expected a value"},
      {head + "  Object.Tag = 1\nend\n", 2, 3, "a property name cannot start with the reserved word \"Object\""},
      {head + "  " + std::string(256, 'N') + " = 1\nend\n", 2, 3, "a name is longer than 255 bytes"},
      {head + "  Tag = @\nend\n", 2, 9, "unexpected character \"@\""},
      {head + "  5 = 1\nend\n", 2, 3, "expected a property, an object or \"end\""},
      {head + "  object B: TX [4294967296]\n  end\nend\n", 2, 17, "a child position must fit 32 bits"},
      {head + "  object B.C: TX\n  end\nend\n", 2, 10, "\"B.C\" is not a valid name here"},
      {head + "end\nobject Y: TX\nend\n", 3, 1, "text after the \"end\" of the form"},
      {head, 2, 1, "expected a property, an object or \"end\""},
      {Nested(kMaxFormNesting + 1), kMaxFormNesting + 1, 1, "objects and values are nested more than 64 deep"},
  };
  // The trace is cut to 60 characters because some cases are hundreds of characters long.
  for (const FaultCase& test : cases) {
    SCOPED_TRACE(test.text.substr(0, 60));
    try {
      ParseDialogText(Utf8ToText(test.text));
      ADD_FAILURE() << "compiled without a fault";
    } catch (const DialogTextError& error) {
      EXPECT_EQ(error.line, test.line);
      EXPECT_EQ(error.column, test.column);
      EXPECT_NE(TextToUtf8(error.message).find(test.message), std::string::npos) << TextToUtf8(error.message);
    }
  }
}

TEST(DialogText, NestingUpToTheReadersLimitCompilesAndReadsBack) {
  // The compiler counts levels as the engine's reader does: what it takes,
  // the reader takes.
  const auto lists = [](int depth) {
    // Builds depth opening parentheses followed by as many closing ones, as the value of P inside
    // one object.
    return "object X: TX\n  P = " + std::string(static_cast<size_t>(depth), '(') +
           std::string(static_cast<size_t>(depth), ')') + "\nend\n";
  };
  // The enclosing object counts as one level, so kMaxFormNesting - 1 lists inside it is the
  // deepest accepted. Writing and reading the tree back shows the reader takes that depth too, and
  // one more list level is refused.
  const FormObject deepest = ParseDialogText(Utf8ToText(lists(kMaxFormNesting - 1)));
  EXPECT_EQ(ReadDialogDefinition(WriteDialogDefinition(deepest)), deepest);
  // kMaxFormNesting objects, one level each, is accepted as well; the fault cases refuse
  // kMaxFormNesting + 1.
  const FormObject deepestObjects = ParseDialogText(Utf8ToText(Nested(kMaxFormNesting)));
  EXPECT_EQ(ReadDialogDefinition(WriteDialogDefinition(deepestObjects)), deepestObjects);
  EXPECT_THROW(ParseDialogText(Utf8ToText(lists(kMaxFormNesting))), DialogTextError);
}

// Whole values keep ".0" (as in 1.0) so the text is not read back as an integer, and -0.0 keeps
// its sign. Exponents use a capital E and no plus sign. Each text must parse back to exactly the
// same bytes.
TEST(DialogText, FloatsPrintAsTheShortestTextThatGivesTheSameBits) {
  const std::vector<std::pair<long double, std::string>> extended = {
      {1.5L, "1.5"},
      {1.0L, "1.0"},
      {-0.0L, "-0.0"},
      {-0.000125L, "-0.000125"},
      {6.02E23L, "6.02E23"},
      {0.1L, "0.1"},
      {std::numeric_limits<long double>::max(), "1.189731495357231765E4932"},
      {std::numeric_limits<long double>::denorm_min(), "4E-4951"},
  };
  for (const auto& [value, text] : extended) {
    SCOPED_TRACE(text);
    // The buffer is zeroed and then filled with bytes.size() bytes of the long double, the same
    // layout ExtendedOf uses.
    ExtendedBytes bytes{};
    std::memcpy(bytes.data(), &value, bytes.size());
    EXPECT_EQ(FormatExtended(bytes), text);
    EXPECT_EQ(ParseExtended(text), bytes);
  }
  // 1/3 needs every digit an Extended has.
  ExtendedBytes third{};
  // The digits of 1/3 are not spelled out; the test only checks that some text exists and reads
  // back to the same bytes.
  const long double oneThird = 1.0L / 3;
  std::memcpy(third.data(), &oneThird, third.size());
  const std::optional<std::string> thirdText = FormatExtended(third);
  ASSERT_TRUE(thirdText);
  EXPECT_EQ(ParseExtended(*thirdText), third);

  // FormatSingle and FormatDouble take the bit pattern as an integer. The value 0.1 gives "0.1" at
  // either width, since each picks the shortest text for its own width.
  EXPECT_EQ(FormatSingle(0x3DCCCCCD), "0.1");  // 0.1f
  EXPECT_EQ(FormatDouble(0x3FB999999999999A), "0.1");
  EXPECT_EQ(FormatDouble(0x4000000000000000), "2.0");

  // No text gives back an infinity, a NaN or an encoding the floating-point
  // unit does not take as a number.
  const ExtendedBytes infinity = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
  const ExtendedBytes unnormal = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};  // integer bit missing
  EXPECT_FALSE(FormatExtended(infinity));
  EXPECT_FALSE(FormatExtended(unnormal));
  EXPECT_FALSE(FormatSingle(0x7FC00000));
  EXPECT_FALSE(FormatDouble(0xFFF0000000000000));
  // ParseExtended returns an empty optional for text that is not a single number, and for "inf",
  // since no text may give an infinity.
  EXPECT_FALSE(ParseExtended("1.5.1"));
  EXPECT_FALSE(ParseExtended("inf"));
}

// The expected text shows the layout rules. Quotes inside a string are doubled. A character above
// 127 leaves the quotes as #code: byte 0xA9 read through Latin1 is #169, and the Utf8String bytes
// C3 BC are #252. Currency -123450 is -123450 / 10000 = -12.345, with trailing zeros dropped. A
// long string breaks with " +" onto a line indented two more. Binary data runs 32 bytes (64
// digits) per line. A child without properties prints its "end" straight away.
TEST(DialogText, PrintsInTheLayoutOfFormFiles) {
  FormObject root;
  root.className = u"TPage";
  root.name = u"Page";
  root.filerFlags = kFormInherited;
  root.properties = {
      {u"Caption", FormValue::Bytes(FormValueType::String, "It's \xA9 1999")},
      {u"Hint", FormValue::Wide(u"\u041F" + Text(70, u'x'))},
      {u"Price", FormValue::Currency(-123450)},
      {u"Lines.Strings", FormValue::ListOf({FormValue::Bytes(FormValueType::Utf8String, "\xC3\xBC"), Int8(-3)})},
      {u"Glyph.Data", FormValue::Bytes(FormValueType::Binary, std::string(33, '\x5A'))},
      {u"Columns", Item({{u"Width", FormValue::Integer(FormValueType::Int32, 5)}}, FormValueType::Int8, 2)},
  };
  FormObject button;
  button.className = u"TButton";
  button.name = u"Next";
  button.filerFlags = kFormChildPosition | kFormInline;
  button.childPosition = 1;
  button.childPositionType = FormValueType::Int32;
  root.children = {button};
  EXPECT_EQ(PrintDialogText(root, Latin1),
            u"inherited Page: TPage\n"
            u"  Caption = 'It''s '#169' 1999'\n"
            u"  Hint = #1055'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\n"
            u"    'xxxxxxx'\n"
            u"  Price = -12.345c\n"
            u"  Lines.Strings = (\n"
            u"    #252\n"
            u"    -3)\n"
            u"  Glyph.Data = {\n"
            u"    5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A\n"
            u"    5A}\n"
            u"  Columns = <\n"
            u"    item [2]\n"
            u"      Width = 5\n"
            u"    end>\n"
            u"  inline Next: TButton [1]\n"
            u"  end\n"
            u"end\n");
  // What that text compiles to is the canonical tree: narrowest integers,
  // strings by content.
  EXPECT_EQ(ParseDialogText(PrintDialogText(root, Latin1)), CanonicalDialogTree(root, Latin1));
}

TEST(DialogText, DoublesPrintAsTheExtendedOfTheSameValue) {
  // "0.1" is the shortest text of the double nearest 0.1, but as an
  // Extended it is nearer 0.1 still: the text must carry more digits.
  FormObject root;
  root.className = u"TX";
  root.properties = {{u"Ratio", FloatOf(FormValueType::Double, 0.1)}};
  // Printing a Double gives Extended text, so the compiled value is an Extended holding the
  // double's own value.
  const FormObject compiled = ParseDialogText(PrintDialogText(root, Latin1));
  EXPECT_EQ(compiled, CanonicalDialogTree(root, Latin1));
  ASSERT_EQ(compiled.properties.at(0).value.type, FormValueType::Extended);
  EXPECT_EQ(compiled.properties[0].value.FloatValue(), 0.1);
  // This is not the Extended nearest to 0.1: the printed digits give exactly the double's value,
  // whose bits differ.
  EXPECT_NE(compiled.properties[0].value, ExtendedOf(0.1L));
}

// Printing refuses a NaN with EDialogPrintError. The message gives the property name and the path
// of the objects that own it, root first, joined by dots.
TEST(DialogText, ValuesWithoutATextFormAreRefusedNamingTheProperty) {
  FormObject root;
  root.className = u"TPage";
  root.name = u"Page";
  FormObject gauge;
  gauge.className = u"TGauge";
  gauge.name = u"Gauge1";
  gauge.properties = {{u"Ratio", FloatOf(FormValueType::Double, std::numeric_limits<double>::quiet_NaN())}};
  root.children = {gauge};
  try {
    PrintDialogText(root, Latin1);
    ADD_FAILURE() << "printed a NaN";
  } catch (const EDialogPrintError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The property Ratio of Page.Gauge1 cannot be written as text: it is not a finite number.");
  }
}

TEST(DialogStreamWriter, WritesEveryTypeAsCarriedAndTheReaderGetsItBack) {
  // Widths and string types the text form would not choose are kept.
  FormObject root;
  root.className = u"TX";
  root.properties = {
      {u"A", FormValue::Integer(FormValueType::Int32, 1)},
      {u"B", FormValue::Bytes(FormValueType::LString, "short")},
      {u"C", FormValue::Bytes(FormValueType::Utf8String, "\xC3\xBC")},
      {u"D", FloatOf(FormValueType::Double, 0.1)},
      {u"E", Item({{u"F", FormValue::Identifier(u"True")}}, FormValueType::Int32, 1)},
  };
  FormObject child;
  child.className = u"TY";
  child.name = u"Y";
  child.filerFlags = kFormChildPosition | 8;  // a flag the text form cannot say is kept too
  child.childPositionType = FormValueType::Int16;
  child.childPosition = 4;
  root.children = {child};
  // WriteDialogDefinition wraps the stream in a resource file, whose header bytes are checked
  // below. The reader must give back this tree unchanged.
  const std::string definition = WriteDialogDefinition(root);
  EXPECT_EQ(ReadDialogDefinition(definition), root);
  // The 32-bit resource file: the empty entry, then RCDATA named "TX".
  EXPECT_EQ(definition.substr(0, 8), std::string("\0\0\0\0\x20\0\0\0", 8));
  EXPECT_EQ(definition.substr(40, 12), std::string("\xFF\xFF\x0A\0T\0X\0\0\0\0\0", 12));
  EXPECT_EQ(definition.size() % 4, 0u);
}

TEST(DialogStreamWriter, ClassNamesWhoseLengthLooksLikeTheFlagsPrefixReadBack) {
  // A length byte of 240 or more has the four high bits of the flags prefix.
  for (const size_t length : {size_t{239}, size_t{240}, size_t{255}}) {
    // 239 is just below the flags-prefix range, and 240 and 255 are its two ends. The root has no
    // flags and the child has a position, so each length is written both without and with a flags
    // prefix in front of it.
    SCOPED_TRACE(length);
    FormObject root;
    root.className = Text(length, u'T');
    FormObject child;
    child.className = Text(length, u'C');
    child.filerFlags = kFormChildPosition;
    child.childPositionType = FormValueType::Int8;
    child.childPosition = 2;
    root.children = {child};
    EXPECT_EQ(ReadDialogDefinition(WriteDialogDefinition(root)), root);
  }
}

// Each case is a one-property tree given to WriteFormStream. The writer must throw EEngineError
// with a message containing the given phrase, and returning normally fails the case.
TEST(DialogStreamWriter, RefusesTreesNoStreamCanCarry) {
  const auto refuses = [](const FormProperty& property, const char* what) {
    FormObject root;
    root.className = u"TX";
    root.properties = {property};
    try {
      WriteFormStream(root);
      ADD_FAILURE() << "wrote " << what;
    } catch (const EEngineError& error) {
      EXPECT_NE(std::string(error.what()).find(what), std::string::npos) << error.what();
    }
  };
  refuses({u"P", FormValue::Bytes(FormValueType::String, std::string(256, 'a'))}, "a short string over 255 bytes");
  // Int8 holds -128 to 127, so 200 does not fit.
  refuses({u"P", FormValue::Integer(FormValueType::Int8, 200)}, "the integer 200 does not fit its type");
  refuses({u"P", FormValue::Identifier(Text(256, u'a'))}, "an identifier over 255 bytes");
  refuses({u"", Int8(1)}, "a property without a name");
  FormValue null;
  null.type = FormValueType::Null;
  refuses({u"P", null}, "a value of type 0");
}

}  // namespace
}  // namespace quorvex::builder
