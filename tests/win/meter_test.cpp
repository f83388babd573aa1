// The "Meter" control as the dialog meets it: a real window of the class,
// driven by its private messages, its painted pixels read back.
#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/dialog_link.h"
#include "core/entry_data.h"
#include "core/messages.h"
#include "core/status.h"
#include "inflate/inflate.h"
#include "ui/controls.h"
#include "ui/main_dialog.h"
#include "ui/meter.h"
#include "tests/support/win_engine_state.h"

namespace {

const int METER_WIDTH = 330;
const int METER_HEIGHT = 40;

class MeterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_resources_ready();  // the window and the message table, as start-up makes them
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
    std::vector<COLORREF> pixels = pixels_of(window_context, width, height);
    ReleaseDC(meter, window_context);
    return pixels;
  }

  // What a device context holds from its top left corner, one COLORREF per
  // pixel.
  static std::vector<COLORREF> pixels_of(HDC source, int width, int height) {
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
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

// The caption's top stands a quarter of the free height below the control's
// top: the control's height less that of "X" in the meter font, the quarter
// rounded down, so that a caption taller than the control starts above it.
// The painted caption is compared with one drawn in the same font at that
// height, pixel for pixel as to where there is ink.
TEST_F(MeterWindow, CaptionStandsAQuarterOfTheFreeHeightDown) {
  const COLORREF dark = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF light = GetSysColor(COLOR_HIGHLIGHTTEXT);
  char caption[UNZIPPING_TEXT_SIZE];
  format_unzipping_text(caption);
  const UINT length = static_cast<UINT>(lstrlenA(caption));

  // A drawing context of the window's kind, for measuring and for the
  // reference captions.
  HDC window_context = GetDC(meter);
  HDC reference = CreateCompatibleDC(window_context);
  HFONT saved = select_meter_font(reference, nullptr, 1);
  SIZE x_size = {};
  ASSERT_TRUE(GetTextExtentPoint32A(reference, "X", 1, &x_size));
  SetTextAlign(reference, TA_CENTER | TA_TOP);
  SetBkColor(reference, light);
  SetTextColor(reference, dark);

  // The empty bar: the whole control is the unfilled part.
  send(METER_SET_RANGE, 100);
  send(METER_SET_POS, 0);
  struct Case {
    int free_height, top;
  } cases[] = {{20, 5}, {7, 1}, {3, 0}, {-3, -1}};
  for (const Case &c : cases) {
    const int control_height = x_size.cy + c.free_height;
    SCOPED_TRACE(testing::Message() << "height " << control_height << ", text " << x_size.cy);
    SetWindowPos(meter, nullptr, 0, 0, METER_WIDTH, control_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(meter);
    const std::vector<COLORREF> painted = capture();
    ASSERT_EQ(height, control_height);

    HBITMAP bitmap = CreateCompatibleBitmap(window_context, width, height);
    HGDIOBJ old = SelectObject(reference, bitmap);
    const RECT whole = {0, 0, width, height};
    ExtTextOutA(reference, width / 2, c.top, ETO_OPAQUE | ETO_CLIPPED, &whole, caption, length,
                nullptr);
    const std::vector<COLORREF> expected = pixels_of(reference, width, height);
    SelectObject(reference, old);
    DeleteObject(bitmap);

    int ink = 0, differing = 0;
    for (size_t i = 0; i < painted.size(); ++i) {
      ink += painted[i] != light;
      differing += (painted[i] != light) != (expected[i] != light);
    }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(differing, 0);
  }
  select_meter_font(reference, saved, 0);
  DeleteDC(reference);
  ReleaseDC(meter, window_context);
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
  // Six points at the test display's 96 dots per inch: 8 pixels of
  // character height, asked for as -8.
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const int dpi = GetDeviceCaps(display, LOGPIXELSY);
  DeleteDC(display);
  ASSERT_EQ(dpi, 96);
  EXPECT_EQ(font.lfHeight, -8);
  EXPECT_EQ(font.lfCharSet, 128);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(font.lfWeight, 0);

  HGDIOBJ meter_font = GetCurrentObject(context, OBJ_FONT);
  EXPECT_EQ(select_meter_font(context, saved, 0), nullptr);
  EXPECT_EQ(GetCurrentObject(context, OBJ_FONT), original);
  EXPECT_EQ(GetObjectType(meter_font), 0u) << "the meter font is deleted";
  DeleteDC(context);
}

// The main dialog as the main routine makes it from its template, sent the
// meter timer's tick (WM_TIMER 69) as during a run of a small archive.
class MeterTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_total = config_block.cfg_total_size;
    saved_done = bytes_done;
    engine_resources_ready();
    register_meter_class(GetModuleHandleA(nullptr));
    // A copy of the template in a block of its own, as the main routine
    // makes it.
    template_block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1024);
    void *copy = GlobalLock(template_block);
    CopyMemory(copy, message_text(MAIN_DIALOG_TEMPLATE), 1024);
    dialog =
        CreateDialogIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(copy),
                                   nullptr, main_dialog_proc, 0);
    ASSERT_NE(dialog, nullptr);
    meter = GetDlgItem(dialog, CTL_METER);
    status = GetDlgItem(dialog, CTL_STATUS);
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(status, nullptr);
  }

  void TearDown() override {
    if (dialog != nullptr) DestroyWindow(dialog);
    GlobalUnlock(template_block);
    GlobalFree(template_block);
    main_dialog = nullptr;
    meter_shown = 0;
    extracting = 0;
    config_block.cfg_total_size = saved_total;
    bytes_done = saved_done;
  }

  // Whether the meter stands in the status line's place, by the windows and
  // by the flag the core reads.
  bool meter_in_place() {
    const bool shown = IsWindowVisible(meter) != FALSE;
    EXPECT_NE(IsWindowVisible(status) != FALSE, shown);
    EXPECT_EQ(meter_shown, shown ? 1u : 0u);
    return shown;
  }

  void tick() { SendMessageA(dialog, WM_TIMER, METER_TIMER, 0); }

  // Shows a message box owned by the dialog, as the core shows its questions
  // during a run, and ticks from inside the box's loop once the box is up;
  // returns whether the meter was in place after that tick. Whether the box
  // is also the active window does not count: another program on the
  // display may take the activation from it at any moment.
  bool tick_under_a_box() {
    under_box = this;
    box_waits = 0;
    shown_under_box = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, tick_once_the_box_is_up);
    MessageBoxA(dialog, "A question", "Meter timer test", MB_OK);
    KillTimer(nullptr, timer);
    under_box = nullptr;
    return shown_under_box;
  }

  // A window of the desktop's that the dialog owns, a shown one only when
  // shown is true.
  HWND owned_window(bool shown) {
    HWND window = GetWindow(GetDesktopWindow(), GW_CHILD);
    while (window != nullptr &&
           !(GetWindow(window, GW_OWNER) == dialog && (!shown || IsWindowVisible(window))))
      window = GetWindow(window, GW_HWNDNEXT);
    return window;
  }

  // A box that does not come up within 500 ticks fails the test and is
  // closed all the same, so that the box's loop ends.
  static void CALLBACK tick_once_the_box_is_up(HWND, UINT, UINT_PTR, DWORD) {
    MeterTimer *test = under_box;
    if (test == nullptr) return;
    HWND box = test->owned_window(true);
    if (box == nullptr) {
      if (++test->box_waits < 500) return;  // not up yet
      ADD_FAILURE() << "the box never came up";
      box = test->owned_window(false);
    } else {
      test->tick();
      test->shown_under_box = test->meter_in_place();
    }
    under_box = nullptr;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }

  static const WPARAM METER_TIMER = 69;
  static MeterTimer *under_box;
  bool shown_under_box = false;
  int box_waits = 0;
  HGLOBAL template_block = nullptr;
  HWND dialog = nullptr, meter = nullptr, status = nullptr;
  uint32_t saved_total = 0, saved_done = 0;
};

MeterTimer *MeterTimer::under_box = nullptr;

// A tick during a run shows the meter while less than a third of the total
// has been written, and not from a third on; a tick that comes while a box
// of the dialog's is up is left for the next one.
TEST_F(MeterTimer, ShowsTheMeterBelowAThirdAndNotUnderABox) {
  struct Case {
    const char *what;
    uint32_t total, done;
    bool box, first, second;
  } cases[] = {
      {"below a third", 300, 99, false, true, true},
      {"exactly a third", 300, 100, false, false, false},
      {"a third of 2 is 0", 2, 0, false, false, false},
      {"a third of 3 is 1", 3, 0, false, true, true},
      {"a box is up at the first tick", 300, 99, true, false, true},
  };
  ASSERT_TRUE(IsWindowVisible(dialog));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ShowWindow(meter, SW_HIDE);
    ShowWindow(status, SW_SHOW);
    meter_shown = 0;
    config_block.cfg_total_size = c.total;
    bytes_done = c.done;
    extracting = 1;
    ASSERT_FALSE(meter_in_place());
    if (c.box) {
      EXPECT_EQ(tick_under_a_box(), c.first);
    } else {
      tick();
      EXPECT_EQ(meter_in_place(), c.first);
    }
    tick();
    EXPECT_EQ(meter_in_place(), c.second);
  }
}

}  // namespace
