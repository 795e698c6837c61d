// The real form definitions kept beside the project for testing the dialog
// readers (QVX_DFM_CORPUS names their folder): read from there, never
// copied into the project.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace quorvex::testing {

inline std::string CorpusPath(const std::string& relative) { return std::string(QVX_DFM_CORPUS) + "/" + relative; }

// The bytes of a corpus file; a missing file fails the test that asked.
inline std::string ReadCorpusFile(const std::string& relative) {
  std::ifstream file(CorpusPath(relative), std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "the form corpus file " << CorpusPath(relative) << " cannot be read";
    return std::string();
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The binary forms of the corpus that are readable, with their root class.
struct CorpusBinary {
  const char* file;
  const char* rootClass;
};
inline constexpr CorpusBinary kReadableCorpusBinaries[] = {
    {"binary/cnwiz-formparse-bin.dfm", "TForm1"},
    {"binary/jvcl-imagewindow.dfm", "TForm3"},
    {"binary/jvcl-install-agreement.dfm", "TFormAgreem"},
    {"binary/jvcl-install-confirm.dfm", "TfoInstallConfirm"},
    {"binary/jvcl-install-progress.dfm", "TFormInst"},
    {"binary/jvcl-install-welcome.dfm", "TFormW"},
    {"binary/jvcl-linklabel-play.dfm", "TfrmPlay"},
};
inline constexpr const char* kDamagedCorpusBinary = "binary/damaged-jvcl-simd-modify.dfm";

inline constexpr const char* kCorpusTexts[] = {
    "text/cnwiz-add-favorite.dfm",        "text/cnwiz-aicoder-config.dfm",     "text/cnwiz-codeformatter-test.dfm",
    "text/cnwiz-formparse-txt.dfm",       "text/cnwiz-insert-items.dfm",       "text/cnwiz-sender-filter.dfm",
    "text/cnwiz-vcl2fmx-test.dfm",        "text/gaklib-about.dfm",             "text/gaklib-dir-select.dfm",
    "text/htmlviewer-about.dfm",          "text/inherited-jvcl-context-select.dfm", "text/inno-msgbox-designer.dfm",
    "text/inno-select-language.dfm",      "text/inno-wizard-form.dfm",         "text/jvcl-bprfix-scan.dfm",
    "text/jvcl-check-version.dfm",        "text/jvcl-errlook-main.dfm",        "text/jvcl-hl-editor-props.dfm",
    "text/jvcl-image-preview.dfm",        "text/jvcl-install-groups.dfm",      "text/jvcl-install-page.dfm",
    "text/jvcl-msgdlg-editor.dfm",        "text/jvcl-reg-auto-editor.dfm",     "text/jvcl-report-param-editor.dfm",
    "text/jvcl-special-progress.dfm",     "text/jvcl-tips-dlg.dfm",            "text/jvcl-translator-main.dfm",
    "text/lfm-dc-attributes-edit.dfm",    "text/lfm-dc-smb-auth.dfm",          "text/lfm-tarif-dialog.dfm",
    "text/synthetic-all44.dfm",           "text/synthetic-value-types.dfm",
};

}  // namespace quorvex::testing
