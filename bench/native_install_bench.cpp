// Installing, uninstalling and rolling back a generated payload through the
// native engine: the apply service on its native thread with the machine's
// executors, rollback and the undo log on, hard links off (then on), against
// baselines measured in the same run on the same tree:
//   - a minimal copy loop (open the source, read, create the target, write,
//     close; no checks, no log),
//   - CopyFileW per file,
//   - the write-only floor (create each target and write its bytes from
//     memory),
//   - deleting the installed tree directly (the baseline of uninstall).
// The copy loop and the deletion are measured again just before each
// engine configuration, and each engine figure is a ratio to those.
// Each round also installs interactively (window messages processed while
// the engine waits) without a page and with the default progress page on
// screen, for what the page costs. Prints every figure of every round and
// the best and worst ratio; passes or fails nothing.
//
//   native_install_bench [files=10000] [MiB=83] [rounds=3]
//   native_install_bench large            5 files of 40 MiB
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/progress_page_on_screen.h"
#include "engine/comma_text.h"
#include "engine/runner_state.h"
#include "engine/script/script_image.h"
#include "engine/variables.h"
#include "native/action_plan.h"
#include "native/native_apply_windows.h"
#include "native/native_log.h"
#include "native/native_log_files_windows.h"
#include "native/native_machine_executors_windows.h"
#include "native/payload_files.h"
#include "platform/file_handle.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;

struct PayloadFile {
  std::wstring folder;  // relative, "" or "d03\\d07"
  std::wstring name;
  size_t size = 0;
};

struct Payload {
  std::vector<std::wstring> folders;  // relative, parents first
  std::vector<PayloadFile> files;
  uint64_t bytes = 0;
};

uint32_t Next(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A realistic spread: most files small, a few large, scaled to the total
// asked for; in folders of 100 files, two levels deep.
Payload PlanPayload(size_t fileCount, uint64_t totalBytes) {
  Payload payload;
  uint32_t state = 2463534242u;
  std::vector<double> weights;
  for (size_t i = 0; i < fileCount; ++i) {
    const uint32_t bucket = Next(state) % 100;
    const double kib = bucket < 55 ? 1 + Next(state) % 4 : bucket < 85 ? 4 + Next(state) % 28
                       : bucket < 98 ? 32 + Next(state) % 96 : 256 + Next(state) % 1792;
    weights.push_back(kib);
  }
  double sum = 0;
  for (double weight : weights) sum += weight;
  const size_t perFolder = fileCount <= 10 ? fileCount : 100;
  for (size_t i = 0; i < fileCount; ++i) {
    PayloadFile file;
    const size_t folderIndex = i / perFolder;
    file.folder = L"d" + std::to_wstring(folderIndex / 10) + L"\\e" + std::to_wstring(folderIndex % 10);
    file.name = L"file" + std::to_wstring(i) + L".bin";
    // A handful of files (the large-file case) share the total evenly.
    file.size = fileCount <= 10 ? static_cast<size_t>(totalBytes / fileCount)
                                : static_cast<size_t>(weights[i] / sum * static_cast<double>(totalBytes));
    payload.bytes += file.size;
    if (payload.folders.empty() || payload.folders.back() != file.folder) {
      const std::wstring parent = file.folder.substr(0, file.folder.find(L'\\'));
      if (std::find(payload.folders.begin(), payload.folders.end(), parent) == payload.folders.end()) {
        payload.folders.push_back(parent);
      }
      payload.folders.push_back(file.folder);
    }
    payload.files.push_back(std::move(file));
  }
  return payload;
}

std::string Content(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint32_t word = Next(state);
    std::memcpy(&bytes[i], &word, 4);
  }
  return bytes;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
  if (!file.valid()) return false;
  DWORD written = 0;
  const bool whole = bytes.empty() || (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                                 nullptr) &&
                                       written == bytes.size());
  // On the disk before the rounds begin, so that the first measurement does
  // not share the disk with writing the payload back.
  return whole && FlushFileBuffers(file.get());
}

void MakeFolders(const std::wstring& root, const Payload& payload) {
  CreateDirectoryW(root.c_str(), nullptr);
  for (const std::wstring& folder : payload.folders) CreateDirectoryW((root + L"\\" + folder).c_str(), nullptr);
}

void RemoveTree(const std::wstring& root) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((root + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = root + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(root.c_str());
}

double Seconds(const std::function<void()>& body) {
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- Baselines ----------------------------------------------------------

void MinimalCopyLoop(const std::wstring& source, const std::wstring& target, const Payload& payload) {
  MakeFolders(target, payload);
  std::vector<char> buffer(1 << 20);
  for (const PayloadFile& file : payload.files) {
    const std::wstring relative = file.folder + L"\\" + file.name;
    const FileHandle input(CreateFileW((source + L"\\" + relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    const FileHandle output(CreateFileW((target + L"\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD read = 0;
    while (ReadFile(input.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
      DWORD written = 0;
      WriteFile(output.get(), buffer.data(), read, &written, nullptr);
    }
  }
}

void CopyFilePerFile(const std::wstring& source, const std::wstring& target, const Payload& payload) {
  MakeFolders(target, payload);
  for (const PayloadFile& file : payload.files) {
    const std::wstring relative = file.folder + L"\\" + file.name;
    CopyFileW((source + L"\\" + relative).c_str(), (target + L"\\" + relative).c_str(), FALSE);
  }
}

void WriteOnlyFloor(const std::wstring& target, const Payload& payload, const std::string& bytes) {
  MakeFolders(target, payload);
  for (const PayloadFile& file : payload.files) {
    const FileHandle output(CreateFileW((target + L"\\" + file.folder + L"\\" + file.name).c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file.size > 0) WriteFile(output.get(), bytes.data(), static_cast<DWORD>(file.size), &written, nullptr);
  }
}

// ---- The engine -------------------------------------------------------------

class PayloadTable final : public PayloadFileTable {
 public:
  explicit PayloadTable(std::vector<Text> entries) : entries_(std::move(entries)) {}
  const std::vector<Text>& Entries() const override { return entries_; }

 private:
  std::vector<Text> entries_;
};

// One "Install Files" record per folder, as the builder groups a folder's
// files under one command header.
PayloadTable PlanInstallation(const std::wstring& target, const Payload& payload) {
  ActionPlan().Clear();
  std::vector<Text> entries;
  std::wstring groupFolder;
  uint64_t groupBytes = 0;
  int group = 0;
  auto closeGroup = [&] {
    if (groupFolder.empty()) return;
    const Text header = u"F" + IntToText(group);
    const std::vector<Text> fields{header, FromWide(target + L"\\" + groupFolder), u"FALSE", u"FALSE", u"FALSE",
                                   u"FALSE", u"FALSE", u"FALSE", u"FALSE", u"FALSE"};
    ActionPlan().Append(ActionRecord{u"Install Files", 0, EncodeCommaText(fields), BitnessMode::X64}, groupBytes);
  };
  for (const PayloadFile& file : payload.files) {
    if (file.folder != groupFolder) {
      closeGroup();
      ++group;
      groupFolder = file.folder;
      groupBytes = 0;
      entries.push_back(u"F" + IntToText(group));
      entries.push_back(u"NEWHEADER");
    }
    entries.push_back(FromWide(file.folder + L"\\" + file.name));
    entries.push_back(u"");
    groupBytes += file.size;
  }
  closeGroup();
  return PayloadTable(std::move(entries));
}

void SetEngineVariables(const std::wstring& source, bool hardLinks, bool logging) {
  const Text origin = u"Benchmark";
  for (const auto& [name, value] : std::vector<std::pair<Text, Text>>{
           {u"NATIVE_ENGINE", u"TRUE"}, {u"NATIVE_ROLLBACK", u"TRUE"}, {u"NATIVE_LOGGING", logging ? u"" : u"FALSE"},
           {u"NATIVE_ERROR", u"PROMPT"}, {u"NATIVE_OVERWRITE", u"ALWAYS"}, {u"NATIVE_OVERWRITE_OLDER", u"TRUE"},
           {u"NATIVE_HARDLINK", hardLinks ? u"TRUE" : u"FALSE"}, {u"NATIVE_PROGRESS", u"0"},
           {u"ZARP_IsCancelled", u"FALSE"}, {u"ABORTONERROR", u"TRUE"}, {u"ALLUSERS", u"FALSE"},
           {u"REVISIONCODE", u"{BENCH}"}, {u"DATADIR", FromWide(source + L"\\")}}) {
    AssignVariable(name, value, origin);
  }
}

struct EngineTimes {
  double install = 0, uninstall = 0, rollback = 0;
  uint64_t peakPrivateBytes = 0;
};

uint64_t PeakPrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakPagefileUsage;
}

// How the engine runs: silently, or interactively (the script thread
// processing window messages while it waits, as under a wizard) with or
// without the default progress page on screen.
enum class Display { Silent, NoPage, ProgressPage };

EngineTimes RunEngine(const std::wstring& work, const std::wstring& source, const std::wstring& target,
                      const Payload& payload, bool hardLinks, bool logging = true, Display display = Display::Silent) {
  EngineTimes times;
  EngineState engine;
  engine.silent = display == Display::Silent;
  SetEngineVariables(source, hardLinks, logging);
  PayloadTable table = PlanInstallation(target, payload);
  const ProvidedService<PayloadFileTable> provided(engine.services, &table);
  std::optional<bench::ProgressPageOnScreen> page;
  std::optional<ProvidedService<WaitingDisplay>> waitingDisplay;
  if (display != Display::Silent) {
    page.emplace(engine);
    waitingDisplay.emplace(engine.services, &page->Pages());
    if (display == Display::ProgressPage) page->Show();
  }
  const ScriptImage image;
  WindowsNativeLogFiles files;
  const Text base = FromWide(work + L"\\log\\product");
  int session = 0;
  auto runOnce = [&](bool rollBack) {
    TNativeLog log(files, [&] { return base; }, u"{BENCH-" + IntToText(++session) + u"}");
    WindowsNativeApply apply(engine, image, log, MachineExecutors());
    AssignVariable(u"NATIVE_PROGRESS", u"0", u"Benchmark");
    const double install = Seconds([&] { apply.Run(NativeRun::DelayedInstall); });
    if (rollBack) {
      times.rollback = Seconds([&] { apply.Rollback(); });
      return install;
    }
    apply.CompleteInstallation();
    times.peakPrivateBytes = PeakPrivateBytes();
    times.uninstall = Seconds([&] { apply.Run(NativeRun::Uninstall); });
    return install;
  };
  times.install = runOnce(false);
  runOnce(true);
  RemoveTree(target);
  RemoveTree(work + L"\\log");
  return times;
}

int Run(size_t fileCount, uint64_t totalBytes, int rounds) {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring work = std::wstring(temp) + L"quorvex-native-bench";
  RemoveTree(work);
  CreateDirectoryW(work.c_str(), nullptr);
  const std::wstring source = work + L"\\data";
  const std::wstring target = work + L"\\installed";

  const Payload payload = PlanPayload(fileCount, totalBytes);
  std::printf("payload: %zu files, %.1f MiB, %zu folders\n", payload.files.size(),
              static_cast<double>(payload.bytes) / (1 << 20), payload.folders.size());
  MakeFolders(source, payload);
  size_t largest = 0;
  for (size_t i = 0; i < payload.files.size(); ++i) {
    const PayloadFile& file = payload.files[i];
    largest = std::max(largest, file.size);
    if (!WriteWhole(source + L"\\" + file.folder + L"\\" + file.name, Content(file.size, static_cast<uint32_t>(i)))) {
      std::fprintf(stderr, "cannot write the payload\n");
      return 1;
    }
  }
  const std::string floorBytes(largest, 'x');

  std::vector<double> installRatios, uninstallRatios, rollbackRatios, linkRatios, pageRatios;
  uint64_t peak = 0;
  for (int round = 1; round <= rounds; ++round) {
    const double copyFile = Seconds([&] { CopyFilePerFile(source, target, payload); });
    RemoveTree(target);
    const double writeOnly = Seconds([&] { WriteOnlyFloor(target, payload, floorBytes); });
    RemoveTree(target);
    // The disk's pace drifts while others use the machine: each engine
    // figure is compared with a copy loop (and a deletion of its tree)
    // measured just before it.
    double copyLoop = 0, deleteTree = 0;
    auto baseline = [&] {
      copyLoop = Seconds([&] { MinimalCopyLoop(source, target, payload); });
      deleteTree = Seconds([&] { RemoveTree(target); });
      return std::pair{copyLoop, deleteTree};
    };
    const auto [engineCopyLoop, engineDeleteTree] = baseline();
    const EngineTimes engine = RunEngine(work, source, target, payload, false);
    const double linkedCopyLoop = baseline().first;
    const EngineTimes linked = RunEngine(work, source, target, payload, true);
    // What the write-ahead undo log costs: the same install with logging off.
    const double unloggedCopyLoop = baseline().first;
    const EngineTimes unlogged = RunEngine(work, source, target, payload, false, false);
    copyLoop = engineCopyLoop;
    deleteTree = engineDeleteTree;
    peak = std::max(peak, engine.peakPrivateBytes);
    // What the progress page on screen costs an interactive installation.
    const EngineTimes noPage = RunEngine(work, source, target, payload, false, true, Display::NoPage);
    const EngineTimes withPage = RunEngine(work, source, target, payload, false, true, Display::ProgressPage);
    pageRatios.push_back(withPage.install / noPage.install);

    std::printf(
        "round %d: copy loop %.3f s, CopyFileW %.3f s, write-only %.3f s, delete tree %.3f s\n"
        "         engine install %.3f s (x%.2f copy loop, x%.2f CopyFileW, x%.2f write-only), "
        "uninstall %.3f s (x%.2f delete tree), rollback %.3f s (x%.2f install)\n"
        "         with hard links: install %.3f s (x%.2f copy loop of %.3f s), uninstall %.3f s\n"
        "         without the undo log: install %.3f s (x%.2f copy loop of %.3f s)\n"
        "         interactive: install without a page %.3f s, with the progress page on screen %.3f s (x%.3f), "
        "uninstall %.3f s / %.3f s\n",
        round, copyLoop, copyFile, writeOnly, deleteTree, engine.install, engine.install / copyLoop,
        engine.install / copyFile, engine.install / writeOnly, engine.uninstall, engine.uninstall / deleteTree,
        engine.rollback, engine.rollback / engine.install, linked.install, linked.install / linkedCopyLoop,
        linkedCopyLoop, linked.uninstall, unlogged.install, unlogged.install / unloggedCopyLoop, unloggedCopyLoop,
        noPage.install, withPage.install, withPage.install / noPage.install, noPage.uninstall, withPage.uninstall);
    installRatios.push_back(engine.install / copyLoop);
    uninstallRatios.push_back(engine.uninstall / deleteTree);
    rollbackRatios.push_back(engine.rollback / engine.install);
    linkRatios.push_back(linked.install / linkedCopyLoop);
  }
  auto span = [](const char* what, const std::vector<double>& ratios) {
    std::printf("%-40s best x%.2f  worst x%.2f\n", what, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
  };
  span("install / minimal copy loop", installRatios);
  span("uninstall / deleting the tree", uninstallRatios);
  span("rollback / install", rollbackRatios);
  span("install with hard links / copy loop", linkRatios);
  span("install with the progress page / without", pageRatios);
  std::printf("peak private bytes of the process after the install: %.1f MiB\n",
              static_cast<double>(peak) / (1 << 20));
  RemoveTree(work);
  return 0;
}

}  // namespace
}  // namespace quorvex

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"large") return quorvex::Run(5, uint64_t{200} << 20, 3);
  const size_t files = argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 10000;
  const uint64_t mebibytes = argc > 2 ? std::wcstoull(argv[2], nullptr, 10) : 83;
  const int rounds = argc > 3 ? static_cast<int>(std::wcstol(argv[3], nullptr, 10)) : 3;
  return quorvex::Run(files, mebibytes << 20, rounds);
}
