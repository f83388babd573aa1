// The "Meter" control as the dialog meets it: a real window of the class,
// driven by its private messages, its painted pixels read back.
#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/archive_walk.h"
#include "core/dialog_link.h"
#include "core/messages.h"
#include "inflate/inflate.h"
#include "ui/meter.h"

namespace {

const int METER_WIDTH = 330;
const int METER_HEIGHT = 40;

class MeterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sliding_window) sliding_window = static_cast<uint8_t *>(calloc(WINDOW_ALLOCATION, 1));
    load_message_table();
    lstrcpyA(saved_name, current_output_name);
    lstrcpyA(current_output_name, "C:\\dest\\WWWWWWWWWWWW.dat");
    register_meter_class(GetModuleHandleA(nullptr));
    // A frameless pop-up, so the client area is exactly the given size.
    meter = CreateWindowExA(WS_EX_TOPMOST, "meter", "", WS_POPUP | WS_VISIBLE, 100, 100,
                            METER_WIDTH, METER_HEIGHT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(meter, nullptr);
    drain_queue();
  }

  void TearDown() override {
    DestroyWindow(meter);
    lstrcpyA(current_output_name, saved_name);
  }

  static void drain_queue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  LRESULT send(UINT message, WPARAM value = 0) { return SendMessageA(meter, message, value, 0); }

  // The control's client area as painted, one COLORREF per pixel.
  std::vector<COLORREF> capture() {
    RECT client;
    GetClientRect(meter, &client);
    width = client.right;
    height = client.bottom;
    HDC window_context = GetDC(meter);
    HDC memory = CreateCompatibleDC(window_context);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, window_context, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<COLORREF> pixels(static_cast<size_t>(width) * height);
    const uint32_t *row = static_cast<const uint32_t *>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t bgr = row[i];
      pixels[i] = RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(meter, window_context);
    return pixels;
  }

  COLORREF at(const std::vector<COLORREF> &pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * width + x];
  }

  static int brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

  // Whether the caption shows between x0 and x1 over background: some pixel
  // differs from it, all of them to the same side (brighter or darker; the
  // text's edges are smoothed, so its own colour shows only in part).
  bool caption_between(const std::vector<COLORREF> &pixels, int x0, int x1, COLORREF background,
                       bool brighter) {
    bool seen = false;
    for (int y = 0; y < height; ++y)
      for (int x = x0; x < x1; ++x) {
        const COLORREF c = at(pixels, x, y);
        if (c == background) continue;
        if ((brighter ? brightness(c) > brightness(background)
                      : brightness(c) < brightness(background)) == false)
          return false;
        seen = true;
      }
    return seen;
  }

  HWND meter = nullptr;
  char saved_name[MAX_OUTPUT_PATH_LENGTH + 1] = {};
  int width = 0, height = 0;
};

TEST_F(MeterWindow, StartsAtHalfOfOneHundredAndKeepsSixteenBits) {
  EXPECT_EQ(send(METER_GET_RANGE), 100);
  EXPECT_EQ(send(METER_GET_POS), 50);
  EXPECT_EQ(send(WM_GETDLGCODE), DLGC_STATIC);

  struct Case {
    WPARAM sent;
    LRESULT read;
  } cases[] = {{0, 0}, {65535, 65535}, {65536, 0}, {0x12345, 0x2345}, {150, 150}};
  for (const Case &c : cases) {
    EXPECT_EQ(send(METER_SET_POS, c.sent), 0);
    EXPECT_EQ(send(METER_GET_POS), c.read) << c.sent;
    EXPECT_EQ(send(METER_SET_RANGE, c.sent), 0);
    EXPECT_EQ(send(METER_GET_RANGE), c.read) << c.sent;
  }
}

TEST_F(MeterWindow, FillsInProportionAndInvertsTheCaptionAtTheEdge) {
  const COLORREF dark = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF light = GetSysColor(COLOR_HIGHLIGHTTEXT);
  ASSERT_NE(dark, light);
  struct Case {
    WPARAM range, position;
    int filled;
  } cases[] = {
      {100, 50, 165},
      {100, 33, 108},
      {100, 100, METER_WIDTH},
      {100, 0, 0},
      {0, 50, 0},               // an empty bar, not a division by zero
      {100, 150, METER_WIDTH},  // not clamped, but the bar ends at the edge
      {65535, 65534, 329},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " of " << c.range);
    // Each change is painted before the message returns.
    send(METER_SET_RANGE, c.range);
    send(METER_SET_POS, c.position);
    const std::vector<COLORREF> pixels = capture();
    ASSERT_EQ(width, METER_WIDTH);
    // The bottom row lies below the caption: only the two areas show there.
    const int y = height - 1;
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(at(pixels, x, y), x < c.filled ? dark : light) << "x " << x;
    }
  }

  // Half full: the caption straddles the edge, light on the filled side,
  // dark on the other.
  send(METER_SET_RANGE, 100);
  send(METER_SET_POS, 50);
  const std::vector<COLORREF> pixels = capture();
  ASSERT_GT(brightness(light), brightness(dark));
  EXPECT_TRUE(caption_between(pixels, 100, 165, dark, true));
  EXPECT_TRUE(caption_between(pixels, 165, 230, light, false));
}

TEST_F(MeterWindow, CaptionNamesTheFileBeingUnzipped) {
  // With a full bar every pixel that is not the bar's colour is the
  // caption's: an empty name leaves "Unzipping " alone, a long name reaches
  // further, and one wider than the control is clipped at its edges.
  const COLORREF dark = GetSysColor(COLOR_HIGHLIGHT);
  send(METER_SET_RANGE, 100);
  send(METER_SET_POS, 100);
  auto caption_extent = [&]() {
    InvalidateRect(meter, nullptr, FALSE);
    UpdateWindow(meter);
    const std::vector<COLORREF> pixels = capture();
    int left = width, right = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (at(pixels, x, y) != dark) {
          if (x < left) left = x;
          if (x > right) right = x;
        }
    return right - left + 1;
  };
  lstrcpyA(current_output_name, "C:\\dest\\folder\\");
  const int empty = caption_extent();
  lstrcpyA(current_output_name, "C:\\dest\\a rather long file name.txt");
  const int named = caption_extent();
  EXPECT_GT(empty, 0);
  EXPECT_GT(named, empty);
  lstrcpyA(current_output_name, std::string("C:\\d\\" + std::string(200, 'W')).c_str());
  EXPECT_GE(caption_extent(), width - 8);
}

TEST(MeterFont, SixPointsInCharacterSet128AndPutBack) {
  HDC screen = GetDC(nullptr);
  HDC context = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ original = GetCurrentObject(context, OBJ_FONT);

  HFONT saved = select_meter_font(context, nullptr, 1);
  EXPECT_EQ(saved, original);
  LOGFONTA font = {};
  ASSERT_NE(GetObjectA(GetCurrentObject(context, OBJ_FONT), sizeof font, &font), 0);
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const int dpi = GetDeviceCaps(display, LOGPIXELSY);
  DeleteDC(display);
  EXPECT_EQ(font.lfHeight, dpi * -6 / 72);
  EXPECT_EQ(font.lfCharSet, 128);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(font.lfWeight, 0);

  HGDIOBJ meter_font = GetCurrentObject(context, OBJ_FONT);
  EXPECT_EQ(select_meter_font(context, saved, 0), nullptr);
  EXPECT_EQ(GetCurrentObject(context, OBJ_FONT), original);
  EXPECT_EQ(GetObjectType(meter_font), 0u) << "the meter font is deleted";
  DeleteDC(context);
}

}  // namespace
