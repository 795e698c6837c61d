// Wizard pages as a user meets them, on a real display: every default
// dialog compiled by the builder, registered, bound to variables a script
// set, and driven through its controls (typing, ticking, choosing, pressing
// Browse and cancelling the picker), with the variables checked afterwards;
// screenshots of each at 96 and 144 DPI; a page with every control class;
// the clear errors of broken definitions; and silent runs without windows.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "components/component_model.h"
#include "engine/variables.h"
#include "platform/com_scope.h"
#include "platform/wide_text.h"
#include "qvxbuild/core/dialog_source.h"
#include "tests/support/screenshot.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/tree_view_driver.h"
#include "tests/support/window_driver.h"
#include "wizard/dialog_registry_windows.h"

namespace quorvex::testing {
namespace {

using namespace std::chrono_literals;
using test_support::TemporaryFolder;

// The nine default dialogs, in the order the silent run gives them keys 0 to 8. Each is compiled
// from the folder that QVX_DEFAULT_DIALOGS names.
constexpr const char* kDefaultDialogs[] = {"welcome", "licence", "folder", "components", "ready",
                                           "progress", "finish", "maintenance", "error"};

std::string ReadSource(const std::string& path) {
  // A file that cannot be opened inserts nothing, so the result is empty; CompileDefault relies on
  // this for dialogs that have no rules file.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::wstring& path, std::string_view bytes) {
  // CREATE_ALWAYS replaces a file left by an earlier step, and share mode 0 keeps other openers
  // out until the handle is closed.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // An ASSERT in a void helper ends only this function, not the test, so the caller goes on
  // without the file.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The definition compiled by the builder, written where the engine reads it.
Text CompileInto(const TemporaryFolder& folder, std::string_view name, std::string_view text) {
  // The builder collects its errors here; only the first is printed when compiling fails.
  std::vector<builder::SourceError> errors;
  const std::optional<std::string> compiled = builder::CompileDialogSource(text, Utf8ToText(name), errors);
  EXPECT_TRUE(compiled.has_value()) << (errors.empty() ? "" : TextToUtf8(errors[0].message));
  const Text path = folder.PathText() + Utf8ToText(name) + u".dfm";
  // A failed compile still writes a file, an empty one, so the error shows up when the engine
  // registers the dialog, not as a crash here.
  WriteBytes(WideCopy(path), compiled.value_or(""));
  return path;
}

Text CompileDefault(const TemporaryFolder& folder, const char* name) {
  // Each source sits in the default dialog folder as name.dfm.
  const std::string source = std::string(QVX_DEFAULT_DIALOGS) + "/" + name + ".dfm";
  const Text path = CompileInto(folder, name, ReadSource(source));
  const std::string rules = ReadSource(source + ".qvxf");
  // A rules file is copied only when it exists and has bytes; it is named after the compiled file
  // with ".qvxf" added.
  if (!rules.empty()) WriteBytes(WideCopy(path) + L".qvxf", rules);
  return path;
}

void PumpMessages() {
  // Five rounds of emptying the queue, 10 ms apart, about 50 ms in all, give a chance to run to
  // messages posted while others are handled and to short timers.
  for (int round = 0; round < 5; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(10ms);
  }
}

std::wstring WindowText(HWND window) { return test_support::TextOf(window); }

// Typing as the keyboard does: the edit's text cleared, then one character
// message a key.
void Type(HWND edit, std::wstring_view text) {
  // Selecting everything and sending a backspace clears the edit through its own key handling, so
  // the page sees each change as typed and never as a text set at once.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_CHAR, VK_BACK, 0);
  for (const wchar_t character : text) SendMessageW(edit, WM_CHAR, character, 0);
}

// BM_CLICK presses the button as a mouse click would, and the parent is notified.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// Choosing an item the way accessibility tools do: the selection set, then
// the notification the control sends its parent.
void ChooseComboItem(HWND combo, int index) {
  // CB_SETCURSEL changes the selection without telling the parent, so the CBN_SELCHANGE that a
  // user's choice would raise is sent by hand.
  SendMessageW(combo, CB_SETCURSEL, index, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void SelectListItems(HWND list, std::initializer_list<int> indexes) {
  // An index of -1 makes LB_SETSEL apply to every item, so all are deselected before the wanted
  // ones are selected.
  SendMessageW(list, LB_SETSEL, FALSE, -1);
  for (const int index : indexes) SendMessageW(list, LB_SETSEL, TRUE, index);
  // As with the combo box, setting the selection sends no notification, so LBN_SELCHANGE is sent
  // to the parent.
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

Text Variable(TextView name) { return VariableExists(name) ? GetVariable(name) : Text(u"<none>"); }

// Another thread answers the modal window (message box or picker) that the
// page opens: it waits for a visible dialog of this process whose caption
// matches, records its texts and presses button.
class ModalAnswer {
 public:
  // The thread starts at construction, before the action that opens the modal window. The test
  // thread then sits in that window's modal loop until this thread answers.
  ModalAnswer(std::wstring caption, std::wstring button)
      : thread_([this, caption = std::move(caption), button = std::move(button)] {
          // The search stops at the shared window bound; if nothing has matched by then, Seen
          // returns false.
          const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
          while (std::chrono::steady_clock::now() < end) {
            for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) {
              if (!test_support::Matches(window, {std::wstring(test_support::kDialogClass), caption, true})) continue;
              // The pause lets the dialog finish setting up its controls before their texts are
              // read.
              std::this_thread::sleep_for(100ms);
              texts_ = test_support::ReadTexts(window);
              seen_ = true;
              // A window without the named button is sent WM_CLOSE instead, so its modal loop can
              // still end.
              if (!test_support::PressButton(window, button)) PostMessageW(window, WM_CLOSE, 0, 0);
              return;
            }
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  ~ModalAnswer() {
    // Joining here keeps the thread from outliving the members it writes.
    if (thread_.joinable()) thread_.join();
  }
  // Waits for the answer; whether the window was met.
  bool Seen() {
    // After the join, texts_ holds its final value, so Texts is read only after Seen.
    if (thread_.joinable()) thread_.join();
    return seen_;
  }
  const test_support::WindowTexts& Texts() const { return texts_; }

 private:
  // Set on the answering thread and read on the test thread, hence atomic.
  std::atomic<bool> seen_{false};
  test_support::WindowTexts texts_;
  // Declared last, so seen_ and texts_ are built before the thread that writes them starts.
  std::thread thread_;
};

using test_support::SaveScreenshot;

// Screenshots go to the shared screenshot folder, with no subfolder.
std::wstring ScreenshotFolder() { return test_support::ScreenshotFolder(L""); }

class WizardPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Variables are shared by the whole process, so each test starts with none.
    ClearAll();
    // Creating Apps makes it the nearest existing part of TARGETDIR, so the target's missing tail
    // is "Maker\Product\".
    CreateDirectoryW((support / L"Apps").c_str(), nullptr);
    SetVariable(u"TITLE", u"Demo Maker", u"test");
    SetVariable(u"TARGETDIR", support.PathText() + u"Apps\\Maker\\Product\\", u"test");
    // Pages look in this folder for their support files, such as license.txt and index.htm.
    registry.StartDialogs(support.PathText());
  }
  // The dialogs are stopped here, before the members are destroyed.
  void TearDown() override { registry.StopDialogs(); }

  // The page of a default dialog, registered under key, bound and shown.
  TPoolTemplate& ShowDefault(const char* name, TextView key = u"0") {
    // RegisterDialog gives -1 when the definition cannot be used, and LastError then says why.
    const intptr_t handle = registry.RegisterDialog(key, CompileDefault(support, name));
    EXPECT_NE(handle, -1) << TextToUtf8(registry.LastError());
    TPoolTemplate* page = registry.GetDialog(key, true);
    // A missing page throws, which ends the test, since no reference can be returned for it.
    if (page == nullptr) throw std::runtime_error("no page");
    // Binding fills the controls from the variables before the page is shown.
    registry.BindDialog(key);
    page->Show();
    PumpMessages();
    return *page;
  }

  // Looks up a control by its design name and gives the window that holds its value. When no
  // control has that name, it gives null and records a failure.
  static HWND Window(TPoolTemplate& page, TextView name) {
    PageControl* control = page.FindControl(name);
    EXPECT_NE(control, nullptr) << TextToUtf8(name);
    return control ? control->ValueWindow() : nullptr;
  }

  // Declared first, so COM is set up before the folder and the registry and torn down after both.
  ComScope com;
  TemporaryFolder support{L"qvx-pages"};
  // false gives pages windows; the silent-run test passes true and expects none.
  DialogRegistry registry{false};
};

// The welcome page: its expanded texts, its buttons and keys as page results, and how binding
// again rebuilds its caption.
TEST_F(WizardPage, WelcomeExpandsItsTextsAndItsButtonsGiveThePageResults) {
  TPoolTemplate& page = ShowDefault("welcome");
  // The caption expands $TITLE$ and adds the product suffix.
  EXPECT_EQ(WindowText(page.Handle()), L"Demo Maker Setup - Quorvex Wizard");
  EXPECT_EQ(WindowText(Window(page, u"Heading")), L"Welcome to the Demo Maker Setup Wizard");
  // Back is off on the first page.
  EXPECT_FALSE(IsWindowEnabled(Window(page, u"Back")));
  Click(Window(page, u"Next"));
  EXPECT_EQ(page.PendingResult(), kPageNext);
  // Enter presses the default button, as in any dialog.
  page.ResetPendingResult();
  SetFocus(page.Handle());
  // The message is built as the loop would take it from the queue and given to PreTranslate, which
  // presses the default button. The press takes effect once the messages are pumped.
  MSG enter{Window(page, u"Next"), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  page.PreTranslate(enter);
  PumpMessages();
  EXPECT_EQ(page.PendingResult(), kPageNext);

  // The arrow keys act as Next and Back while a button has the focus.
  page.ResetPendingResult();
  SetFocus(Window(page, u"Cancel"));
  MSG right{Window(page, u"Cancel"), WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  // PreTranslate returns true when it handled the key itself.
  EXPECT_TRUE(page.PreTranslate(right));
  EXPECT_EQ(page.PendingResult(), kPageNext);

  // A second binding starts again from the design texts; the caption
  // suffix is added once, and left out when the logo is turned off.
  SetVariable(u"TITLE", u"Other", u"test");
  registry.BindDialog(u"0");
  EXPECT_EQ(WindowText(page.Handle()), L"Other Setup - Quorvex Wizard");
  SetVariable(u"ZARPLOGO", u"true", u"test");
  registry.BindDialog(u"0");
  EXPECT_EQ(WindowText(page.Handle()), L"Other Setup");
}

// Cancel asks before it takes effect; the page also has an About box on its system menu.
TEST_F(WizardPage, CancelAsksFirstAndAboutShowsItsBox) {
  TPoolTemplate& page = ShowDefault("welcome");
  {
    // The answer is set up before the click, since Click blocks while the question is open;
    // leaving the block joins its thread.
    ModalAnswer no(L"Demo Maker Setup - Quorvex Wizard", L"No");
    Click(Window(page, u"Cancel"));
    ASSERT_TRUE(no.Seen());
    ASSERT_FALSE(no.Texts().statics.empty());
    EXPECT_EQ(no.Texts().statics.back(), L"Are you sure you want to cancel?");
  }
  // Answering No leaves the page without a result and the cancel flag FALSE.
  EXPECT_EQ(page.PendingResult(), kPageNoResult);
  EXPECT_EQ(Variable(u"ZARP_IsCancelled"), u"FALSE");
  {
    // The close box is a cancel request too.
    ModalAnswer yes(L"Demo Maker Setup - Quorvex Wizard", L"Yes");
    SendMessageW(page.Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(yes.Seen());
  }
  // Yes gives the cancel result and sets ZARP_IsCancelled, yet the page window is kept.
  EXPECT_EQ(page.PendingResult(), kPageCancel);
  EXPECT_EQ(Variable(u"ZARP_IsCancelled"), u"TRUE");
  EXPECT_TRUE(IsWindow(page.Handle()));

  // The page's system menu carries an About entry under kAboutCommand.
  HMENU menu = GetSystemMenu(page.Handle(), FALSE);
  wchar_t item[64] = {};
  GetMenuStringW(menu, kAboutCommand, item, 64, MF_BYCOMMAND);
  EXPECT_STREQ(item, L"About Quorvex Wizard...");
  ModalAnswer about(L"About Quorvex Wizard", L"OK");
  SendMessageW(page.Handle(), WM_SYSCOMMAND, kAboutCommand, 0);
  ASSERT_TRUE(about.Seen());
  ASSERT_FALSE(about.Texts().statics.empty());
  // The box's last static text begins with the 14 characters "Quorvex Wizard".
  EXPECT_EQ(about.Texts().statics.back().substr(0, 14), L"Quorvex Wizard");
}

// The licence page turns on Accept only after its text has been scrolled to the end.
TEST_F(WizardPage, LicenceEnablesAcceptOnlyOnceReadToItsEnd) {
  std::string licence;
  // 200 lines are far more than the agreement box shows, so reaching the end takes scrolling.
  for (int line = 1; line <= 200; ++line) licence += "Clause " + std::to_string(line) + " of the agreement.\r\n";
  WriteBytes(support / L"license.txt", licence);
  TPoolTemplate& page = ShowDefault("licence");
  EXPECT_EQ(WindowText(Window(page, u"Agreement")).substr(0, 9), L"Clause 1 ");
  EXPECT_FALSE(IsWindowEnabled(Window(page, u"Accept")));
  EXPECT_FALSE(IsWindowEnabled(Window(page, u"Next")));

  // One page down is not yet the end, so Accept stays off.
  SendMessageW(Window(page, u"Agreement"), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_FALSE(IsWindowEnabled(Window(page, u"Accept")));
  // At the bottom, Accept turns on; Next still waits for Accept to be clicked.
  SendMessageW(Window(page, u"Agreement"), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_TRUE(IsWindowEnabled(Window(page, u"Accept")));
  EXPECT_FALSE(IsWindowEnabled(Window(page, u"Next")));

  // Accept and Decline write the two licence variables as opposites and turn Next on and off with
  // them.
  Click(Window(page, u"Accept"));
  EXPECT_EQ(Variable(u"LICENCE_ACCEPTED"), u"TRUE");
  EXPECT_EQ(Variable(u"LICENCE_DECLINED"), u"FALSE");
  EXPECT_TRUE(IsWindowEnabled(Window(page, u"Next")));
  Click(Window(page, u"Decline"));
  EXPECT_EQ(Variable(u"LICENCE_ACCEPTED"), u"FALSE");
  EXPECT_FALSE(IsWindowEnabled(Window(page, u"Next")));
}

TEST_F(WizardPage, LicenceWithoutAFileSaysWhichFileToAdd) {
  TPoolTemplate& page = ShowDefault("licence");
  // With no license.txt in the support folder, the box shows a note instead.
  EXPECT_EQ(WindowText(Window(page, u"Agreement")),
            L"Add a license..txt or license.txt file to your project as a support file/creative to display it here.");
  // A text that fits counts as read.
  EXPECT_TRUE(IsWindowEnabled(Window(page, u"Accept")));
}

TEST_F(WizardPage, FolderTakesTypedTextKeepsItOnACancelledPickAndCarriesTheTail) {
  TPoolTemplate& page = ShowDefault("folder");
  const HWND edit = Window(page, u"TargetFolder");
  // The edit starts with TARGETDIR as bound.
  EXPECT_EQ(FromWide(WindowText(edit)), support.PathText() + u"Apps\\Maker\\Product\\");
  EXPECT_FALSE(WindowText(Window(page, u"FreeSpace")).empty());

  // The typed text goes straight to TARGETDIR.
  Type(edit, L"D:\\Tools\\Demo\\");
  EXPECT_EQ(Variable(u"TARGETDIR"), u"D:\\Tools\\Demo\\");
  // In an edit the arrow keys move the caret and leave the page alone.
  SetFocus(edit);
  MSG right{edit, WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  page.PreTranslate(right);
  EXPECT_EQ(page.PendingResult(), kPageNoResult);
  // The AllUsers box writes ALLUSERS.
  Click(Window(page, u"AllUsers"));
  EXPECT_EQ(Variable(u"ALLUSERS"), u"TRUE");

  {
    // The picker is matched with an empty caption; the check after the block shows that cancelling
    // it leaves TARGETDIR as typed.
    ModalAnswer picker(L"", L"Cancel");
    Click(Window(page, u"Browse"));
    EXPECT_TRUE(picker.Seen());
  }
  EXPECT_EQ(Variable(u"TARGETDIR"), u"D:\\Tools\\Demo\\");

  // What the picker hands over: the target's missing tail follows the
  // picked folder, and a folder that only starts like the target's is not
  // taken for one above it.
  registry.BindDialog(u"0");
  SetVariable(u"TARGETDIR", support.PathText() + u"Apps\\Maker\\Product\\", u"test");
  registry.BindDialog(u"0");
  page.Show();
  // support\App only starts like support\Apps, so it is not taken as a folder above the target,
  // and the tail "Maker\Product\" is appended; the edit shows the result too.
  page.SetTargetFolder(support.PathText() + u"App");
  EXPECT_EQ(Variable(u"TARGETDIR"), support.PathText() + u"App\\Maker\\Product\\");
  EXPECT_EQ(FromWide(WindowText(edit)), support.PathText() + u"App\\Maker\\Product\\");
  // support\Apps is above the target, so the target is kept whole.
  page.SetTargetFolder(support.PathText() + u"Apps");
  EXPECT_EQ(Variable(u"TARGETDIR"), support.PathText() + u"Apps\\Maker\\Product\\");
}

// Four default pages in turn, each written back through its controls: components, ready, finish
// and maintenance.
TEST_F(WizardPage, ComponentsReadyFinishAndMaintenanceWriteWhatTheUserChose) {
  {
    // "complete" is shown as the combo's own item text, "Complete".
    SetVariable(u"SETUP_TYPE", u"complete", u"test");
    Components().DefineComponent(u"Tools", u"Handy tools", true);
    // Tools needs 3,146,240 bytes, which is 3,072.5 KB, and Required shows it as 3,072 KB.
    Components().SetComponentSpace(u"Tools", 3 * 1024 * 1024 + 512);
    TPoolTemplate& page = ShowDefault("components", u"1");
    // The model is emptied once the page is shown, so later pages start without Tools; this page
    // keeps the text it already shows.
    Components().ResetComponents();
    Components().sizes.clear();
    // The space the selection needs, as a size text.
    EXPECT_EQ(WindowText(Window(page, u"Required")), L"3,072 KB");
    EXPECT_EQ(WindowText(Window(page, u"SetupType")), L"Complete");
    // Item 2 is Custom, and the choice is written to SETUP_TYPE at once.
    ChooseComboItem(Window(page, u"SetupType"), 2);
    EXPECT_EQ(Variable(u"SETUP_TYPE"), u"Custom");
  }
  {
    TPoolTemplate& page = ShowDefault("ready", u"2");
    // The ready page's summary carries the setup type that the previous page wrote.
    EXPECT_NE(WindowText(Window(page, u"Summary")).find(L"Custom"), std::wstring::npos);
    // Each click flips the box and rewrites DESKTOP_ICON.
    Click(Window(page, u"DesktopIcon"));
    EXPECT_EQ(Variable(u"DESKTOP_ICON"), u"TRUE");
    Click(Window(page, u"DesktopIcon"));
    EXPECT_EQ(Variable(u"DESKTOP_ICON"), u"FALSE");
  }
  {
    SetVariable(u"LAUNCH_APPLICATION", u"FALSE", u"test");
    // Launch starts unticked because LAUNCH_APPLICATION is FALSE.
    TPoolTemplate& page = ShowDefault("finish", u"3");
    EXPECT_EQ(SendMessageW(Window(page, u"Launch"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Click(Window(page, u"Launch"));
    EXPECT_EQ(Variable(u"LAUNCH_APPLICATION"), u"TRUE");
  }
  {
    TPoolTemplate& page = ShowDefault("maintenance", u"4");
    // The three maintenance choices act as one group. Choosing Repair sets its variable TRUE and
    // the other two FALSE, and unticks Modify.
    Click(Window(page, u"Repair"));
    EXPECT_EQ(Variable(u"MAINTENANCE_MODIFY"), u"FALSE");
    EXPECT_EQ(Variable(u"MAINTENANCE_REPAIR"), u"TRUE");
    EXPECT_EQ(Variable(u"MAINTENANCE_REMOVE"), u"FALSE");
    EXPECT_EQ(SendMessageW(Window(page, u"Modify"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  }
}

// A page with a Tag 1 check list and the texts that follow the component
// the user points at and the space the selection requires.
constexpr const char kComponentChecks[] = R"(object Picks: TForm
  Caption = 'Picks'
  ClientHeight = 200
  ClientWidth = 400
  PixelsPerInch = 96
  object Features: TCheckListBox
    Left = 8
    Top = 8
    Width = 180
    Height = 120
    Tag = 1
    TabOrder = 0
  end
  object Description: TStaticText
    Left = 200
    Top = 8
    Width = 180
    Height = 17
    Tag = 2
  end
  object Required: TStaticText
    Left = 200
    Top = 40
    Width = 180
    Height = 17
    Tag = 4
  end
end
)";

// Docs and its sub-component Docs\Api, Docs Extra beside them, and a
// fixed Program: 1,000, 4,000, 2,000 and 8,000 bytes.
void DefineDocumentedProduct() {
  // Components() is shared by every test, so its components and sizes are cleared before the
  // product is defined.
  ComponentModel& model = Components();
  model.ResetComponents();
  model.sizes.clear();
  // The predefined component is defined ahead of the product's own ones.
  model.DefineComponent(kPredefinedComponent, u"", true);
  const struct {
    const char16_t* name;
    const char16_t* description;
    bool selected;
    int64_t size;
  } components[] = {{u"Docs", u"Documents", false, 1000},
                    {u"Docs\\Api", u"Reference", false, 4000},
                    {u"Docs Extra", u"More documents", false, 2000},
                    {u"Program", u"The program", true, 8000}};
  // Each component is defined with its description and starting choice, then given its size.
  for (const auto& component : components) {
    model.DefineComponent(component.name, component.description, component.selected);
    model.SetComponentSpace(component.name, component.size);
  }
  // With choice turned off for Program, the views below keep it selected and give it no menu.
  model.SetComponentChoice(u"Program", false);
}

// The check list's items as the user reads them: "Docs [x]".
std::vector<std::wstring> CheckListLines(HWND list) {
  std::vector<std::wstring> lines;
  // The check list is a list view, so its items are read with list-view messages.
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    // The state image index sits in bits 12 to 15 of the state; 2 is ticked and 1 unticked, as
    // SetMark writes them.
    const UINT state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, index, LVIS_STATEIMAGEMASK));
    lines.push_back(std::wstring(text) + ((state >> 12) == 2 ? L" [x]" : L" [ ]"));
  }
  return lines;
}

// Ticking or unticking an item, as a click on its box does.
void SetMark(HWND list, int index, bool checked) {
  LVITEMW mark{};
  mark.stateMask = LVIS_STATEIMAGEMASK;
  // INDEXTOSTATEIMAGEMASK shifts the image index into those bits.
  mark.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&mark));
}

// The tree's nodes as the user reads them: "  Api [0]", indented by depth,
// image 1 meaning selected.
void TreeLines(HWND tree, HTREEITEM first, int depth, std::vector<std::wstring>& lines) {
  // Walks the siblings in order and goes into each one's children before the next sibling,
  // indenting two spaces a level.
  for (HTREEITEM item = first; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t text[256] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT | TVIF_IMAGE;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    // The image index follows the text in brackets: 1 selected, 0 not.
    lines.push_back(std::wstring(static_cast<size_t>(depth) * 2, L' ') + text + L" [" + std::to_wstring(data.iImage) + L"]");
    TreeLines(tree, TreeView_GetChild(tree, item), depth + 1, lines);
  }
}

std::vector<std::wstring> TreeLines(HWND tree) {
  std::vector<std::wstring> lines;
  TreeLines(tree, TreeView_GetRoot(tree), 0, lines);
  return lines;
}

// A depth-first search by exact text. The first node found wins, and the result is null when none
// matches.
HTREEITEM TreeItemWithText(HWND tree, HTREEITEM first, std::wstring_view wanted) {
  for (HTREEITEM item = first; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t text[256] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 256;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    if (wanted == text) return item;
    if (HTREEITEM below = TreeItemWithText(tree, TreeView_GetChild(tree, item), wanted)) return below;
  }
  return nullptr;
}

// Another thread answers the component menu when one opens: it types the
// access key of an entry into it.
class MenuAnswer {
 public:
  // Polls this process for a window of the standard popup-menu class "#32768" and posts the access
  // key to it. There is no time bound: it runs until Stop.
  explicit MenuAnswer(wchar_t accessKey)
      : thread_([this, accessKey] {
          while (!stop_) {
            for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) {
              if (!test_support::Matches(window, {L"#32768", L"", true})) continue;
              seen_ = true;
              // The character is posted, not sent, so the menu's own loop takes it.
              PostMessageW(window, WM_CHAR, accessKey, 0);
              return;
            }
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  ~MenuAnswer() { Stop(); }
  // Whether a menu opened; the menu is modal, so once the key that would
  // open it has been handled, this is settled.
  bool Stop() {
    // Setting stop_ ends the polling if no menu came, and the join then makes seen_ final.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  // stop_ is written by the test thread and seen_ by the answering one, and each is read across
  // threads.
  std::atomic<bool> stop_{false}, seen_{false};
  std::thread thread_;
};

// Two views of one component model: a Tag 1 check list on a page of its own, and the tree of the
// default components dialog. Each choice is checked in the view and in the Required text.
TEST_F(WizardPage, ComponentViewsShowTheModelAndChangeItAsTheUserChooses) {
  // Docs is 1,000 bytes, Docs\Api 4,000, Docs Extra 2,000 and Program 8,000; only Program starts
  // selected.
  DefineDocumentedProduct();
  {
    const Text path = CompileInto(support, "picks", kComponentChecks);
    ASSERT_NE(registry.RegisterDialog(u"5", path), -1) << TextToUtf8(registry.LastError());
    TPoolTemplate& page = *registry.GetDialog(u"5", false);
    registry.BindDialog(u"5");
    page.Show();
    PumpMessages();
    HWND list = Window(page, u"Features");
    // Top-level components only; Docs\Api goes with Docs.
    EXPECT_EQ(CheckListLines(list), (std::vector<std::wstring>{L"Docs [ ]", L"Docs Extra [ ]", L"Program [x]"}));
    // Only Program is selected: 8,000 bytes.
    EXPECT_EQ(WindowText(Window(page, u"Required")), L"8,000 bytes");
    // Ticking Docs selects every component its name begins.
    SetMark(list, 0, true);
    EXPECT_EQ(CheckListLines(list), (std::vector<std::wstring>{L"Docs [x]", L"Docs Extra [x]", L"Program [x]"}));
    EXPECT_TRUE(Components().IsComponentSelected(u"Docs\\Api"));
    // Docs, Docs\Api and Docs Extra join Program: 1,000 + 4,000 + 2,000 + 8,000 = 15,000 bytes.
    EXPECT_EQ(WindowText(Window(page, u"Required")), L"15,000 bytes");
    // The fixed program's box springs back.
    SetMark(list, 2, false);
    EXPECT_EQ(CheckListLines(list), (std::vector<std::wstring>{L"Docs [x]", L"Docs Extra [x]", L"Program [x]"}));
    EXPECT_TRUE(Components().IsComponentSelected(u"Program"));
    // Pointing at an item shows its description.
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(WindowText(Window(page, u"Description")), L"More documents");
    PumpMessages();
    EXPECT_TRUE(SaveScreenshot(page.Handle(), ScreenshotFolder() + L"\\component-checks.bmp"));
    // This page is hidden before the second one is shown.
    page.Hide();
  }
  {
    TPoolTemplate& page = ShowDefault("components", u"6");
    HWND tree = Window(page, u"Features");
    // The tree nests Docs\Api under Docs as "Api", and image 1 marks every node as selected.
    EXPECT_EQ(TreeLines(tree), (std::vector<std::wstring>{L"Docs [1]", L"  Api [1]", L"Docs Extra [1]", L"Program [1]"}));
    // The context-menu key on Docs: "Entire feature will be unavailable".
    SetFocus(tree);
    // Selecting Docs shows its description.
    TreeView_SelectItem(tree, TreeItemWithText(tree, TreeView_GetRoot(tree), L"Docs"));
    EXPECT_EQ(WindowText(Window(page, u"Description")), L"Documents");
    // The answer runs before VK_APPS opens the menu, since the menu's own loop holds SendMessage
    // until the key is taken.
    MenuAnswer unavailable(L'u');
    SendMessageW(tree, WM_KEYDOWN, VK_APPS, 0);
    EXPECT_TRUE(unavailable.Stop());
    // Unlike the check list, the tree goes by nesting: Docs and Api are dropped but Docs Extra is
    // not, which leaves 2,000 + 8,000 = 10,000 bytes.
    EXPECT_EQ(TreeLines(tree), (std::vector<std::wstring>{L"Docs [0]", L"  Api [0]", L"Docs Extra [1]", L"Program [1]"}));
    EXPECT_EQ(WindowText(Window(page, u"Required")), L"10,000 bytes");
    // "Will be installed" on Api brings Docs back with it.
    TreeView_SelectItem(tree, TreeItemWithText(tree, TreeView_GetRoot(tree), L"Api"));
    MenuAnswer install(L'i');
    SendMessageW(tree, WM_KEYDOWN, VK_APPS, 0);
    EXPECT_TRUE(install.Stop());
    EXPECT_EQ(TreeLines(tree), (std::vector<std::wstring>{L"Docs [1]", L"  Api [1]", L"Docs Extra [1]", L"Program [1]"}));
    // With Docs and Api back, the total returns to 15,000.
    EXPECT_EQ(WindowText(Window(page, u"Required")), L"15,000 bytes");
    // A right click on Docs Extra: "Do Not Install Component Only".
    RECT text{};
    // TRUE asks for the rectangle of the item's text only; its middle is turned into screen
    // coordinates for the click.
    TreeView_GetItemRect(tree, TreeItemWithText(tree, TreeView_GetRoot(tree), L"Docs Extra"), &text, TRUE);
    POINT middle{(text.left + text.right) / 2, (text.top + text.bottom) / 2};
    ClientToScreen(tree, &middle);
    MenuAnswer leaveOut(L'o');
    ASSERT_TRUE(test_support::ClickAt(middle, true));
    PumpMessages();
    // The menu's answer is settled once the click's messages are pumped.
    EXPECT_TRUE(leaveOut.Stop());
    EXPECT_EQ(TreeLines(tree), (std::vector<std::wstring>{L"Docs [1]", L"  Api [1]", L"Docs Extra [0]", L"Program [1]"}));
    EXPECT_EQ(WindowText(Window(page, u"Description")), L"More documents");
    // 15,000 less Docs Extra's 2,000 gives 13,000. The right click also selected the item, hence
    // its description.
    EXPECT_EQ(WindowText(Window(page, u"Required")), L"13,000 bytes");
    // No menu for the fixed program.
    TreeView_SelectItem(tree, TreeItemWithText(tree, TreeView_GetRoot(tree), L"Program"));
    MenuAnswer none(L'u');
    SendMessageW(tree, WM_KEYDOWN, VK_APPS, 0);
    // No menu opened for Program, and it stays selected.
    EXPECT_FALSE(none.Stop());
    EXPECT_TRUE(Components().IsComponentSelected(u"Program"));
  }
  // The model lives outside the fixture, so it is emptied for the tests that follow.
  Components().ResetComponents();
  Components().sizes.clear();
}

// The progress and error pages show their variables and read them again when bound again.
TEST_F(WizardPage, ProgressAndErrorShowTheirVariables) {
  // A value above 100 shows the bar full, at 100.
  SetVariable(u"PROGRESS", u"140", u"test");
  SetVariable(u"PROGRESSTEXT", u"Copying $TITLE$ files", u"test");
  TPoolTemplate& progress = ShowDefault("progress", u"5");
  // $TITLE$ in the status text is expanded.
  EXPECT_EQ(WindowText(Window(progress, u"Status")), L"Copying Demo Maker files");
  EXPECT_EQ(SendMessageW(Window(progress, u"Bar"), PBM_GETPOS, 0, 0), 100);
  SetVariable(u"PROGRESS", u"35", u"test");
  // Binding again reads the new PROGRESS.
  registry.BindDialog(u"5");
  EXPECT_EQ(SendMessageW(Window(progress, u"Bar"), PBM_GETPOS, 0, 0), 35);

  // The variable holds two backslashes in a row, the page shows one, and $NEWLINE$ becomes CRLF.
  SetVariable(u"ERROR_DETAILS", u"Access is denied.$NEWLINE$C:\\\\Demo\\\\app.dll", u"test");
  TPoolTemplate& error = ShowDefault("error", u"6");
  EXPECT_EQ(WindowText(Window(error, u"Details")), L"Access is denied.\r\nC:\\Demo\\app.dll");
}

// Screenshots of every default dialog at 96 and 144 DPI, written into the
// build tree; at 144 DPI the page is half as large again.
TEST_F(WizardPage, EveryDefaultDialogIsScreenshotAtTwoDpis) {
  const std::wstring folder = ScreenshotFolder();
  std::string licence;
  // 40 lines give the licence page a scrolling text to show.
  for (int line = 1; line <= 40; ++line) licence += "Clause " + std::to_string(line) + " of the agreement.\r\n";
  WriteBytes(support / L"license.txt", licence);
  SetVariable(u"PROGRESS", u"60", u"test");
  SetVariable(u"PROGRESSTEXT", u"Copying files...", u"test");
  SetVariable(u"ERROR_DETAILS", u"The file app.dll could not be written: access is denied.", u"test");
  SetVariable(u"SETUP_TYPE", u"Typical", u"test");
  for (const unsigned dpi : {96u, 144u}) {
    // Set before the pages are registered, so each is laid out for this DPI.
    registry.SetLayoutDpi(dpi);
    int index = 0;
    for (const char* name : kDefaultDialogs) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(dpi));
      // Keys 100 to 108, since index starts again at 0 in each round; the second round registers
      // the same keys again, replacing the first round's pages.
      const Text key = IntToText(100 + index++);
      TPoolTemplate& page = ShowDefault(name, key);
      RECT client;
      GetClientRect(page.Handle(), &client);
      // The design's 497 by 360 client area scales with the DPI. At 144 DPI, 497 × 144 / 96 =
      // 745.5, which MulDiv rounds to 746, and 360 becomes 540.
      EXPECT_EQ(client.right, MulDiv(497, static_cast<int>(dpi), 96));
      EXPECT_EQ(client.bottom, MulDiv(360, static_cast<int>(dpi), 96));
      // Painting is forced now; pumping, a pause and more pumping then let late drawing finish
      // before the capture.
      RedrawWindow(page.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      PumpMessages();
      std::this_thread::sleep_for(150ms);
      PumpMessages();
      EXPECT_TRUE(SaveScreenshot(page.Handle(), folder + L"\\" + std::wstring(name, name + strlen(name)) + L"-" +
                                                    std::to_wstring(dpi) + L".bmp"));
      // This page is hidden before the next one is shown.
      page.Hide();
    }
  }
}

// A 16 x 16 PNG picture with transparency.
constexpr char kCheckerPng[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10\x08\x06\x00\x00\x00\x1f\xf3\xff\x61\x00\x00\x00\x2c\x49\x44\x41\x54\x78\x9c\x63\x38\xa1\xa1\xf1\x1f\x19\x6b\x04\x9c\x40\xc1\x84\xe4\x19\x86\x81\x01\xa4\x6a\x40\x97\x1f\x0e\x06\x0c\x7c\x2c\x0c\xbc\x01\x03\x1f\x0b\x03\x6e\x00\x00\xb5\x8a\x2b\x1f\x91\x39\x73\xbb\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// One of each of the 44 control classes.
constexpr const char kEveryClass[] = R"(object Everything: TForm
  Caption = 'Every control'
  ClientHeight = 420
  ClientWidth = 640
  Font.Height = -11
  Font.Name = 'Tahoma'
  PixelsPerInch = 96
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 80
    Height = 14
    Caption = 'Name of $TITLE$:'
    FocusControl = Edit1
  end
  object Edit1: TEdit
    Left = 96
    Top = 6
    Width = 120
    Height = 21
    Hint = 'LIVE'
    TabOrder = 0
  end
  object Live: TEdit
    Left = 224
    Top = 6
    Width = 120
    Height = 21
    Hint = 'LIVE'
    Tag = 100
    TabOrder = 1
  end
  object Memo1: TMemo
    Left = 352
    Top = 6
    Width = 130
    Height = 50
    Hint = 'NOTES'
    TabOrder = 2
  end
  object Button1: TButton
    Left = 496
    Top = 6
    Width = 64
    Height = 23
    Caption = 'Custom'
    Tag = 5
    TabOrder = 3
  end
  object CheckBox1: TRzCheckBox
    Left = 8
    Top = 36
    Width = 100
    Height = 17
    Caption = 'Check'
    Hint = 'CHECKED'
    TabOrder = 4
  end
  object RadioButton1: TRzRadioButton
    Left = 112
    Top = 36
    Width = 60
    Height = 17
    Caption = 'One'
    Hint = 'ONE'
    TabOrder = 5
  end
  object RadioButton2: TRzRadioButton
    Left = 176
    Top = 36
    Width = 60
    Height = 17
    Caption = 'Two'
    Hint = 'TWO'
    TabOrder = 6
  end
  object ListBox1: TListBox
    Left = 8
    Top = 60
    Width = 100
    Height = 60
    Hint = 'PICKED'
    MultiSelect = True
    TabOrder = 7
    Items.Strings = (
      'A'
      'B'
      '$EMPTY$'
      'C')
  end
  object ComboBox1: TComboBox
    Left = 112
    Top = 60
    Width = 100
    Height = 21
    Hint = 'FLAVOUR'
    TabOrder = 8
    Items.Strings = (
      'Sweet'
      'Sour')
  end
  object GroupBox1: TGroupBox
    Left = 216
    Top = 60
    Width = 130
    Height = 60
    Caption = 'Group'
    TabOrder = 9
    object Panel1: TPanel
      Left = 8
      Top = 18
      Width = 114
      Height = 34
      Caption = 'Panel'
      TabOrder = 0
    end
  end
  object BitBtn1: TBitBtn
    Left = 352
    Top = 60
    Width = 64
    Height = 23
    Caption = 'Bit'
    TabOrder = 10
  end
  object SpeedButton1: TSpeedButton
    Left = 420
    Top = 60
    Width = 64
    Height = 23
    Caption = 'Speed'
  end
  object MaskEdit1: TMaskEdit
    Left = 488
    Top = 60
    Width = 80
    Height = 21
    Hint = 'SERIAL'
    TabOrder = 11
  end
  object Image1: TImage
    Left = 8
    Top = 126
    Width = 48
    Height = 48
  end
  object Shape1: TShape
    Left = 60
    Top = 126
    Width = 48
    Height = 48
    Brush.Color = clSkyBlue
    Shape = stEllipse
  end
  object Bevel1: TBevel
    Left = 112
    Top = 126
    Width = 48
    Height = 48
  end
  object StaticText1: TStaticText
    Left = 164
    Top = 126
    Width = 120
    Height = 17
    Caption = 'Static $TITLE$'
  end
  object Gauge1: TGauge
    Left = 164
    Top = 150
    Width = 120
    Height = 16
    Progress = 30
  end
  object PageControl1: TPageControl
    Left = 290
    Top = 126
    Width = 200
    Height = 90
    ActivePage = TabSheet2
    TabOrder = 12
    object TabSheet1: TTabSheet
      Caption = 'First'
    end
    object TabSheet2: TTabSheet
      Caption = 'Second'
      object Label2: TLabel
        Left = 8
        Top = 8
        Width = 100
        Height = 14
        Caption = 'On the second sheet'
      end
    end
  end
  object RichEdit1: TRichEdit
    Left = 496
    Top = 90
    Width = 136
    Height = 60
    TabOrder = 13
  end
  object TrackBar1: TTrackBar
    Left = 8
    Top = 180
    Width = 150
    Height = 30
    Hint = 'LEVEL'
    Max = 10
    TabOrder = 14
  end
  object ProgressBar1: TProgressBar
    Left = 164
    Top = 180
    Width = 120
    Height = 16
    Position = 50
  end
  object UpDown1: TUpDown
    Left = 568
    Top = 60
    Width = 16
    Height = 21
    Associate = MaskEdit1
  end
  object Animate1: TAnimate
    Left = 496
    Top = 156
    Width = 40
    Height = 40
  end
  object CheckListBox1: TCheckListBox
    Left = 8
    Top = 216
    Width = 120
    Height = 60
    Hint = 'TICKED'
    TabOrder = 15
    Items.Strings = (
      'Red'
      'Green'
      'Blue')
  end
  object TreeView1: TTreeView
    Left = 132
    Top = 216
    Width = 120
    Height = 60
    TabOrder = 16
    Items.NodeData = {
      02000000330000000000000000000000FFFFFFFFFFFFFFFF0000000002000000
      0D24005400490054004C00450024002000660069006C00650073002100000001
      00000001000000FFFFFFFFFFFFFFFF00000000000000000444006F0063007300
      230000000200000002000000FFFFFFFFFFFFFFFF00000000000000000554006F
      006F006C007300250000000300000003000000FFFFFFFFFFFFFFFF0000000000
      00000006450078007400720061007300}
  end
  object HtmlViewer1: THtmlViewer
    Left = 256
    Top = 222
    Width = 180
    Height = 80
    Tag = 1
    TabOrder = 17
  end
  object FileListBox1: TFileListBox
    Left = 440
    Top = 222
    Width = 90
    Height = 60
    TabOrder = 18
  end
  object DirectoryListBox1: TDirectoryListBox
    Left = 536
    Top = 222
    Width = 96
    Height = 60
    TabOrder = 19
  end
  object DriveComboBox1: TDriveComboBox
    Left = 8
    Top = 284
    Width = 100
    Height = 21
    TabOrder = 20
  end
  object FilterComboBox1: TFilterComboBox
    Left = 112
    Top = 284
    Width = 100
    Height = 21
    TabOrder = 21
  end
  object PTShellTree1: TPTShellTree
    Left = 8
    Top = 310
    Width = 150
    Height = 100
    Hint = 'TREE_FOLDER'
    Tag = 1
    TabOrder = 22
  end
  object PTShellList1: TPTShellList
    Left = 164
    Top = 310
    Width = 150
    Height = 100
    Tag = 1
    TabOrder = 23
  end
  object PTShellCombo1: TPTShellCombo
    Left = 320
    Top = 310
    Width = 150
    Height = 21
    Tag = 1
    TabOrder = 24
  end
  object FlashFrame1: TFlashFrame
    Left = 476
    Top = 310
    Width = 40
    Height = 40
  end
  object RzFormShape1: TRzFormShape
    Left = 520
    Top = 310
    Width = 20
    Height = 20
  end
  object RzBmpButton1: TRzBmpButton
    Left = 544
    Top = 310
    Width = 88
    Height = 23
    Caption = 'Bitmap'
    Tag = 2
    TabOrder = 25
  end
  object VistaGlass1: TVistaGlass
    Left = 320
    Top = 340
    Width = 60
    Height = 30
  end
  object GlowLabel1: TGlowLabel
    Left = 384
    Top = 340
    Width = 90
    Height = 14
    Caption = 'Glow'
  end
  object AeroButton1: TAeroButton
    Left = 476
    Top = 356
    Width = 60
    Height = 23
    Caption = 'Aero'
    TabOrder = 26
  end
  object AeroPngImage1: TAeroPngImage
    Left = 540
    Top = 340
    Width = 20
    Height = 20
  end
  object AeroBackButton1: TAeroBackButton
    Left = 564
    Top = 340
    Width = 30
    Height = 30
    TabOrder = 27
  end
  object AeroPngButton1: TAeroPngButton
    Left = 598
    Top = 340
    Width = 30
    Height = 30
    TabOrder = 28
  end
end
)";

// A design holding every control class is loaded, shown, checked against its variables and then
// driven control by control.
TEST_F(WizardPage, EveryControlClassLoadsShowsAndWritesBack) {
  // Creating Apps\Maker makes it the nearest existing part of TARGETDIR, where the Tag 1 shell
  // controls start.
  CreateDirectoryW((support / L"Apps\\Maker").c_str(), nullptr);
  // The Tag 1 HTML viewer shows index.htm from the support folder.
  WriteBytes(support / L"index.htm", "<html><head><title>t</title></head><body><h1>Read me</h1><p>Visit <a href=\"http://example.com/\">our site</a>.</p></body></html>");
  // A picture named by the variable of the image's own name.
  const std::string png(kCheckerPng, sizeof(kCheckerPng) - 1);
  WriteBytes(support / L"logo.png", png);
  SetVariable(u"Image1", support.PathText() + u"logo.png", u"test");
  // EMPTY set to "" makes the list item '$EMPTY$' expand to nothing, so it is left out.
  SetVariable(u"EMPTY", u"", u"test");
  SetVariable(u"PICKED", u"", u"test");
  // TICKED lists the ticked items, each followed by CRLF, so Green starts ticked.
  SetVariable(u"TICKED", u"Green\r\n", u"test");
  const Text path = CompileInto(support, "everything", kEveryClass);
  ASSERT_NE(registry.RegisterDialog(u"9", path), -1) << TextToUtf8(registry.LastError());
  TPoolTemplate& page = *registry.GetDialog(u"9", false);
  registry.BindDialog(u"9");
  page.Show();
  PumpMessages();
  // Every control, nested ones included, got a window.
  for (const auto& control : page.Controls()) {
    EXPECT_TRUE(IsWindow(control->window)) << TextToUtf8(control->name);
  }
  // There is one control per object of the design below the form: 48, counting Panel1, both sheets
  // and Label2 inside their parents.
  ASSERT_EQ(page.Controls().size(), 48u);
  EXPECT_EQ(WindowText(Window(page, u"StaticText1")), L"Static Demo Maker");
  // The PNG named by the Image1 variable was loaded.
  EXPECT_NE(page.FindControl(u"Image1")->picture, nullptr);
  // Items that expand to nothing are left out.
  EXPECT_EQ(SendMessageW(Window(page, u"ListBox1"), LB_GETCOUNT, 0, 0), 3);
  // The sheet named as active is the one shown.
  EXPECT_FALSE(IsWindowVisible(Window(page, u"TabSheet1")));
  EXPECT_TRUE(IsWindowVisible(Window(page, u"TabSheet2")));
  // The check list shows its variable and reported it once bound.
  EXPECT_EQ(Variable(u"TICKED"), u"Green\r\n");
  // The HTML page reads as text, its link with its address.
  const std::wstring html = WindowText(Window(page, u"HtmlViewer1"));
  EXPECT_NE(html.find(L"Read me"), std::wstring::npos);
  EXPECT_NE(html.find(L"our site (http://example.com/)"), std::wstring::npos);
  EXPECT_EQ(html.find(L"<h1>"), std::wstring::npos);
  // The tree shows the nodes it was designed with, their texts expanded.
  const HWND tree = Window(page, u"TreeView1");
  // Reads a node's text into a 64-character buffer through TVM_GETITEMW.
  const auto nodeText = [tree](HTREEITEM item) {
    wchar_t buffer[64] = {};
    TVITEMW read{};
    read.mask = TVIF_TEXT;
    read.hItem = item;
    read.pszText = buffer;
    read.cchTextMax = 64;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    return std::wstring(buffer);
  };
  const HTREEITEM first = TreeView_GetRoot(tree);
  EXPECT_EQ(nodeText(first), L"Demo Maker files");
  EXPECT_EQ(nodeText(TreeView_GetChild(tree, first)), L"Docs");
  EXPECT_EQ(nodeText(TreeView_GetNextSibling(tree, TreeView_GetChild(tree, first))), L"Tools");
  EXPECT_EQ(nodeText(TreeView_GetNextSibling(tree, first)), L"Extras");
  // The root with its two children, plus a second root: TVM_GETCOUNT counts all four.
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);
  // Binding again re-expands the texts in place rather than adding nodes.
  SetVariable(u"TITLE", u"Other", u"test");
  // Bound again under a new TITLE, the same four nodes show the new text.
  registry.BindDialog(u"9");
  EXPECT_EQ(nodeText(TreeView_GetRoot(tree)), L"Other files");
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);
  SetVariable(u"TITLE", u"Demo Maker", u"test");
  registry.BindDialog(u"9");
  // The root is expanded so its children appear in the screenshot.
  TreeView_Expand(tree, TreeView_GetRoot(tree), TVE_EXPAND);
  // Tag-1 shell controls start at the nearest existing part of the target.
  EXPECT_EQ(page.FindControl(u"PTShellList1")->folder, support.PathText() + u"Apps\\Maker\\");

  // Edit1 and Live share the variable LIVE.
  Type(Window(page, u"Edit1"), L"Ada");
  EXPECT_EQ(Variable(u"LIVE"), u"Ada");
  EXPECT_EQ(WindowText(Window(page, u"Live")), L"Ada");  // re-read from its variable

  Type(Window(page, u"Memo1"), L"one\rtwo");
  // The memo's line break is stored as $NEWLINE$.
  EXPECT_EQ(Variable(u"NOTES"), u"one$NEWLINE$two");

  // Index 2 is C, not the '$EMPTY$' item, which was left out; each chosen item is written followed
  // by CRLF.
  SelectListItems(Window(page, u"ListBox1"), {0, 2});
  EXPECT_EQ(Variable(u"PICKED"), u"A\r\nC\r\n");

  ChooseComboItem(Window(page, u"ComboBox1"), 1);
  // Item 1 of the combo is Sour.
  EXPECT_EQ(Variable(u"FLAVOUR"), u"Sour");

  // Each radio button writes its own variable, and choosing one clears the other's.
  Click(Window(page, u"RadioButton2"));
  EXPECT_EQ(Variable(u"ONE"), u"FALSE");
  EXPECT_EQ(Variable(u"TWO"), u"TRUE");
  Click(Window(page, u"RadioButton1"));
  EXPECT_EQ(Variable(u"ONE"), u"TRUE");
  EXPECT_EQ(Variable(u"TWO"), u"FALSE");

  // TBM_SETPOS moves the thumb without notifying, so the WM_HSCROLL that ends a drag, carrying the
  // track bar, is sent by hand.
  SendMessageW(Window(page, u"TrackBar1"), TBM_SETPOS, TRUE, 7);
  SendMessageW(page.Handle(), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(Window(page, u"TrackBar1")));
  EXPECT_EQ(Variable(u"LEVEL"), u"7");

  LVITEMW check{};
  check.stateMask = LVIS_STATEIMAGEMASK;
  check.state = INDEXTOSTATEIMAGEMASK(2);
  // Ticking item 2, Blue, adds it after Green, in item order.
  SendMessageW(Window(page, u"CheckListBox1"), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&check));
  EXPECT_EQ(Variable(u"TICKED"), u"Green\r\nBlue\r\n");

  // Button1, with Tag 5, gives a custom result.
  Click(Window(page, u"Button1"));
  EXPECT_EQ(page.PendingResult(), kPageCustom);
  // CustomResult names the button that gave it.
  EXPECT_EQ(page.CustomResult(), u"Button1");
  // With Tag 2, RzBmpButton1 gives the Back result.
  Click(Window(page, u"RzBmpButton1"));
  EXPECT_EQ(page.PendingResult(), kPageBack);

  // Painting is forced, then pumped, with a pause before the capture, as for the default dialogs.
  RedrawWindow(page.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(SaveScreenshot(page.Handle(), ScreenshotFolder() + L"\\every-control-96.bmp"));
}

// Definitions that compile but cannot be used, or cannot be read at all, fail to register with a
// message naming the file and what went wrong.
TEST_F(WizardPage, BrokenDefinitionsGiveErrorsThatNameTheFault) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<const char16_t*> message;
  };
  std::vector<builder::SourceError> errors;
  // Each source compiles. The problems show only when the engine registers the result: an unknown
  // class, a picture file that is absent, picture data that is not a PNG, and tree data the
  // decoder refuses.
  const std::string unknown = *builder::CompileDialogSource(
      "object Odd: TForm\n  object Knob: TFancyKnob\n  end\nend\n", u"odd", errors);
  const std::string missingPicture = *builder::CompileDialogSource(
      "object Pic: TForm\n  object Logo: TImage\n    Picture.FileName = 'missing.png'\n  end\nend\n", u"pic", errors);
  const std::string notAPicture = *builder::CompileDialogSource(
      "object Pic: TForm\n  object Logo: TImage\n    Picture.Data = {0A54506E67496D616765 0102030405}\n  end\nend\n", u"pic", errors);
  const std::string brokenTree = *builder::CompileDialogSource(
      "object Tree: TForm\n  object Nodes: TTreeView\n    Items.Data = {01000000 1A000000 0000}\n  end\nend\n", u"tree", errors);
  // Dropping the last 9 bytes cuts a compiled definition short.
  std::string truncated = unknown.substr(0, unknown.size() - 9);
  // The signature case replaces the first four bytes of a compiled definition.
  const Case cases[] = {
      {"unknown", unknown, {u"unknown.dfm", u"Knob", u"TFancyKnob"}},
      {"missing", missingPicture, {u"missing.dfm", u"missing.png", u"Logo"}},
      {"notpicture", notAPicture, {u"notpicture.dfm", u"Logo", u"PNG"}},
      {"brokentree", brokenTree, {u"brokentree.dfm", u"Nodes", u"tree data is damaged at byte"}},
      {"truncated", truncated, {u"truncated.dfm", u"cannot be read"}},
      {"signature", "TPF1" + unknown.substr(4), {u"signature.dfm", u"cannot be read"}},
  };
  int key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each file is written under its case name, which the message must contain.
    const std::wstring file = support / (std::wstring(c.name, c.name + strlen(c.name)) + L".dfm");
    WriteBytes(file, c.bytes);
    // Registration fails with -1.
    EXPECT_EQ(registry.RegisterDialog(IntToText(key), FromWide(file)), -1);
    for (const char16_t* part : c.message) {
      EXPECT_NE(registry.LastError().find(part), Text::npos) << TextToUtf8(registry.LastError());
    }
    // No page is left under the failed key.
    EXPECT_EQ(registry.GetDialog(IntToText(key), true), nullptr);
    ++key;
  }
  // A file that does not exist is named in the error too.
  EXPECT_EQ(registry.RegisterDialog(u"50", support.PathText() + u"absent.dfm"), -1);
  EXPECT_NE(registry.LastError().find(u"absent.dfm"), Text::npos);
}

// One definition registered under two keys gives two separate pages, and registering a key again
// replaces its page.
TEST_F(WizardPage, TwoLinesShowingOneDefinitionGetTwoPagesAndRegisteringAgainReplacesOne) {
  const Text path = CompileDefault(support, "folder");
  const intptr_t first = registry.RegisterDialog(u"1", path);
  const intptr_t second = registry.RegisterDialog(u"2", path);
  ASSERT_NE(first, -1);
  // Two registrations of one file give two handles.
  ASSERT_NE(first, second);
  registry.BindDialog(u"1");
  registry.BindDialog(u"2");
  TPoolTemplate* one = registry.GetDialog(u"1", false);
  TPoolTemplate* two = registry.GetDialog(u"2", false);
  // Typing into the first page changes only its edit; the second still shows TARGETDIR as bound.
  Type(one->FindControl(u"TargetFolder")->window, L"E:\\One\\");
  EXPECT_EQ(WindowText(two->FindControl(u"TargetFolder")->window), WideCopy(support.PathText() + u"Apps\\Maker\\Product\\"));
  // Registering a key again replaces its page.
  const intptr_t again = registry.RegisterDialog(u"1", path);
  EXPECT_NE(again, -1);
  // The handle is the page's window, so IsWindow shows that the replaced page is gone.
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(first)));
}

// A silent run registers its dialogs without making a single window.
TEST(WizardSilentRun, RegistersDialogsWithoutAnyWindow) {
  ComScope com;
  TemporaryFolder support(L"qvx-silent");
  std::set<HWND> before;
  // The windows open before the registry exists are noted, so any new one stands out.
  for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) before.insert(window);
  DialogRegistry registry(true);
  registry.StartDialogs(support.PathText());
  int key = 0;
  // In a silent run, a successful registration gives 0, not a window handle.
  for (const char* name : kDefaultDialogs) EXPECT_EQ(registry.RegisterDialog(IntToText(key++), CompileDefault(support, name)), 0);
  registry.BindDialog(u"0");
  for (HWND window : test_support::TopLevelWindowsOf(GetCurrentProcessId())) {
    // Any top-level window not in the earlier set is a failure, named by its class.
    EXPECT_TRUE(before.count(window)) << "a window appeared: " << TextToUtf8(FromWide(test_support::ClassNameOf(window)));
  }
  // A broken definition still fails in a silent run.
  WriteBytes(support / L"broken.dfm", "TPF0");
  EXPECT_EQ(registry.RegisterDialog(u"99", support.PathText() + u"broken.dfm"), -1);
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// Waits, processing the page's messages, until done says so or the bound
// passes; whether it was done.
bool PumpUntil(const std::function<bool()>& done) {
  // Each round pumps for about 50 ms before asking done again; the last check after the bound
  // reports the state at the end.
  const auto end = std::chrono::steady_clock::now() + test_support::kWindowBound;
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    if (done()) return true;
  }
  return done();
}

// A left click on a character of a rich edit, as the mouse gives it.
void ClickCharacter(HWND edit, long character) {
  POINTL at{};
  // For a rich edit, EM_POSFROMCHAR fills the POINTL whose address is passed with the character's
  // top-left client coordinates.
  SendMessageW(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), character);
  // A few pixels in from that corner lands on the character itself.
  const LPARAM point = MAKELPARAM(at.x + 2, at.y + 4);
  // The pointer moves there first, then presses and releases, as a real click does.
  SendMessageW(edit, WM_MOUSEMOVE, 0, point);
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(edit, WM_LBUTTONUP, 0, point);
}

constexpr char kHtmlPage[] = R"(object HtmlPage: TForm
  Caption = 'Links'
  ClientWidth = 360
  ClientHeight = 200
  PixelsPerInch = 96
  object HtmlViewer1: THtmlViewer
    Left = 8
    Top = 8
    Width = 340
    Height = 180
    Tag = 1
  end
end
)";

// A link click opens its page, that page's meta refresh moves on to a third, and binding again
// reopens the page the refresh left.
TEST_F(WizardPage, HtmlLinksOpenTheirPageAndAMetaRefreshMovesOnAndIsReopened) {
  // "%20" in the link has to be decoded to reach "docs\step 2.htm".
  WriteBytes(support / L"index.htm", "<html><body><h1>Start</h1><p>Go to <a href=\"docs/step%202.htm\">the next step</a>.</p></body></html>");
  CreateDirectoryW((support / L"docs").c_str(), nullptr);
  // The refresh is due at once and names last.htm, which resolves in the docs folder beside the
  // page.
  WriteBytes(support / L"docs\\step 2.htm",
             "<html><head><meta http-equiv=\"refresh\" content=\"0; url=last.htm\"></head><body>Second page</body></html>");
  WriteBytes(support / L"docs\\last.htm", "<html><head><title>Last step</title></head><body>Third page</body></html>");
  const Text path = CompileInto(support, "links", kHtmlPage);
  ASSERT_NE(registry.RegisterDialog(u"3", path), -1) << TextToUtf8(registry.LastError());
  TPoolTemplate& page = *registry.GetDialog(u"3", false);
  registry.BindDialog(u"3");
  page.Show();
  PumpMessages();
  const HWND viewer = Window(page, u"HtmlViewer1");
  // The viewer's text is the rendered page, so a position found in it is a character index for
  // ClickCharacter.
  const std::wstring start = WindowText(viewer);
  const size_t link = start.find(L"the next step");
  ASSERT_NE(link, std::wstring::npos) << start.c_str();
  // A click beside the link leaves the page; one on it follows the link,
  // and the refresh of the page it opens moves on to the last one.
  ClickCharacter(viewer, 1);
  PumpMessages();
  EXPECT_EQ(WindowText(viewer), start);
  // Three characters into the link text.
  ClickCharacter(viewer, static_cast<long>(link) + 3);
  // Following the link and then the refresh both take pumping, so the test waits until the third
  // page shows.
  EXPECT_TRUE(PumpUntil([&] { return WindowText(viewer).find(L"Third page") != std::wstring::npos; }))
      << WindowText(viewer).c_str();
  // The page caption follows the title of the page shown.
  EXPECT_EQ(WindowText(page.Handle()), L"Last step");
  // Shown again, the viewer reopens the page the refresh left.
  registry.BindDialog(u"3");
  const std::wstring reopened = WindowText(viewer);
  EXPECT_NE(reopened.find(L"Second page"), std::wstring::npos) << reopened.c_str();
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

constexpr char kMaskPage[] = R"(object MaskPage: TForm
  Caption = 'Masks'
  ClientWidth = 300
  ClientHeight = 120
  PixelsPerInch = 96
  object DateEdit: TMaskEdit
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    Hint = 'START_DATE'
    EditMask = '!99/99/0000;1;_'
    TabOrder = 0
  end
  object CodeEdit: TMaskEdit
    Left = 8
    Top = 40
    Width = 120
    Height = 21
    Hint = 'CODE'
    EditMask = '>LLL-000;0;_'
    TabOrder = 1
  end
  object After: TEdit
    Left = 8
    Top = 72
    Width = 120
    Height = 21
    TabOrder = 2
  end
end
)";

// Each character is followed by a key-up, as real typing gives.
void TypeKeys(HWND edit, std::wstring_view keys) {
  for (const wchar_t key : keys) {
    SendMessageW(edit, WM_CHAR, key, 0);
    SendMessageW(edit, WM_KEYUP, 'A', 0);
  }
}

// Two mask edits, one with a date mask and one with a letter-and-digit code, checked as text
// shown, variable written and focus moved.
TEST_F(WizardPage, MaskEditsKeepTheirShapeWriteTheirLiteralsAndMoveOnWhenFull) {
  // Eight digits fill the date mask's places, and the mask supplies the slashes.
  SetVariable(u"START_DATE", u"12052024", u"test");
  SetVariable(u"CODE", u"", u"test");
  const Text path = CompileInto(support, "masks", kMaskPage);
  ASSERT_NE(registry.RegisterDialog(u"4", path), -1) << TextToUtf8(registry.LastError());
  TPoolTemplate& page = *registry.GetDialog(u"4", false);
  registry.BindDialog(u"4");
  page.Show();
  PumpMessages();
  const HWND date = Window(page, u"DateEdit"), code = Window(page, u"CodeEdit");
  EXPECT_EQ(WindowText(date), L"12/05/2024");
  // An empty CODE shows the mask's '_' blanks around its literal dash.
  EXPECT_EQ(WindowText(code), L"___-___");

  SetFocus(code);
  SendMessageW(code, EM_SETSEL, 0, 0);
  // '>' upper-cases letters, "LLL" takes three letters and "000" three digits. a and b fill two
  // places, 1 is refused, c fills the third, the dash is skipped, and 2 goes into the first digit
  // place.
  TypeKeys(code, L"ab1c2");  // the digit where a letter belongs is refused
  EXPECT_EQ(WindowText(code), L"ABC-2__");
  // The variable holds the typed part with its dash; trailing blanks are left out.
  EXPECT_EQ(Variable(u"CODE"), u"ABC-2");
  // The mask is not full yet, so the focus stays.
  EXPECT_EQ(GetFocus(), code);
  SendMessageW(code, WM_CHAR, VK_BACK, 0);
  // Backspace removes the 2, and the variable loses it.
  EXPECT_EQ(Variable(u"CODE"), u"ABC-");
  TypeKeys(code, L"789");
  EXPECT_EQ(Variable(u"CODE"), u"ABC-789");
  // The third digit fills the mask, so the focus moves on to After, the next control in tab order.
  EXPECT_EQ(GetFocus(), Window(page, u"After"));

  // A selection typed over is blanked first; delete blanks without moving the rest.
  SendMessageW(date, EM_SETSEL, 3, 5);
  TypeKeys(date, L"7");
  EXPECT_EQ(WindowText(date), L"12/7_/2024");
  // In the variable, a blank place is a space.
  EXPECT_EQ(Variable(u"START_DATE"), u"12/7 /2024");
  SendMessageW(date, EM_SETSEL, 0, 0);
  // Delete at the start blanks the 1, and the other characters keep their places.
  SendMessageW(date, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(WindowText(date), L"_2/7_/2024");
  RedrawWindow(page.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
  EXPECT_TRUE(SaveScreenshot(page.Handle(), ScreenshotFolder() + L"\\mask-edits-96.bmp"));
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

constexpr char kMemoPage[] = R"(object ScrollPage: TForm
  Caption = 'Memos'
  ClientWidth = 600
  ClientHeight = 100
  PixelsPerInch = 96
  object Short: TMemo
    Left = 8
    Top = 8
    Width = 110
    Height = 80
    Lines.Strings = (
      'one line')
  end
  object LongLine: TMemo
    Left = 124
    Top = 8
    Width = 110
    Height = 80
    WordWrap = False
    Lines.Strings = (
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx')
  end
  object ManyLines: TMemo
    Left = 240
    Top = 8
    Width = 110
    Height = 80
    Lines.Strings = (
      'line 0'
      'line 1'
      'line 2'
      'line 3'
      'line 4'
      'line 5'
      'line 6'
      'line 7'
      'line 8'
      'line 9'
      'line 10'
      'line 11'
      'line 12'
      'line 13'
      'line 14'
      'line 15'
      'line 16'
      'line 17'
      'line 18'
      'line 19')
  end
  object DesignBar: TMemo
    Left = 356
    Top = 8
    Width = 110
    Height = 80
    ScrollBars = ssVertical
    Lines.Strings = (
      'short')
  end
  object Both: TMemo
    Left = 472
    Top = 8
    Width = 110
    Height = 80
    WordWrap = False
    Lines.Strings = (
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 0'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 1'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 2'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 3'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 4'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 5'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 6'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 7'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 8'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 9'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 10'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 11'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 12'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 13'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 14'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 15'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 16'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 17'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 18'
      'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 19')
  end
end
)";

// Memos get scroll bars only where their text overflows, while a bar given in the design stays.
TEST_F(WizardPage, MemosShowScrollBarsOnlyWhereTheirTextDoesNotFit) {
  const Text path = CompileInto(support, "memos", kMemoPage);
  ASSERT_NE(registry.RegisterDialog(u"5", path), -1) << TextToUtf8(registry.LastError());
  TPoolTemplate& page = *registry.GetDialog(u"5", false);
  registry.BindDialog(u"5");
  page.Show();
  PumpMessages();
  const struct {
    const char16_t* memo;
    bool horizontal, vertical;
  } cases[] = {
      {u"Short", false, false},
      {u"LongLine", true, false},
      {u"ManyLines", false, true},
      {u"DesignBar", false, true},  // the design's own bar stays
      {u"Both", true, true},
  };
  // The style bits show the bars each memo got. Short fits. LongLine, unwrapped, overflows
  // sideways. ManyLines' twenty lines overflow its 80-pixel height. Both overflows both ways.
  for (const auto& c : cases) {
    const LONG_PTR style = GetWindowLongPtrW(Window(page, c.memo), GWL_STYLE);
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal) << TextToUtf8(c.memo);
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical) << TextToUtf8(c.memo);
  }
  // Painting is forced before the capture.
  RedrawWindow(page.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
  EXPECT_TRUE(SaveScreenshot(page.Handle(), ScreenshotFolder() + L"\\memo-scroll-bars-96.bmp"));
}

}  // namespace
}  // namespace quorvex::testing

namespace quorvex::testing {
namespace {

// An uncompressed two-frame clip, 16 x 16 pixels at 10 frames a second:
// the first frame red, the second blue, with green edges.
std::string TwoFrameClip() {
  std::string out;
  // Little-endian writers for 32-bit and 16-bit values.
  const auto u32 = [](std::string& to, uint32_t v) {
    for (int i = 0; i < 4; ++i) to += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [](std::string& to, uint16_t v) {
    to += static_cast<char>(v & 0xFF);
    to += static_cast<char>(v >> 8);
  };
  // A RIFF chunk is a four-character id, the body size, then the body, with a zero byte after an
  // odd-sized body so the next chunk starts on an even offset.
  const auto chunk = [&](const char* id, const std::string& body) {
    std::string c(id, 4);
    u32(c, static_cast<uint32_t>(body.size()));
    return c + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
  };
  // A LIST chunk whose body starts with its four-character type.
  const auto list = [&](const char* type, const std::string& body) { return chunk("LIST", std::string(type, 4) + body); };
  // 16 × 16 pixels at 3 bytes each make 768 bytes a frame.
  constexpr uint32_t kFrameBytes = 16 * 16 * 3;
  std::string avih;
  for (uint32_t v : {100000u, kFrameBytes * 10, 0u, 0x10u, 2u, 0u, 1u, kFrameBytes, 16u, 16u, 0u, 0u, 0u, 0u}) u32(avih, v);
  std::string strh = "vidsDIB ";
  for (uint32_t v : {0u, 0u, 0u, 1u, 10u, 0u, 2u, kFrameBytes, 0xFFFFFFFFu, 0u}) u32(strh, v);
  for (uint16_t v : {0, 0, 16, 16}) u16(strh, v);
  std::string strf;
  // strf holds a 40-byte bitmap header: 16 by 16, one plane, 24 bits a pixel.
  u32(strf, 40);
  u32(strf, 16);
  u32(strf, 16);
  u16(strf, 1);
  u16(strf, 24);
  for (uint32_t v : {0u, kFrameBytes, 0u, 0u, 0u, 0u}) u32(strf, v);
  std::string red, blue;
  for (uint32_t i = 0; i < 16 * 16; ++i) {
    // The corners are green: a transparent animation takes a corner's colour
    // as the one it leaves out.
    const bool corner = i % 16 == 0 || i % 16 == 15;
    // Pixels are stored blue, green, red, so "\x00\x00\xFF" is red and "\xFF\x00\x00" blue.
    red += corner ? std::string("\x00\xFF\x00", 3) : std::string("\x00\x00\xFF", 3);
    blue += corner ? std::string("\x00\xFF\x00", 3) : std::string("\xFF\x00\x00", 3);
  }
  // Both frames are "00db" chunks in one movi list.
  const std::string movi = list("movi", chunk("00db", red) + chunk("00db", blue));
  std::string index;
  // Index offsets count from the movi list's type field. The first frame chunk follows it at 4,
  // and the second comes after that chunk's 8-byte header and 768 bytes, at 780.
  for (uint32_t offset : {4u, 4u + 8 + kFrameBytes}) {
    index += "00db";
    u32(index, 0x10);
    u32(index, offset);
    u32(index, kFrameBytes);
  }
  // The AVI form: the header list, then the frames, then the index, all inside the RIFF chunk.
  const std::string body = "AVI " + list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf))) +
                           movi + chunk("idx1", index);
  return chunk("RIFF", body);
}

constexpr char kAnimationPage[] = R"(object ClipPage: TForm
  Caption = 'Clips'
  ClientWidth = 200
  ClientHeight = 80
  PixelsPerInch = 96
  object Clip: TAnimate
    Left = 8
    Top = 8
    Width = 40
    Height = 40
    FileName = 'clip.avi'
  end
  object Missing: TAnimate
    Left = 60
    Top = 8
    Width = 40
    Height = 40
    FileName = 'absent.avi'
  end
end
)";

// A TAnimate with an existing clip plays it on screen, and one whose file is absent opens nothing.
TEST_F(WizardPage, AnAnimationPlaysItsClipAndAMissingClipLeavesItEmpty) {
  WriteBytes(support / L"clip.avi", TwoFrameClip());
  const Text path = CompileInto(support, "clips", kAnimationPage);
  ASSERT_NE(registry.RegisterDialog(u"6", path), -1) << TextToUtf8(registry.LastError());
  TPoolTemplate& page = *registry.GetDialog(u"6", false);
  // The clip's file name is resolved in the support folder when the page is registered, before any
  // binding.
  EXPECT_EQ(page.FindControl(u"Clip")->clipFile, support.PathText() + u"clip.avi");
  registry.BindDialog(u"6");
  page.Show();
  const HWND clip = Window(page, u"Clip");
  // The middle of the control shows the red frame and then the blue one: it plays.
  const auto centre = [clip] {
    RECT client{};
    GetClientRect(clip, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(clip, &middle);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, middle.x, middle.y);
    ReleaseDC(nullptr, screen);
    return colour;
  };
  std::set<COLORREF> seen;
  // Samples until both frame colours have been seen or the bound passes.
  PumpUntil([&] {
    seen.insert(centre());
    return seen.count(RGB(255, 0, 0)) && seen.count(RGB(0, 0, 255));
  });
  std::string colours;
  for (COLORREF c : seen) colours += std::to_string(c) + " ";
  // On failure, the colours seen are listed as COLORREF numbers.
  EXPECT_TRUE(seen.count(RGB(255, 0, 0))) << "red frame not shown; seen " << colours;
  EXPECT_TRUE(seen.count(RGB(0, 0, 255))) << "blue frame not shown";
  // A clip file that does not exist leaves the control without an open clip.
  EXPECT_FALSE(page.FindControl(u"Missing")->clipOpened);
  EXPECT_TRUE(SaveScreenshot(page.Handle(), ScreenshotFolder() + L"\\animation-96.bmp"));
}

}  // namespace
}  // namespace quorvex::testing
