// The item lists of a page's controls: list boxes, combo boxes, check lists,
// and the folder, file, drive and shell controls, which list the file system.
#pragma once

#include <vector>

#include "platform/text.h"
#include "wizard/page_control_windows.h"

namespace quorvex {

std::vector<Text> SplitItemLines(TextView text);
Text JoinItemLines(const std::vector<Text>& lines);  // CR LF between them

// List box, combo box, check list: replace the items.
void SetListItems(const PageControl& control, const std::vector<Text>& items);
std::vector<Text> ListItems(const PageControl& control);
// List box: the selected items, each followed by CR LF; check list: the
// checked ones.
Text SelectedListItems(const PageControl& control);
Text CheckedListItems(const PageControl& control);
// Selects (list box) or checks (check list) every item equal to one of lines.
void MarkListItems(const PageControl& control, const std::vector<Text>& lines);
Text ComboText(const PageControl& control);

// File, folder, drive and shell controls: what they list and show.
void ShowFolder(PageControl& control, TextView folder);
// The selected entry's full path (file lists, shell lists, shell trees,
// combos); "" when none.
Text SelectedPath(const PageControl& control);
// A shell tree node being opened: its folders listed below it.
void ExpandShellTreeNode(const PageControl& control, void* item);
// A folder entry opened (double click in a folder list or shell list):
// true when the control now lists another folder.
bool OpenSelectedFolder(PageControl& control);

bool PageFolderExists(TextView folder);
bool PageFileExists(TextView file);
Text PageFolderPath(TextView folder);

}  // namespace quorvex
