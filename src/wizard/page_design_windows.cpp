/*
 * Reads typed values out of a streamed form object: each reader looks a property up by name and
 * falls back when it is absent or of another value type. Strings are decoded through the ANSI code
 * page. Colours come from a name table, a system-colour index or a plain RGB number. FontOf builds
 * on the other readers to layer an object's own Font.* properties over the font it inherits.
 */
#include "wizard/page_design_windows.h"

#include <utility>

#include "platform/wide_text.h"

namespace quorvex {
namespace {

// System colour names are read with GetSysColor at each call, so they follow the current desktop
// settings, while the fixed names map to constant RGB values. Names compare without regard to
// case, and system names are tried first.
std::optional<COLORREF> NamedColour(TextView name) {
  static constexpr std::pair<TextView, int> kSystem[] = {
      {u"clBtnFace", COLOR_BTNFACE},   {u"clWindow", COLOR_WINDOW},         {u"clWindowText", COLOR_WINDOWTEXT},
      {u"clBtnText", COLOR_BTNTEXT},   {u"clHighlight", COLOR_HIGHLIGHT},   {u"clHighlightText", COLOR_HIGHLIGHTTEXT},
      {u"clGrayText", COLOR_GRAYTEXT}, {u"clInfoBk", COLOR_INFOBK},         {u"clInfoText", COLOR_INFOTEXT},
      {u"clBtnShadow", COLOR_BTNSHADOW}, {u"clBtnHighlight", COLOR_BTNHIGHLIGHT}, {u"clCaptionText", COLOR_CAPTIONTEXT},
      {u"clActiveCaption", COLOR_ACTIVECAPTION}, {u"clGradientActiveCaption", COLOR_GRADIENTACTIVECAPTION},
      {u"clGradientInactiveCaption", COLOR_GRADIENTINACTIVECAPTION}, {u"clHotLight", COLOR_HOTLIGHT},
  };
  static constexpr std::pair<TextView, COLORREF> kFixed[] = {
      {u"clBlack", RGB(0, 0, 0)},         {u"clMaroon", RGB(128, 0, 0)},      {u"clGreen", RGB(0, 128, 0)},
      {u"clOlive", RGB(128, 128, 0)},     {u"clNavy", RGB(0, 0, 128)},        {u"clPurple", RGB(128, 0, 128)},
      {u"clTeal", RGB(0, 128, 128)},      {u"clGray", RGB(128, 128, 128)},    {u"clSilver", RGB(192, 192, 192)},
      {u"clRed", RGB(255, 0, 0)},         {u"clLime", RGB(0, 255, 0)},        {u"clYellow", RGB(255, 255, 0)},
      {u"clBlue", RGB(0, 0, 255)},        {u"clFuchsia", RGB(255, 0, 255)},   {u"clAqua", RGB(0, 255, 255)},
      {u"clWhite", RGB(255, 255, 255)},   {u"clMoneyGreen", RGB(192, 220, 192)}, {u"clSkyBlue", RGB(166, 202, 240)},
      {u"clCream", RGB(255, 251, 240)},   {u"clMedGray", RGB(160, 160, 164)},
  };
  for (const auto& [colourName, index] : kSystem) {
    if (EqualsIgnoreCase(colourName, name)) return GetSysColor(index);
  }
  for (const auto& [colourName, colour] : kFixed) {
    if (EqualsIgnoreCase(colourName, name)) return colour;
  }
  return std::nullopt;
}

}  // namespace

// A first call measures the wide length and a second fills the buffer; empty input returns before
// either call.
Text DecodeAnsiCodePage(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return FromWide(wide);
}

// Besides strings, an identifier yields its name and an integer its decimal text, so Caption = 42
// gives "42". Booleans, lists and sets give the fallback.
Text StringProperty(const FormObject& object, TextView name, TextView fallback) {
  const FormValue* value = object.FindProperty(name);
  if (value == nullptr) return Text(fallback);
  if (value->IsString()) return value->StringText(DecodeAnsiCodePage);
  if (value->type == FormValueType::Ident) return value->text;
  if (value->IsInteger()) return IntToText(value->integer);
  return Text(fallback);
}

// A property of any non-integer type is treated as absent.
int64_t IntegerProperty(const FormObject& object, TextView name, int64_t fallback) {
  const FormValue* value = object.FindProperty(name);
  return value != nullptr && value->IsInteger() ? value->integer : fallback;
}

bool BooleanProperty(const FormObject& object, TextView name, bool fallback) {
  const FormValue* value = object.FindProperty(name);
  return value != nullptr && value->IsBoolean() ? value->type == FormValueType::True : fallback;
}

// Callers cannot tell an absent property from one that is not an identifier, since both give empty
// text.
Text IdentifierProperty(const FormObject& object, TextView name) {
  const FormValue* value = object.FindProperty(name);
  return value != nullptr && value->type == FormValueType::Ident ? value->text : Text();
}

// Non-string entries are skipped, so the result can be shorter than the stored list.
std::vector<Text> StringListProperty(const FormObject& object, TextView name) {
  std::vector<Text> items;
  const FormValue* value = object.FindProperty(name);
  if (value == nullptr || value->type != FormValueType::List) return items;
  for (const FormValue& item : value->list) {
    if (item.IsString()) items.push_back(item.StringText(DecodeAnsiCodePage));
  }
  return items;
}

std::optional<COLORREF> ColourProperty(const FormObject& object, TextView name) {
  const FormValue* value = object.FindProperty(name);
  if (value == nullptr) return std::nullopt;
  if (value->type == FormValueType::Ident) return NamedColour(value->text);
  if (!value->IsInteger()) return std::nullopt;
  const uint32_t colour = static_cast<uint32_t>(value->integer);
  // A high byte of 0xFF names a system colour by its index.
  if ((colour & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(colour & 0xFF));
  // Any high byte other than 0xFF is dropped. For example, $00FF8000 gives blue 0xFF, green 0x80
  // and red 0 in COLORREF's 0x00BBGGRR order.
  return static_cast<COLORREF>(colour & 0x00FFFFFFu);
}

FontDesign FontOf(const FormObject& object, const FontDesign& inherited, int pixelsPerInch) {
  if (!BooleanProperty(object, u"ParentFont", true) || object.FindProperty(u"Font.Name") != nullptr ||
      object.FindProperty(u"Font.Height") != nullptr) {
    FontDesign font = inherited;
    font.face = StringProperty(object, u"Font.Name", inherited.face);
    font.height = static_cast<int>(IntegerProperty(object, u"Font.Height", inherited.height));
    // Font.Size is applied after Font.Height, so it wins. At 96 pixels per inch, size 8 gives -(8
    // * 96 / 72) = -10, with integer division dropping the fraction.
    if (const FormValue* size = object.FindProperty(u"Font.Size"); size != nullptr && size->IsInteger()) {
      font.height = -static_cast<int>(size->integer * pixelsPerInch / 72);
    }
    if (const FormValue* style = object.FindProperty(u"Font.Style"); style != nullptr && style->type == FormValueType::Set) {
      // A stated style replaces the inherited one entirely, so an empty set clears an inherited
      // bold.
      font.bold = font.italic = font.underline = font.strikeOut = false;
      for (const Text& element : style->setElements) {
        if (EqualsIgnoreCase(element, u"fsBold")) font.bold = true;
        if (EqualsIgnoreCase(element, u"fsItalic")) font.italic = true;
        if (EqualsIgnoreCase(element, u"fsUnderline")) font.underline = true;
        if (EqualsIgnoreCase(element, u"fsStrikeOut")) font.strikeOut = true;
      }
    }
    // An unknown colour name leaves the inherited colour in place.
    if (const std::optional<COLORREF> colour = ColourProperty(object, u"Font.Color")) font.color = colour;
    return font;
  }
  return inherited;
}

}  // namespace quorvex
