// Reading a page's design from the object tree: properties as numbers,
// texts, colours and fonts, and every control with its place and roles.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/text.h"
#include "wizard/form_tree.h"
#include "wizard/page_control_windows.h"

namespace quorvex {

// Strings of the stream as text; ANSI strings through the system's ANSI code page.
Text DecodeAnsiCodePage(std::string_view bytes);
Text StringProperty(const FormObject& object, TextView name, TextView fallback = {});
int64_t IntegerProperty(const FormObject& object, TextView name, int64_t fallback);
bool BooleanProperty(const FormObject& object, TextView name, bool fallback);
Text IdentifierProperty(const FormObject& object, TextView name);
// A list of strings ("Items.Strings", "Lines.Strings"); empty when absent.
std::vector<Text> StringListProperty(const FormObject& object, TextView name);
// clBtnFace, clWhite, $00FF8000 and the like; nothing when absent or unknown.
std::optional<COLORREF> ColourProperty(const FormObject& object, TextView name);
// The font of object: its own Font.* properties over inherited.
// Font.Size (points) is turned into a height at the design pixels per inch.
FontDesign FontOf(const FormObject& object, const FontDesign& inherited, int pixelsPerInch);

}  // namespace quorvex
