// Extraction of a mixed payload of about 200 MB through ArchiveExtract,
// against a minimal extraction straight through 7z.dll's IInArchive::Extract
// in the same run. Prints both times and their ratio.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "archive/file_streams.h"
#include "archive/seven_zip_engine.h"
#include "media/archive_library_folder.h"
#include "media/archive_wrappers.h"
#include "media/compression_presets.h"
#include "media/file_access.h"
#include "media/machine_facts.h"
#include "platform/wide_text.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Words (compressible) alternating with pseudo-random runs.
std::string MixedContent(size_t size, uint32_t seed) {
  static const char* const words[] = {"setup ", "engine ", "archive ", "payload ", "folder ", "value\r\n"};
  std::string content;
  content.reserve(size);
  // Xorshift needs a nonzero state; the +1 keeps seed 0 from starting at zero, since 0 *
  // 2654435761 + 1 = 1.
  uint32_t state = seed * 2654435761u + 1;
  // A xorshift32 step on the shared state, so the output depends on the exact order of calls
  // below, and one seed always gives the same bytes.
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  while (content.size() < size) {
    // About five draws in six append a block of 100 words (roughly 700 compressible bytes), and
    // one in six appends 4096 pseudo-random bytes that barely compress.
    if (next() % 6 != 0) {
      for (int i = 0; i < 100; ++i) content += words[next() % 6];
    } else {
      for (int i = 0; i < 4096; ++i) content += static_cast<char>(next() & 0xFF);
    }
  }
  // The last block can overshoot the requested size by up to 4096 bytes; this trims the string to
  // exactly size.
  content.resize(size);
  return content;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so the file is flushed and closed before the function returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// About 200 MB: 4000 small files of 4-40 KB in 40 folders, and four large
// files of 24 MB.
uint64_t BuildPayload(const fs::path& folder, int scale) {
  uint64_t total = 0;
  for (int i = 0; i < 4000 / scale; ++i) {
    // Sizes range from 4096 to 40959 bytes; for example, i = 5 gives 39595 % 36864 = 2731, so 6827
    // bytes.
    const size_t size = 4096 + (static_cast<size_t>(i) * 7919) % 36864;
    // Using i % 40 spreads the files over 40 folders, and seeding with i gives each file different
    // content.
    WriteBytes(folder / ("folder" + std::to_string(i % 40)) / ("file" + std::to_string(i) + ".dat"),
               MixedContent(size, static_cast<uint32_t>(i)));
    total += size;
  }
  for (int i = 0; i < 4; ++i) {
    // For a scale of 10, each large file is (24 << 20) / 10 = 2516582 bytes.
    const size_t size = (24u << 20) / scale;
    WriteBytes(folder / "large" / ("large" + std::to_string(i) + ".bin"), MixedContent(size, 100000u + i));
    total += size;
  }
  return total;
}

// The least a caller of 7z.dll does: create folders and files, write the
// data, set modification time and attributes.
class DirectExtractCallback final : public IArchiveExtractCallback, public CMyUnknownImp {
  Z7_COM_UNKNOWN_IMP_1(IArchiveExtractCallback)
  Z7_IFACE_COM7_IMP(IProgress)
  Z7_IFACE_COM7_IMP(IArchiveExtractCallback)

 public:
  DirectExtractCallback(IInArchive* archive, std::wstring destination)
      : archive_(archive), destination_(std::move(destination)) {}
  bool failed() const { return failed_; }

 private:
  IInArchive* archive_;
  std::wstring destination_;
  // holder_ keeps the current stream alive between GetStream and SetOperationResult, while stream_
  // is the typed pointer used for Close.
  CMyComPtr<IOutStream> holder_;
  archive::OutFileStream* stream_ = nullptr;
  FILETIME modified_{};
  bool hasModified_ = false;
  UInt32 attributes_ = 0;
  std::wstring path_;
  bool failed_ = false;
};

Z7_COM7F_IMF(DirectExtractCallback::SetTotal(UInt64)) { return S_OK; }
Z7_COM7F_IMF(DirectExtractCallback::SetCompleted(const UInt64*)) { return S_OK; }
Z7_COM7F_IMF(DirectExtractCallback::PrepareOperation(Int32)) { return S_OK; }

// Called once per item. Test and skip modes get no stream, so only extracted items touch the disk.
Z7_COM7F_IMF(DirectExtractCallback::GetStream(UInt32 index, ISequentialOutStream** outStream, Int32 askMode)) {
  *outStream = nullptr;
  if (askMode != NArchive::NExtract::NAskMode::kExtract) return S_OK;
  PROPVARIANT value;
  PropVariantInit(&value);
  archive_->GetProperty(index, kpidPath, &value);
  // The archive path is appended as is, so destination must end with a separator. An item without
  // a path maps to the destination itself.
  path_ = destination_ + (value.vt == VT_BSTR ? std::wstring(value.bstrVal) : std::wstring());
  PropVariantClear(&value);
  archive_->GetProperty(index, kpidIsDir, &value);
  const bool isFolder = value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
  PropVariantClear(&value);
  archive_->GetProperty(index, kpidMTime, &value);
  hasModified_ = value.vt == VT_FILETIME;
  if (hasModified_) modified_ = value.filetime;
  PropVariantClear(&value);
  archive_->GetProperty(index, kpidAttrib, &value);
  // Missing attributes read as 0, which skips the SetFileAttributesW call after the file is
  // written.
  attributes_ = value.vt == VT_UI4 ? value.ulVal : 0;
  PropVariantClear(&value);

  std::error_code error;
  if (isFolder) {
    // Folders need no stream; failures to create them are ignored here.
    fs::create_directories(path_, error);
    return S_OK;
  }
  // The parent is created for each file because the file's folder entry may come later in the
  // archive or be absent.
  fs::create_directories(fs::path(path_).parent_path(), error);
  stream_ = archive::OutFileStream::Create(path_);
  if (!stream_) {
    failed_ = true;
    return E_ABORT;
  }
  holder_ = stream_;
  ISequentialOutStream* sequential = stream_;
  // The caller receives its own reference, as a COM out-parameter requires; holder_ keeps a
  // separate one.
  sequential->AddRef();
  *outStream = sequential;
  return S_OK;
}

Z7_COM7F_IMF(DirectExtractCallback::SetOperationResult(Int32 result)) {
  // A bad item result only marks failure. Extraction of the remaining items still goes on.
  if (result != NArchive::NExtract::NOperationResult::kOK) failed_ = true;
  if (stream_) {
    // The modification time is passed only when the archive supplied one.
    if (!stream_->Close(hasModified_ ? &modified_ : nullptr)) failed_ = true;
    stream_ = nullptr;
    holder_.Release();
    // The high word may carry Unix mode bits.
    if (attributes_ & 0xFFFF) SetFileAttributesW(path_.c_str(), attributes_ & 0xFFFF);
  }
  return S_OK;
}

bool ExtractDirectly(const archive::SevenZipEngine& engine, const std::wstring& archivePath,
                     const std::wstring& destination) {
  // The archive is opened with read sharing only.
  CMyComPtr<IInStream> stream = archive::InFileStream::Open(archivePath, FILE_SHARE_READ);
  if (!stream) return false;
  archive::OpenedArchive opened;
  // The format is detected from the content rather than the file extension.
  if (archive::OpenArchiveByContent(engine, stream, nullptr, opened) != S_OK) return false;
  auto* callbackObject = new DirectExtractCallback(opened.archive, destination);
  CMyComPtr<IArchiveExtractCallback> callback = callbackObject;
  // A null index list with a count of (UInt32)-1 asks for every item, and 0 means extract rather
  // than test.
  const HRESULT result = opened.archive->Extract(nullptr, static_cast<UInt32>(-1), 0, callback);
  opened.archive->Close();
  // Success needs both the library's result and no failure noted by the callback.
  return result == S_OK && !callbackObject->failed();
}

void RemoveTree(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
}

// Times the whole body, including any failure path, and reports the body's result through ok.
double Seconds(const std::function<bool()>& body, bool& ok) {
  const auto start = Clock::now();
  ok = body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// An optional argument divides the payload, for a quick look.
int Run(int scale) {
  PrepareArchiveLibraryFolder();
  // Removing root first keeps leftovers from an earlier run out of the payload and the archive.
  const fs::path root = fs::path(Wide(TemporaryFolder())) / "quorvex_archive_extract_bench";
  RemoveTree(root);
  const fs::path payload = root / "payload";
  const uint64_t payloadBytes = BuildPayload(payload, scale);
  const Text archive = FromWide((root / "payload.7z").c_str());

  Text error;
  bool ok = false;
  const double compressSeconds = Seconds(
      [&] {
        // Compresses the whole payload folder with preset 1 on all processors into a new 7z
        // archive.
        return ArchiveCreate(archive, u"", CompressionPreset(u"1", false, MachineProcessorCount()), nullptr, nullptr,
                             {}, {FromWide(payload.c_str()) + u"\\*.*"}, error, QVX_UPDATE_CREATE, QVX_TYPE_7Z);
      },
      ok);
  if (!ok) {
    std::printf("compression failed: %s\n", TextToUtf8(error).c_str());
    return 1;
  }
  // The file count 4000 / scale + 4 matches what BuildPayload writes.
  std::printf("payload %.1f MB in %d files, archive %.1f MB, compressed (preset 1) in %.2f s\n",
              static_cast<double>(payloadBytes) / 1e6, 4000 / scale + 4, static_cast<double>(fs::file_size(fs::path(Wide(archive)))) / 1e6,
              compressSeconds);

  std::wstring engineError;
  // The direct baseline needs its own engine instance from the same library folder.
  const auto engine = archive::SevenZipEngine::Load(Wide(ArchiveLibraryFolder() + u"7z.dll"), engineError);
  if (!engine) {
    std::printf("7z.dll could not be loaded: %ls\n", engineError.c_str());
    return 1;
  }

  // Alternate the runs so that all see the same disk cache and machine load;
  // keep the fastest of each. The run with an empty entry list skips the
  // listing and the entry strings ArchiveExtract builds for a whole archive,
  // which separates their cost from the library's.
  const std::vector<Text> noEntries;
  const fs::path out = root / "out";
  // The outer lambda captures entries by value so each contender keeps its own list pointer. Null
  // means the whole archive, and &noEntries means an empty list.
  auto viaWrapper = [&](const std::vector<Text>* entries) {
    return [&, entries] {
      ArchiveExtractOptions options;
      options.entries = entries;
      options.overwrite = true;
      return ArchiveExtract(archive, u"", FromWide(out.c_str()), error, options);
    };
  };
  struct Contender {
    const char* name;
    std::function<bool()> body;
    // Starting at 1e300 lets the first measured time always become the best.
    double best = 1e300;
  };
  Contender contenders[] = {
      {"extract, direct IInArchive::Extract (baseline)",
       [&] { return ExtractDirectly(*engine, Wide(archive), out.wstring() + L"\\"); }},
      {"extract, ArchiveExtract", viaWrapper(nullptr)},
      {"extract, ArchiveExtract with an empty entry list", viaWrapper(&noEntries)},
  };
  for (int round = 0; round < 5; ++round) {
    std::printf("round %d:", round + 1);
    for (Contender& contender : contenders) {
      // Each run starts from an empty output folder, so no contender pays for overwriting
      // another's files.
      RemoveTree(out);
      const double seconds = Seconds(contender.body, ok);
      if (!ok) {
        std::printf("\n%s failed: %s\n", contender.name, TextToUtf8(error).c_str());
        return 1;
      }
      contender.best = std::min(contender.best, seconds);
      std::printf("  %.3f s", seconds);
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  // The ratios are taken against the direct extraction, which therefore prints 1.00x.
  const double baseline = contenders[0].best;
  for (const Contender& contender : contenders) {
    std::printf("%-52s %8.3f s  %7.1f MB/s   ratio to baseline %.2fx\n", contender.name, contender.best,
                static_cast<double>(payloadBytes) / 1e6 / contender.best, contender.best / baseline);
  }
  std::printf("(target for ArchiveExtract: at most 1.10x)\n");
  RemoveTree(root);
  return 0;
}

}  // namespace
}  // namespace quorvex

// A missing argument, a non-number or a value below 1 gives scale 1. An argument of 10 gives 400
// small files and four files of about 2.4 MiB.
int main(int argc, char** argv) { return quorvex::Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 1); }
