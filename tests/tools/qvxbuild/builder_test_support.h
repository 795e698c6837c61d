// Shared by the builder's tests: script sources served from memory and a
// repeatable random source.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "qvxbuild/core/random_source.h"
#include "qvxbuild/core/source_files.h"

namespace quorvex::builder::testing {

class MemorySourceFiles final : public SourceFiles {
 public:
  void Add(const std::string& path, std::string bytes) { files_[Normal(Utf8ToText(path))] = std::move(bytes); }

  std::optional<std::string> ReadFile(TextView path) const override {
    auto found = files_.find(Normal(path));
    if (found == files_.end()) return std::nullopt;
    return found->second;
  }
  std::optional<uint64_t> FileSize(TextView path) const override {
    auto found = files_.find(Normal(path));
    if (found == files_.end()) return std::nullopt;
    return found->second.size();
  }
  std::optional<std::vector<Text>> FilesBelow(TextView folder) const override {
    const Text prefix = Normal(folder) + u"/";
    std::vector<Text> below;
    for (const auto& [path, bytes] : files_) {
      if (path.compare(0, prefix.size(), prefix) == 0) below.push_back(path.substr(prefix.size()));
    }
    if (below.empty()) return std::nullopt;
    return below;
  }
  Text IdentityOf(TextView path) const override { return Normal(path); }

 private:
  // "/" separated, without "." steps and with "x/.." pairs removed.
  static Text Normal(TextView path) {
    std::vector<Text> parts;
    Text part;
    const Text slashed = SlashPath(path) + u"/";
    for (char16_t c : slashed) {
      if (c != u'/') {
        part += c;
        continue;
      }
      if (part == u"..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != u".") {
        parts.push_back(part);
      }
      part.clear();
    }
    Text result;
    for (const Text& p : parts) result += (result.empty() ? u"" : u"/") + p;
    return result;
  }

  std::map<Text, std::string> files_;
};

// 1, 2, 3, ...: every build from the same source is the same.
class CountingRandomSource final : public RandomSource {
 public:
  uint64_t Next64() override { return ++count_; }

 private:
  uint64_t count_ = 0;
};

}  // namespace quorvex::builder::testing

namespace quorvex::builder::testing {

// A small project that uses every part of the source format: all sections,
// an include script that includes another, a commented-out line, a label,
// tricky parameters, payload blocks for a file command, a plug-in command,
// a web media block and a dialog in text form with its rules file.
struct SampleFile {
  std::string path;  // below the project's parent folder
  std::string bytes;
};

// The dialog of the sample project, in text form.
inline const std::string kSampleWelcomeDialog =
    "object Welcome: TForm\r\n"
    "  Caption = '$TITLE$ Setup'\r\n"
    "  object Agree: TRzCheckBox\r\n"
    "    Caption = 'I agree'\r\n"
    "    Hint = 'AGREED'\r\n"
    "  end\r\n"
    "  object Next: TButton\r\n"
    "    Caption = '&Next >'\r\n"
    "    Enabled = False\r\n"
    "    Tag = 1\r\n"
    "  end\r\n"
    "end\r\n";

inline std::vector<SampleFile> SampleProject() {
  return {
      {"proj/setup.qvs",
       "\xEF\xBB\xBF# Sample project\r\n"
       "[setup]\r\n"
       "product code = {11111111-2222-3333-4444-555555555555}\r\n"
       "title = \"Demo  \xC3\x89" "dition\"\r\n"
       "setup kind = 1\r\n"
       "language form = TRUE\r\n"
       "default language = Deutsch\r\n"
       "plug-in command = Do Magic\r\n"
       "resources = res\r\n"
       "\r\n"
       "[publisher]\r\n"
       "publisher = Tellamor\r\n"
       "version = 1.2.3\r\n"
       "comments = \"  spaced  \"\r\n"
       "\r\n"
       "[settings]\r\n"
       "SINGLEINSTANCE = TRUE\r\n"
       "GREETING = Hello #NAME#\r\n"
       "\r\n"
       "[components]\r\n"
       "Main\r\n"
       "DOCS = 100\r\n"
       "\r\n"
       "[web media]\r\n"
       "Extras = s3cret\r\n"
       "offline = pw\r\n"
       "\r\n"
       "[media list]\r\n"
       "Extras, tools\\helper.dll, System\r\n"
       "\r\n"
       "[script]\r\n"
       "Set Variable(TARGETDIR, , \"$PROGRAMFILES$\\Demo\")\r\n"  // line 32
       ":Start\r\n"
       "// Set Variable(DISABLED, yes)\r\n"
       "Include Script(inc\\common.qvs, RESULT)\r\n"
       "Set Variable(TRICKY, \"tab\there\", \"line one\r\nline two\", \"$\", , \"  both  \", "
       "\xC3\x9C" "ber \xE6\x97\xA5\xE6\x9C\xAC, \"say \"\"hi\"\"\")\r\n"  // lines 36-37
       "Install Files(*, , $TARGETDIR$, FALSE) {\r\n"                     // line 38
       "  from payload\r\n"
       "  component main\r\n"
       "  file app.exe\r\n"
       "  file \"read me.txt\", second\r\n"
       "  folder docs\r\n"
       "}\r\n"
       "Do Magic(params, magic.dll) {\r\n"  // line 45
       "  from payload\r\n"
       "  file magic.dll\r\n"
       "}\r\n"
       "Install Files(*, , $TARGETDIR$\\Extras) {\r\n"  // line 49
       "  media extras\r\n"
       "  from payload\r\n"
       "  file app.exe\r\n"
       "}\r\n"
       "GoTo Label(Start)\r\n"  // line 54
       "\r\n"
       "[dialogs]\r\n"
       "Welcome = dialogs\\Welcome.dfm\r\n"},
      {"proj/inc/common.qvs",
       "Set Variable(IN_INCLUDE, 1)\n"
       "Include Script(nested.qvs)\n"
       "Return from Include Script($IN_INCLUDE$)\n"},
      {"proj/inc/nested.qvs", "# deeper\nComment(deep)\n"},
      {"proj/payload/app.exe", "MZ-app"},
      {"proj/payload/read me.txt", "readme"},
      {"proj/payload/docs/a.txt", "aaaa"},
      {"proj/payload/docs/sub/b.txt", "bbbbbbbb"},
      {"proj/payload/docs/\xC3\xBC.txt", "uu"},
      {"proj/payload/magic.dll", "MZ-magic"},
      {"proj/dialogs/Welcome.dfm", kSampleWelcomeDialog},
      {"proj/dialogs/Welcome.dfm.qvxf", "IF (Agree.Checked = True)  THEN  Next.Enabled := True;\r\n"},
      {"proj/res/translations.Map", "map"},
  };
}

}  // namespace quorvex::builder::testing
