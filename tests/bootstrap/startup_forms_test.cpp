// The start-up forms as real windows: the splash sized to its bitmap and
// centred, the preparing form's caption, logo and progress.
#include "bootstrap/startup_forms.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "media/file_access.h"
#include "platform/wide_text.h"
#include "tests/support/temporary_folder.h"

namespace quorvex {
namespace {

// Appends at the end of the string, unlike a write at a given offset, so the fields must be pushed
// in file order.
void PutLittleEndian(std::string& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit bitmap file of the given size, all one colour.
std::string BitmapFile(int32_t width, int32_t height) {
  // Rows are padded to a multiple of 4 bytes: width 120 gives 360 bytes, width 3 gives 9 rounded
  // up to 12.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
  std::string bytes = "BM";
  // File size is the 14-byte file header plus the 40-byte info header (54) plus the pixels; for
  // 120 × 80 that is 54 + 28800.
  PutLittleEndian(bytes, 54 + pixelBytes, 4);
  PutLittleEndian(bytes, 0, 4);
  // The pixels start right after both headers.
  PutLittleEndian(bytes, 54, 4);
  PutLittleEndian(bytes, 40, 4);
  PutLittleEndian(bytes, static_cast<uint32_t>(width), 4);
  // A positive height stores the rows bottom-up.
  PutLittleEndian(bytes, static_cast<uint32_t>(height), 4);
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, 24, 2);
  // Uncompressed, so the image size given next must match the padded pixel bytes.
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, pixelBytes, 4);
  PutLittleEndian(bytes, 2835, 4);
  PutLittleEndian(bytes, 2835, 4);
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, 0, 4);
  // Every byte is the same value, which makes every pixel the same grey.
  bytes.append(pixelBytes, '\x40');
  return bytes;
}

// A 2 x 2 red PNG.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x1f, 0xee, 0x03, 0xfd,
    0x8b, 0x5f, 0x14, 0xd4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A file of the given content in a temporary folder of its own, and a
// path beside it that names nothing.
class ScratchFileGuard {
 public:
  // path_ is built from folder_, which works only because folder_ is declared first and so is
  // constructed first. The write is checked with EXPECT, so a failed write is reported and the
  // test goes on.
  ScratchFileGuard(const char* name, std::string_view content) : path_(folder_.PathText() + AsciiText(name)) {
    EXPECT_TRUE(WriteWholeFile(path_, content));
  }
  const Text& Path() const { return path_; }
  // A name in the same folder that nothing ever writes, for tests that need a path that fails to
  // load.
  Text Missing() const { return folder_.PathText() + u"missing"; }

 private:
  const test_support::TemporaryFolder folder_{L"qvx_bootstrap_forms"};
  Text path_;
};

// The bitmap shown by the static control that displays images.
HBITMAP ShownBitmap(HWND form) {
  // Walks the form's direct children in z-order until it finds a static control in bitmap mode.
  for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
      // STM_GETIMAGE gives the handle the control holds, or null if no bitmap was set.
      return reinterpret_cast<HBITMAP>(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
  }
  // Null when the form has no static control in bitmap mode.
  return nullptr;
}

TEST(StartupForms, SplashTakesTheBitmapSizeAndIsCentred) {
  const ScratchFileGuard bitmap("splash.bmp", BitmapFile(120, 80));
  TSetupSplash splash;
  ASSERT_NE(splash.Window(), nullptr);
  ASSERT_TRUE(splash.LoadBitmapFile(bitmap.Path()));
  // Loading a bitmap does not show the splash; only ShowCentred does.
  EXPECT_FALSE(splash.Visible());
  splash.ShowCentred();
  EXPECT_TRUE(splash.Visible());
  const ScreenRect bounds = splash.Bounds();
  EXPECT_EQ(bounds.width, 120);
  EXPECT_EQ(bounds.height, 80);
  // The integer halving rounds down, for example (1366 − 120) / 2 = 623.
  EXPECT_EQ(bounds.left, (ScreenWidth() - 120) / 2);
  EXPECT_EQ(bounds.top, (ScreenHeight() - 80) / 2);
  EXPECT_NE(ShownBitmap(splash.Window()), nullptr);
}

TEST(StartupForms, SplashWithoutAReadableBitmapStaysHidden) {
  // Starts with the bitmap signature but is no bitmap: the signature alone must not be enough to
  // load it.
  const ScratchFileGuard broken("broken.bmp", "BM not really a bitmap");
  TSetupSplash splash;
  EXPECT_FALSE(splash.LoadBitmapFile(broken.Path()));
  // A load that fails leaves the splash hidden.
  EXPECT_FALSE(splash.LoadBitmapFile(broken.Missing() + u".bmp"));
  EXPECT_FALSE(splash.Visible());
}

TEST(StartupForms, PreparingFormShowsCaptionLogoAndProgress) {
  TSetupInit form(u"Quorvex Wizard", u"Preparing");
  ASSERT_NE(form.Window(), nullptr);
  wchar_t caption[64] = {};
  GetWindowTextW(form.Window(), caption, 64);
  EXPECT_EQ(FromWide(caption), u"Quorvex Wizard");

  // The position is set before showing, and GetWindowRect then confirms it in screen coordinates.
  form.MoveTo({40, 30});
  form.Show();
  EXPECT_TRUE(IsWindowVisible(form.Window()));
  RECT rect{};
  GetWindowRect(form.Window(), &rect);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);

  // Three dialogs: the bar starts at 1 and takes one step per dialog.
  form.SetProgress(0, 3, 1);
  EXPECT_EQ(form.ProgressPosition(), 1);
  form.StepProgress();
  form.StepProgress();
  // Two steps from 1 reach the maximum of 3.
  EXPECT_EQ(form.ProgressPosition(), 3);

  const ScratchFileGuard logo("logo.png", std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng));
  // A missing logo file leaves the form without any bitmap control showing an image.
  form.ShowLogo(logo.Missing() + u".png");
  EXPECT_EQ(ShownBitmap(form.Window()), nullptr);
  form.ShowLogo(logo.Path());
  // The PNG ends up shown through a static control in bitmap mode.
  EXPECT_NE(ShownBitmap(form.Window()), nullptr);

  form.Hide();
  EXPECT_FALSE(IsWindowVisible(form.Window()));
}

}  // namespace
}  // namespace quorvex
