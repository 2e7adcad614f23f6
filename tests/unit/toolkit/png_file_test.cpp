/*
 * Sends a small bitmap through WritePng and ReadPng and checks what a failed write leaves behind.
 * Each test works in a temporary folder that TempDir has emptied and that the test removes at its
 * end, so counting the folder's entries shows whether a stray file remains.
 */
#include "toolkit/raster/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/pixels.h"
#include "support/png_reader.h"
#include "toolkit/raster/tbitmap.h"
#include "toolkit/raster/tcanvas.h"

using namespace rechtecke;

namespace fs = std::filesystem;

namespace {

fs::path TempDir() {
  fs::path dir =
      fs::temp_directory_path() /
      ("rechtecke-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A test that stopped at a failed ASSERT has not removed its folder, and the same seed and test
  // name lead to the same path, so old content goes first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(PngFile, WritesTheExactColoursAndReadsThemBack) {
  const fs::path dir = TempDir();
  TBitmap b(7, 5);
  b.Canvas().Pen.Color = clGreen;
  b.Canvas().Brush.Color = clRed;
  b.Canvas().Rectangle(0, 0, 4, 4);
  b.Canvas().Brush.Color = clBlue;
  b.Canvas().Rectangle(3, 1, 7, 5);
  const std::string path = (dir / "out.png").string();
  WritePng(path, b);
  const auto read = ReadPng(path);
  ASSERT_EQ(read->Width(), 7);
  ASSERT_EQ(read->Height(), 5);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 7; ++x) ASSERT_EQ(PixelAt(*read, x, y), PixelAt(b, x, y));
  }
  // The loop above only shows that both bitmaps agree; these fixed values also pin the channel
  // order, alpha in the top byte and then red, green and blue.
  EXPECT_EQ(PixelAt(*read, 1, 1), 0xFFFF0000u);  // red as 255,0,0
  EXPECT_EQ(PixelAt(*read, 5, 3), 0xFF0000FFu);  // blue as 0,0,255
  EXPECT_EQ(PixelAt(*read, 0, 0), 0xFF008000u);  // green as 0,128,0
  // Nothing but the picture is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(PngFile, AnUnwritablePathThrowsNamingItAndLeavesNothing) {
  const fs::path dir = TempDir();
  TBitmap b(3, 3);
  const std::string missing = (dir / "no-such-folder" / "out.png").string();
  try {
    WritePng(missing, b);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  // A folder where the file should be: the rename fails, the temporary goes.
  fs::create_directories(dir / "taken.png");
  EXPECT_THROW(WritePng((dir / "taken.png").string(), b), std::runtime_error);
  // The one entry is the folder taken.png itself. A leftover temporary, or a no-such-folder
  // created by the first write, would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_THROW(ReadPng((dir / "absent.png").string()), std::runtime_error);
  fs::remove_all(dir);
}
