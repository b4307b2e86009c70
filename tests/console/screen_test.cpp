/*
 * Draws, moves the cursor and saves and restores areas through the console calls, then reads the
 * 25 by 80 screen back to check the outcome. Rows and columns count from 1 while a snapshot is a
 * flat vector from 0, so the cell at row r, column c has the index (r - 1) * 80 + c - 1. A cell is
 * one 16-bit word that joins a character and its attribute. Where stray writes matter, a test
 * takes a snapshot first and compares the cells outside the drawn area with it afterwards.
 */
#include "console/screen_output.h"
#include "console/screen_save.h"
#include "memory_fixture.h"

#include <vector>

namespace {

using ScreenTest = MemoryHostTest;

TEST_F(ScreenTest, PrintAtWritesCharactersAndAttribute) {
  console::printAt("Hello", 15, 3, 0x1E);
  EXPECT_EQ(textAt(15, 3, 5), "Hello");
  for (int col = 3; col <= 7; ++col)
    EXPECT_EQ(attrAt(15, col), 0x1E);
  // Five letters from column 3 end at column 7, so column 8 must still be the blank in attribute 7
  // that it was before printing.
  EXPECT_EQ(platform::readCell(15, 8), platform::makeCell(' ', 7));
}

TEST_F(ScreenTest, PrintAtPastColumn80ContinuesOnTheNextRow) {
  // Columns 75 to 80 take the first six letters; the other six go on at column 1 of row 21, not
  // back under column 75.
  console::printAt("ABCDEFGHIJKL", 20, 75, 0x70);
  EXPECT_EQ(textAt(20, 75, 6), "ABCDEF");
  EXPECT_EQ(textAt(21, 1, 6), "GHIJKL");
  EXPECT_EQ(attrAt(21, 6), 0x70);
  EXPECT_EQ(platform::readCell(21, 7), platform::makeCell(' ', 7));
}

TEST_F(ScreenTest, PrintAtWithAttribute255KeepsEveryCellsColour) {
  const std::uint8_t colours[] = {0x07, 0x1F, 0x4E, 0x8A};
  for (int k = 0; k < 4; ++k)
    platform::writeCell(17, 10 + k, platform::makeCell('.', colours[k]));
  // For printAt the attribute 255 is a marker for "leave the colour alone", so the four different
  // colours must survive.
  console::printAt("wxyz", 17, 10, 255);
  EXPECT_EQ(textAt(17, 10, 4), "wxyz");
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(attrAt(17, 10 + k), colours[k]);
  // Only the low byte of the attribute counts.
  console::printAt("W", 17, 10, 0x1FF);
  // 0x1FF has the low byte 0xFF, which is 255 again, so the cell keeps its 0x07.
  EXPECT_EQ(attrAt(17, 10), colours[0]);
  // 0x130 has the low byte 0x30, an ordinary attribute, so this time the colour changes.
  console::printAt("V", 17, 10, 0x130);
  EXPECT_EQ(attrAt(17, 10), 0x30);
}

TEST_F(ScreenTest, EmptyTextAndTextOffTheScreenChangeNothingOutside) {
  fillPattern();
  auto before = snapshot();
  console::printAt("", 15, 1, 0x1E);
  EXPECT_EQ(snapshot(), before);

  // Runs off the bottom right corner: the rest is dropped, nothing wraps.
  console::printAt("0123456789", 25, 78, 0x1E);
  EXPECT_EQ(textAt(25, 78, 3), "012");
  auto after = snapshot();
  // The last three cells are left out, as they took "012". The 3 is added to k rather than taken
  // from the unsigned size, which could wrap below zero.
  for (std::size_t k = 0; k + 3 < after.size(); ++k)
    EXPECT_EQ(after[k], before[k]) << "cell " << k;

  console::printAt("far away", 40, 1, 0x1E);
  console::printAt("above", -3, 10, 0x1E);
  EXPECT_EQ(snapshot(), after);
}

TEST_F(ScreenTest, PaintAttrWrites255AsAnOrdinaryAttribute) {
  console::printAt("abcdef", 16, 1, 0x07);
  // The arguments are top, left, bottom, right, both ends included. Here 255 is stored as a
  // colour, unlike in printAt and clearRect, where it means "keep".
  console::paintAttr(16, 2, 17, 4, 255);
  EXPECT_EQ(textAt(16, 1, 6), "abcdef");
  EXPECT_EQ(attrAt(16, 1), 0x07);
  for (int col = 2; col <= 4; ++col) {
    EXPECT_EQ(attrAt(16, col), 255);
    EXPECT_EQ(attrAt(17, col), 255);
  }
  EXPECT_EQ(attrAt(16, 5), 0x07);
  EXPECT_EQ(attrAt(18, 2), 0x07);
}

TEST_F(ScreenTest, ClearRectBlanksAndWith255KeepsColours) {
  fillPattern();
  auto before = snapshot();
  // With 255 the characters go but the colours under them stay; the next call has a real attribute
  // and replaces both.
  console::clearRect(15, 10, 16, 12, 255);
  console::clearRect(18, 1, 18, 80, 0x1F);
  for (int row = 15; row <= 16; ++row)
    for (int col = 10; col <= 12; ++col) {
      EXPECT_EQ(platform::cellChar(platform::readCell(row, col)), ' ');
      EXPECT_EQ(attrAt(row, col), platform::cellAttr(before[(row - 1) * 80 + col - 1]));
    }
  for (int col = 1; col <= 80; ++col)
    EXPECT_EQ(platform::readCell(18, col), platform::makeCell(' ', 0x1F));
  EXPECT_EQ(platform::readCell(15, 13), before[14 * 80 + 12]);
}

TEST_F(ScreenTest, RectanglesAreClippedToTheScreenAndPagesNameTheOneScreen) {
  fillPattern();
  auto before = snapshot();
  // Clipping leaves rows 24 to 25 and columns 79 to 80, four cells. The last argument is the page,
  // and both 0 here and -1 in the next call reach the same screen.
  console::clearRect(24, 79, 30, 200, 0x1F, 0);
  // Of this rectangle the corner cell 1,1 alone lies on the screen; it changes colour and keeps
  // its character.
  console::paintAttr(-5, -5, 1, 1, 0x2E, -1);
  auto after = snapshot();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      std::size_t k = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      if (row >= 24 && col >= 79)
        EXPECT_EQ(after[k], platform::makeCell(' ', 0x1F));
      else if (row == 1 && col == 1)
        EXPECT_EQ(after[k], platform::makeCell(platform::cellChar(before[k]), 0x2E));
      else
        EXPECT_EQ(after[k], before[k]) << row << "," << col;
    }
  // Bottom above top: nothing.
  console::clearRect(10, 1, 9, 80, 0x1F);
  EXPECT_EQ(snapshot(), after);
}

TEST_F(ScreenTest, ColourDisplayIsDetectedOnceAsVga) {
  EXPECT_EQ(console::detectVideo(), console::VIDEO_COLOR);
  // The display is switched after the first detection, and the answer must stay the one found
  // then.
  memhost::setColorDisplay(false);
  EXPECT_EQ(console::detectVideo(), console::VIDEO_COLOR);
  console::VideoInfo info = console::getVideoInfo();
  EXPECT_EQ(info.mode, 3);
  EXPECT_EQ(info.page, 0);
  // The page size is more than the 25 * 80 * 2 = 4000 bytes that the cells themselves take.
  EXPECT_EQ(info.pageSize, 4096);
  EXPECT_EQ(info.rows, 25);
  EXPECT_EQ(info.columns, 80);
}

TEST_F(ScreenTest, CursorWordPacksPositionAndShape) {
  platform::setCursorState({23, 4, 6, 7});
  EXPECT_EQ(console::saveCursor(), 0x17040607u);
  console::CursorShape shape = console::getCursorShape();
  EXPECT_EQ(shape.startLine, 6);
  EXPECT_EQ(shape.endLine, 7);
}

TEST_F(ScreenTest, HideThenRestoreGivesTheVisibleCursorBackAtItsPlace) {
  platform::setCursorState({10, 40, 6, 7});
  console::CursorWord saved = console::saveCursor();
  console::hideCursor();
  platform::CursorState hidden = platform::cursorState();
  // Hiding sets bit 0x20 in the start line and leaves the other bits, so 6 becomes 0x26 and the
  // shape can still be read from it.
  EXPECT_EQ(hidden.startLine, 6 | 0x20);
  EXPECT_EQ(hidden.endLine, 7);
  platform::setCursorState({2, 3, hidden.startLine, hidden.endLine}); // moved while hidden
  console::restoreCursor(saved);
  platform::CursorState back = platform::cursorState();
  EXPECT_EQ(back.row, 10);
  EXPECT_EQ(back.col, 40);
  EXPECT_EQ(back.startLine, 6);
  EXPECT_EQ(back.endLine, 7);
}

TEST_F(ScreenTest, SaveOfTheDialerRowsFills880WordsAndRestoresThem) {
  fillPattern();
  platform::writeCell(20, 5, platform::makeCell('B', 0xCE)); // blinking, red background
  auto before = snapshot();
  // Eleven rows of 80 need 880 words; the 80 spare ones hold 0xBEEF so that a save running too far
  // is noticed.
  std::vector<std::uint16_t> buffer(960, 0xBEEF);
  console::saveRect(15, 1, 25, 80, buffer);
  // Row 15 starts at the index 14 * 80 = 1120 of the snapshot, and the buffer is filled row by row
  // from there.
  for (std::size_t k = 0; k < 880; ++k)
    ASSERT_EQ(buffer[k], before[14 * 80 + k]) << k;
  for (std::size_t k = 880; k < 960; ++k)
    ASSERT_EQ(buffer[k], 0xBEEF) << k;

  console::clearRect(15, 1, 25, 80, 0x1F);
  console::printAt("panel", 20, 3, 0x4E);
  console::restoreRect(15, 1, 25, 80, buffer);
  EXPECT_EQ(snapshot(), before);
  console::restoreRect(15, 1, 25, 80, buffer); // twice: the same picture
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenTest, APanelSaveKeepsItsWholeRowsAndLeavesTheRowsAbove) {
  fillPattern();
  auto before = snapshot();
  // Rows 14 to 25 with both ends counted are 12 rows, kept at the full width of 80.
  console::PanelSave panel(14, 25);
  ASSERT_EQ(panel.cells.size(), 12u * 80u);
  console::savePanel(panel);
  // The clearing starts one row above the panel, to show that the restore doesn't touch row 13.
  console::clearRect(13, 1, 25, 80, 0x1F);
  console::restorePanel(panel);
  auto after = snapshot();
  // k / 80 is the row counted from 0, so 12 stands for row 13, which must stay cleared.
  for (std::size_t k = 0; k < before.size(); ++k)
    ASSERT_EQ(after[k], k / 80 == 12 ? platform::makeCell(' ', 0x1F) : before[k]) << k;
}

TEST_F(ScreenTest, OneCellRectangleSavesOneWord) {
  fillPattern();
  auto before = snapshot();
  std::vector<std::uint16_t> buffer(2, 0);
  console::saveRect(7, 9, 7, 9, buffer);
  EXPECT_EQ(buffer[0], platform::readCell(7, 9));
  EXPECT_EQ(buffer[1], 0);
  // The cell is overwritten first, otherwise a restore that did nothing would pass too.
  platform::writeCell(7, 9, 0);
  console::restoreRect(7, 9, 7, 9, buffer);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenTest, RestoreElsewhereMovesThePictureAndANewWidthRelaysIt) {
  fillPattern();
  std::vector<std::uint16_t> buffer(6);
  console::saveRect(1, 1, 2, 3, buffer); // a b c / d e f
  auto saved = buffer;

  console::restoreRect(10, 5, 11, 7, buffer);
  EXPECT_EQ(platform::readCell(10, 5), saved[0]);
  EXPECT_EQ(platform::readCell(10, 7), saved[2]);
  EXPECT_EQ(platform::readCell(11, 5), saved[3]);
  EXPECT_EQ(platform::readCell(11, 7), saved[5]);

  // The buffer holds no width, so the words are laid out by the target rectangle: row 21, column 1
  // gets word (21 - 20) * 2 + 0 = 2.
  console::restoreRect(20, 1, 22, 2, buffer); // 3 rows of 2: a b / c d / e f
  EXPECT_EQ(platform::readCell(20, 2), saved[1]);
  EXPECT_EQ(platform::readCell(21, 1), saved[2]);
  EXPECT_EQ(platform::readCell(22, 2), saved[5]);
}

TEST_F(ScreenTest, ABufferSmallerThanTheRectangleIsUsedOnlyAsFarAsItGoes) {
  fillPattern();
  auto before = snapshot();
  // Five words cover columns 1 to 5 of row 15. After the restore column 5 has its old cell back,
  // while column 6 stays as clearRect left it.
  std::vector<std::uint16_t> small(5);
  console::saveRect(15, 1, 25, 80, small);
  EXPECT_EQ(small[4], platform::readCell(15, 5));
  console::clearRect(15, 1, 25, 80, 0x07);
  console::restoreRect(15, 1, 25, 80, small);
  EXPECT_EQ(platform::readCell(15, 5), before[14 * 80 + 4]);
  EXPECT_EQ(platform::readCell(15, 6), platform::makeCell(' ', 0x07));
}

} // namespace
