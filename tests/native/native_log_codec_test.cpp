// The four lines of a log entry: every kind written and read back, logs of
// the older engine read as that engine wrote them, and data that must not be
// undone (garbled, unknown) read as unreadable.
#include <gtest/gtest.h>

#include "native/native_log_codec.h"

namespace quorvex::testing {
namespace {

// Each undo kind appears once, with values that test the encoding: commas, quotes, line breaks,
// non-ASCII letters, empty strings and lists, both values of each flag, and every bitness mode.
std::vector<UndoElement> OneOfEveryKind() {
  // One path holds a comma, quotes, CR LF and non-ASCII letters together; all of them must survive
  // the round trip.
  const Text awkward = u"C:\\Program Files\\A, \"B\"\r\nnext \u00DCber\u65E5";
  return {
      MakeUndoElement(DeleteRegistryValue{RegistryRoot::LocalMachine, u"\\\\SERVER", u"SOFTWARE\\Vendor\\App",
                                          u"Name, with comma", {u"SOFTWARE\\Vendor\\App", u"SOFTWARE\\Vendor"}},
                      BitnessMode::X64),
      MakeUndoElement(DeleteRegistryValue{RegistryRoot::ClassesRoot, u"", u".qvx", u"", {}}, BitnessMode::Win32),
      MakeUndoElement(DeleteFile{awkward}, BitnessMode::IA64),
      MakeUndoElement(UnregisterFile{u"C:\\App\\a.dll"}, BitnessMode::Win32),
      MakeUndoElement(UnshareFile{u"C:\\App\\b.dll", false}, BitnessMode::Win32),
      MakeUndoElement(UnshareFile{u"C:\\App\\c.dll", true}, BitnessMode::Win32),
      MakeUndoElement(RemoveAssembly{u"Lib, Version=1.0.0.0, Culture=neutral"}, BitnessMode::Win32),
      MakeUndoElement(DeleteService{u"Quorvex Service"}, BitnessMode::X64),
      MakeUndoElement(DeleteOdbcDriver{u"Qvx Driver", u"C:\\App\\d.dll", u""}, BitnessMode::Win32),
      MakeUndoElement(DeleteEnvironment{RegistryRoot::LocalMachine,
                                        u"System\\CurrentControlSet\\Control\\Session Manager\\Environment", u"PATH",
                                        u";C:\\App", EnvironmentValueType::Expandable, false},
                      BitnessMode::Win32),
      MakeUndoElement(RemoveIniEntry{u"C:\\App\\a.ini", u"Main", u"List", u""}, BitnessMode::Win32),
      MakeUndoElement(RemoveOdbcDsn{u"Source", u"Qvx Driver", true}, BitnessMode::Win32),
      MakeUndoElement(DeleteFolder{{u"C:\\App\\Sub", u"C:\\App"}}, BitnessMode::X64),
      MakeUndoElement(RestoreFile{u"C:\\App\\a.dll", u"C:\\App\\a.dll.qvx0"}, BitnessMode::X64),
      // In use and not moved aside: replaced at the next restart.
      MakeUndoElement(RestoreFile{u"C:\\App\\b.dll", u""}, BitnessMode::X64),
      MakeUndoElement(RestoreRegistryValue{RegistryRoot::CurrentUser, u"", u"Software\\App", u"Data", 3,
                                           {0x00, 0x0A, 0xFF}},
                      BitnessMode::Win32),
      MakeUndoElement(RestoreRegistryValue{RegistryRoot::Users, u"", u"S-1\\Software", u"Empty", 1, {}},
                      BitnessMode::Win32),
      MakeUndoElement(RestoreEnvironment{RegistryRoot::CurrentUser, u"Environment", u"APPHOME", u"C:\\Old App",
                                         EnvironmentValueType::String},
                      BitnessMode::Win32),
      MakeUndoElement(RestoreIniEntry{u"C:\\App\\a.ini", u"Main", u"Key", u"old, value"}, BitnessMode::Win32),
  };
}

TEST(NativeLogCodec, EveryKindReadsBackAsWritten) {
  for (const UndoElement& element : OneOfEveryKind()) {
    SCOPED_TRACE(TextToUtf8(UndoKindName(element.action)));
    const auto lines = EncodeLogEntry(element);
    ASSERT_TRUE(lines.has_value());
    // Each entry takes exactly four lines, so a line break inside any of them would shift the
    // reading of every later entry.
    for (const Text& line : {lines->kind, lines->data, lines->weight, lines->bitness}) {
      EXPECT_EQ(line.find_first_of(u"\r\n"), Text::npos) << "a line break would shift every later entry";
    }
    EXPECT_EQ(DecodeLogEntry(*lines), LogEntry{element});
  }
  // Markers take their bitness as a separate argument; the check below expects their weight to be
  // "0", so they add nothing to progress.
  for (const LogEntry& marker : {LogEntry{RunStartMarker{u"{S}.1"}}, LogEntry{RunEndMarker{u"{S}.1", RunEndState::RolledBack}},
                                 LogEntry{RunEndMarker{u"{S}.2", RunEndState::Completed}}, LogEntry{WithdrawMarker{u"{S}.1"}}}) {
    const auto lines = EncodeLogEntry(marker, BitnessMode::X64);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->weight, u"0");
    EXPECT_EQ(DecodeLogEntry(*lines), marker);
  }
}

// The lines as the older engine writes them: the layouts and weights of its
// kinds are kept, so its logs uninstall with this engine.
TEST(NativeLogCodec, ReadsTheOlderEnginesLines) {
  struct Case {
    LogLines lines;
    UndoElement expected;
  };
  // The bitness line is accepted in the spellings used here ("x64", "Win32", "ia64"); "x86" and an
  // empty line are rejected in the next test.
  const Case cases[] = {
      {{u"Delete Registry", u"-2147483646|,SOFTWARE\\Vendor\\App,Name,SOFTWARE\\Vendor\\App,SOFTWARE\\Vendor", u"1536",
        u"x64"},
       {DeleteRegistryValue{RegistryRoot::LocalMachine, u"", u"SOFTWARE\\Vendor\\App", u"Name",
                            {u"SOFTWARE\\Vendor\\App", u"SOFTWARE\\Vendor"}},
        1536, BitnessMode::X64}},
      // A list wrapped in one item is unwrapped.
      {{u"Delete Registry", u"\"-2147483647|,Software\\X,\"\"Value Name\"\"\"", u"512", u"Win32"},
       {DeleteRegistryValue{RegistryRoot::CurrentUser, u"", u"Software\\X", u"Value Name", {}}, 512,
        BitnessMode::Win32}},
      {{u"Delete File", u"\"C:\\Program Files\\App\\a.dll\"", u"1024", u"Win32"},
       {DeleteFile{u"C:\\Program Files\\App\\a.dll"}, 1024, BitnessMode::Win32}},
      {{u"Delete Folder", u"\"C:\\Program Files\\App\\Sub\",\"C:\\Program Files\\App\"", u"2048", u"ia64"},
       {DeleteFolder{{u"C:\\Program Files\\App\\Sub", u"C:\\Program Files\\App"}}, 2048, BitnessMode::IA64}},
      {{u"Delete Environment", u"\"-2147483647,Environment,PATH,;C:\\App,2,FALSE\"", u"1024", u"Win32"},
       {DeleteEnvironment{RegistryRoot::CurrentUser, u"Environment", u"PATH", u";C:\\App",
                          EnvironmentValueType::Expandable, false},
        1024, BitnessMode::Win32}},
      {{u"Remove INI Entry", u"\"C:\\a.ini,Main,Key,\"", u"10240", u"Win32"},
       {RemoveIniEntry{u"C:\\a.ini", u"Main", u"Key", u""}, 10240, BitnessMode::Win32}},
      {{u"Delete ODBC Driver", u"\"Qvx,C:\\d.dll,C:\\s.dll\"", u"10240", u"Win32"},
       {DeleteOdbcDriver{u"Qvx", u"C:\\d.dll", u"C:\\s.dll"}, 10240, BitnessMode::Win32}},
      {{u"Remove ODBC DSN", u"\"Src,Qvx,TRUE\"", u"5120", u"Win32"},
       {RemoveOdbcDsn{u"Src", u"Qvx", true}, 5120, BitnessMode::Win32}},
      {{u"Unshare Self Registering File", u"C:\\a.ocx", u"102912", u"Win32"},
       {UnshareFile{u"C:\\a.ocx", true}, 102912, BitnessMode::Win32}},
      // The weight only drives progress: one that is not a number reads as 0.
      {{u"Delete Service", u"Svc", u"lots", u"Win32"}, {DeleteService{u"Svc"}, 0, BitnessMode::Win32}},
  };
  // SCOPED_TRACE names the failing case by its kind and data lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.lines.kind + u" " + c.lines.data));
    EXPECT_EQ(DecodeLogEntry(c.lines), LogEntry{c.expected});
  }
}

// Nothing that does not parse for its kind is ever undone: a wrong guess
// could delete the wrong file or value, or write to the wrong registry view.
TEST(NativeLogCodec, DataThatDoesNotParseIsUnreadable) {
  // Among the cases: unknown, empty and cut-off kinds, missing or extra fields, an unaccepted root
  // number or environment type, environment data not wrapped in quotes, malformed registry value
  // data, and markers with missing or unknown parts.
  const LogLines cases[] = {
      {u"Format Disk", u"C:\\", u"1", u"Win32"},
      {u"", u"", u"", u"Win32"},
      {u"Delete F", u"C:\\a", u"1024", u"Win32"},  // a kind line cut short by a crash
      {u"Delete File", u"", u"1024", u"Win32"},
      {u"Delete File", u"C:\\a,C:\\b", u"1024", u"Win32"},
      {u"Delete File", u"C:\\a", u"1024", u"x86"},
      {u"Delete File", u"C:\\a", u"1024", u""},
      {u"Delete Registry", u"12|,Software\\X,Name", u"512", u"Win32"},
      {u"Delete Registry", u"-2147483647|,Software\\X", u"512", u"Win32"},
      {u"Delete Registry", u"-2147483647|,Software\\X,Name,", u"512", u"Win32"},
      {u"Delete Folder", u"", u"1024", u"Win32"},
      {u"Delete Environment", u"\"-2147483647,Environment,PATH,x,3,FALSE\"", u"1024", u"Win32"},
      {u"Delete Environment", u"-2147483647,Environment,PATH,x,2,FALSE", u"1024", u"Win32"},
      {u"Remove ODBC DSN", u"\"Src,Qvx\"", u"5120", u"Win32"},
      {u"Restore File", u"C:\\a", u"1024", u"Win32"},
      {u"Restore File", u",C:\\a.qvx0", u"1024", u"Win32"},
      {u"Restore Registry", u"-2147483647|,Software\\X,Name,3,ABC", u"512", u"Win32"},
      {u"Restore Registry", u"-2147483647|,Software\\X,Name,3,ZZ", u"512", u"Win32"},
      {u"Restore Registry", u"-2147483647|,Software\\X,Name,-1,00", u"512", u"Win32"},
      {u"$ZARPRUN$", u"", u"0", u"Win32"},
      {u"$ZARPRUNEND$", u"{S}.1,DONE", u"0", u"Win32"},
      {u"$ZARPWITHDRAW$", u"", u"0", u"Win32"},
  };
  for (const LogLines& lines : cases) {
    SCOPED_TRACE(TextToUtf8(lines.kind + u" | " + lines.data + u" | " + lines.bitness));
    const LogEntry entry = DecodeLogEntry(lines);
    // An unreadable entry keeps its kind line as written and always gives a non-empty reason.
    const auto* unreadable = std::get_if<UnreadableEntry>(&entry);
    ASSERT_NE(unreadable, nullptr);
    EXPECT_EQ(unreadable->kind, lines.kind);
    EXPECT_FALSE(unreadable->reason.empty());
  }
}

// What would not read back as itself is never written.
TEST(NativeLogCodec, RefusesElementsThatWouldReadBackDifferently) {
  // A CR or LF in a path would break the four-line layout; an empty path, the text $NEWLINE$, an
  // empty folder list and a weight of 2^63 are all refused as well.
  const UndoElement cases[] = {
      MakeUndoElement(DeleteFile{u"C:\\a\nb"}, BitnessMode::Win32),
      MakeUndoElement(DeleteFile{u"C:\\a\rb"}, BitnessMode::Win32),
      MakeUndoElement(DeleteFile{u""}, BitnessMode::Win32),
      MakeUndoElement(DeleteFile{u"C:\\$NEWLINE$"}, BitnessMode::Win32),
      MakeUndoElement(DeleteFolder{{}}, BitnessMode::Win32),
      UndoElement{DeleteFile{u"C:\\a"}, uint64_t{1} << 63, BitnessMode::Win32},
  };
  for (const UndoElement& element : cases) EXPECT_FALSE(EncodeLogEntry(element).has_value());
  // An unreadable entry is only ever produced by reading and can never be written.
  EXPECT_FALSE(EncodeLogEntry(UnreadableEntry{u"x", u"y"}).has_value());
}

TEST(UndoElement, StandardWeightsAndTexts) {
  // These weights are the values the test expects for a registry value with two parent keys, a
  // three-folder list, and a shared file with and without self-registration.
  EXPECT_EQ(StandardWeight(DeleteRegistryValue{RegistryRoot::CurrentUser, u"", u"A\\B\\C", u"V", {u"A\\B\\C", u"A\\B"}}),
            1536u);
  EXPECT_EQ(StandardWeight(DeleteFolder{{u"C:\\A\\B", u"C:\\A", u"C:\\"}}), 3072u);
  EXPECT_EQ(StandardWeight(UnshareFile{u"x", true}), 102912u);
  EXPECT_EQ(StandardWeight(UnshareFile{u"x", false}), 512u);
  // The value is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  EXPECT_EQ(RootHandleValue(RegistryRoot::ClassesRoot), -2147483647 - 1);
  EXPECT_EQ(RootHandleValue(RegistryRoot::Users), -2147483645);
  EXPECT_EQ(UndoProgressText(DeleteRegistryValue{RegistryRoot::LocalMachine, u"", u"SOFTWARE\\App", u"Name", {}}),
            u"HKEY_LOCAL_MACHINE\\SOFTWARE\\App\\Name");
  // Progress texts: a registry value is shown as the root name joined to its key and value name,
  // an unregistration as "unregsvr32" with its path, and an unshare as its value path under
  // SharedDlls.
  EXPECT_EQ(UndoProgressText(UnregisterFile{u"C:\\a.dll"}), u"unregsvr32 C:\\a.dll");
  EXPECT_EQ(UndoProgressText(UnshareFile{u"C:\\a.dll", false}),
            u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls\\C:\\a.dll");
}

}  // namespace
}  // namespace quorvex::testing
