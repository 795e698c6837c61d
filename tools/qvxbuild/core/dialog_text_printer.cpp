#include "qvxbuild/core/dialog_text_printer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "qvxbuild/core/float_text.h"

namespace quorvex::builder {
namespace {

// Strings longer than this are cut into parts of this many characters.
constexpr size_t kStringPartLength = 64;
// Bytes of binary data per line (two hexadecimal digits each).
constexpr size_t kBinaryBytesPerLine = 32;

uint64_t LittleEndian(const uint8_t* bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

Text Indent(int level) { return Text(static_cast<size_t>(level) * 2, u' '); }

// One part of a string: printable ASCII inside quotes (a quote doubled),
// every other character as #N.
Text StringPart(TextView text) {
  Text out;
  bool quoted = false;
  for (const char16_t unit : text) {
    const bool printable = unit >= 0x20 && unit < 0x7F;
    if (printable != quoted) {
      out += u'\'';
      quoted = printable;
    }
    if (!printable) {
      out += u'#' + IntToText(unit);
    } else {
      out += unit;
      if (unit == u'\'') out += u'\'';
    }
  }
  if (quoted) out += u'\'';
  return out.empty() ? Text(u"''") : out;
}

// The currency amount of ten-thousandths as exact decimal text.
Text CurrencyText(int64_t tenThousandths) {
  const bool negative = tenThousandths < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(tenThousandths) : static_cast<uint64_t>(tenThousandths);
  Text text = AsciiText(std::to_string(magnitude / 10000));
  Text fraction = AsciiText(std::to_string(10000 + magnitude % 10000)).substr(1);
  while (!fraction.empty() && fraction.back() == u'0') fraction.pop_back();
  if (!fraction.empty()) text += u'.' + fraction;
  return (negative ? u"-" : u"") + text;
}

class DialogPrinter {
 public:
  explicit DialogPrinter(AnsiDecoder decodeAnsi) : decodeAnsi_(decodeAnsi) {}

  Text Print(const FormObject& root) {
    PrintObject(root, 0);
    return std::move(out_);
  }

 private:
  void PrintObject(const FormObject& object, int level) {
    path_.push_back(object.name.empty() ? object.className : object.name);
    out_ += Indent(level);
    out_ += object.IsInherited() ? u"inherited " : object.IsInline() ? u"inline " : u"object ";
    if (!object.name.empty()) out_ += object.name + u": ";
    out_ += object.className;
    if (object.HasChildPosition()) out_ += u" [" + IntToText(object.childPosition) + u"]";
    out_ += u'\n';
    for (const FormProperty& property : object.properties) PrintProperty(property, level + 1);
    for (const FormObject& child : object.children) PrintObject(child, level + 1);
    out_ += Indent(level) + u"end\n";
    path_.pop_back();
  }

  void PrintProperty(const FormProperty& property, int level) {
    property_ = property.name;
    out_ += Indent(level) + property.name + u" = ";
    PrintValue(property.value, level);
    out_ += u'\n';
  }

  // Writes a value where the line stands (after "Name = ", or on a line of
  // its own in a list); what continues on further lines is indented one
  // level deeper than level, the level of the line it starts on.
  void PrintValue(const FormValue& value, int level) {
    switch (value.type) {
      case FormValueType::List:
        out_ += u'(';
        for (const FormValue& item : value.list) {
          out_ += u'\n' + Indent(level + 1);
          PrintValue(item, level + 1);
        }
        out_ += u')';
        return;
      case FormValueType::Collection:
        PrintCollection(value, level);
        return;
      case FormValueType::Binary:
        PrintBinary(value.bytes, level);
        return;
      default:
        break;
    }
    if (value.IsString()) {
      PrintString(value.StringText(decodeAnsi_), level);
      return;
    }
    out_ += ScalarText(value);
  }

  Text ScalarText(const FormValue& value) const {
    switch (value.type) {
      case FormValueType::Int8:
      case FormValueType::Int16:
      case FormValueType::Int32:
      case FormValueType::Int64:
        return IntToText(value.integer);
      case FormValueType::Extended: {
        ExtendedBytes bytes;
        std::copy(value.floatBytes.begin(), value.floatBytes.end(), bytes.begin());
        return FloatText(FormatExtended(bytes), u"");
      }
      case FormValueType::Double:
        // The text form has no 64-bit float: the text must give the Extended
        // of the same value, which the shortest text for a double need not.
        return FloatText(FormatExtended(ExtendedFromDouble(LittleEndian(value.floatBytes.data(), 8))), u"");
      case FormValueType::Date:
        return FloatText(FormatDouble(LittleEndian(value.floatBytes.data(), 8)), u"d");
      case FormValueType::Single:
        return FloatText(FormatSingle(static_cast<uint32_t>(LittleEndian(value.floatBytes.data(), 4))), u"s");
      case FormValueType::Currency:
        return CurrencyText(value.integer) + u"c";
      case FormValueType::Ident:
        return value.text;
      case FormValueType::False:
        return u"False";
      case FormValueType::True:
        return u"True";
      case FormValueType::Nil:
        return u"nil";
      case FormValueType::Set: {
        Text text = u"[";
        for (size_t i = 0; i < value.setElements.size(); ++i) text += (i ? u", " : u"") + value.setElements[i];
        return text + u"]";
      }
      default:
        Refuse(u"it has no text form (value type " + IntToText(static_cast<int>(value.type)) + u")");
    }
  }

  Text FloatText(const std::optional<std::string>& text, TextView suffix) const {
    if (!text) Refuse(u"it is not a finite number");
    return AsciiText(*text) + Text(suffix);
  }

  // A long string is cut into parts joined with "+", each further part on
  // a line of its own.
  void PrintString(const Text& text, int level) {
    size_t start = 0;
    do {
      size_t length = std::min(kStringPartLength, text.size() - start);
      // A surrogate pair stays in one part.
      if (start + length < text.size() && text[start + length - 1] >= 0xD800 && text[start + length - 1] <= 0xDBFF) {
        ++length;
      }
      if (start > 0) out_ += u" +\n" + Indent(level + 1);
      out_ += StringPart(TextView(text).substr(start, length));
      start += length;
    } while (start < text.size());
  }

  void PrintBinary(const std::string& bytes, int level) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    out_ += u'{';
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i % kBinaryBytesPerLine == 0) out_ += u'\n' + Indent(level + 1);
      const auto byte = static_cast<uint8_t>(bytes[i]);
      out_ += kDigits[byte >> 4];
      out_ += kDigits[byte & 0xF];
    }
    out_ += u'}';
  }

  void PrintCollection(const FormValue& value, int level) {
    out_ += u'<';
    const Text owner = property_;
    for (const FormCollectionItem& item : value.collection) {
      out_ += u'\n' + Indent(level + 1) + u"item";
      if (item.HasOrder()) out_ += u" [" + IntToText(item.order) + u"]";
      out_ += u'\n';
      for (const FormProperty& property : item.properties) PrintProperty(property, level + 2);
      out_ += Indent(level + 1) + u"end";
      property_ = owner;
    }
    out_ += u'>';
  }

  [[noreturn]] void Refuse(const Text& why) const {
    Text where;
    for (const Text& name : path_) where += (where.empty() ? u"" : u".") + name;
    throw EDialogPrintError(u"The property " + property_ + u" of " + where + u" cannot be written as text: " + why +
                            u".");
  }

  AnsiDecoder decodeAnsi_;
  Text out_;
  std::vector<Text> path_;
  Text property_;
};

}  // namespace

Text PrintDialogText(const FormObject& root, AnsiDecoder decodeAnsi) { return DialogPrinter(decodeAnsi).Print(root); }

}  // namespace quorvex::builder
