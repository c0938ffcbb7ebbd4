// Internal to the web backend: the page side of it, written in JavaScript
// (web_page.js), and what its C++ files share. The page that runs the show
// hands each run of it an object of hooks (see web_page.js); these calls
// are the only way the backend reaches the browser besides WebGL. Nothing
// outside platform/web/ includes this.
#pragma once

#include <cstdint>

#include "platform/win_defs.h"

extern "C" {

// --- window (web_page.js) -----------------------------------------------------
// Starts turning the page's keys, visibility and focus into messages (not
// for a "#t=" moment), and keeps the picture placed as the page's size
// changes.
void web_listen_to_page();
// A canvas of width x height for a window titled title, shown as large as
// the page holds it; its CSS selector is written to selector.
int web_create_window(const char* title, int width, int height, char* selector, int selectorLength);
void web_destroy_window();
// The page's size in CSS pixels, and where on it the canvas is shown.
void web_page_size(int* width, int* height);
void web_place_canvas(int left, int top, int width, int height);
// Into or out of the browser's fullscreen; a refusal is only noted.
void web_toggle_fullscreen();
void web_show_cursor(int visible);
// Takes the oldest page event as the browser gave it: its type ("keydown",
// "keyup", "visibilitychange", "focus", "blur", "resize"), a key's code
// (KeyboardEvent.code, "" for the others), whether it repeats, whether Alt
// was held, and whether the page was hidden then. 0 when there is none.
int web_take_event(char* type, int typeLength, char* code, int codeLength, int* repeat, int* altHeld, int* hidden);
// A question the viewer answers: 1 for yes.
int web_ask(const char* text, const char* caption);
// A message kept for the page to show when the show ends; a failure noted
// since the last one is added on the browser's console.
void web_tell(const char* text, const char* caption);
// WebGL could not be had: the page says so in plain words, and the next
// message tells the browser's reason.
void web_note_no_webgl();

// --- giving control back to the browser (Asyncify) ------------------------
// Until the next animation frame: the one just drawn is then shown.
void web_wait_frame();
// A moment for the page's own work: until an event arrives or 100 ms pass.
void web_idle();
// For good: the page has been told that the show ended.
void web_halt();

// --- the rest ---------------------------------------------------------------------
double web_now_ms();
// The moment of a "#t=MS&fps=N" link: 1 and the two values, or 0.
int web_moment(uint32_t* ms, int* fps);
// A moment's frame is on the page: the page may say so.
void web_moment_shown();
// Every frame shown, for the page's own count.
void web_frame_shown();
// The end of the show: the page stops the music, takes the picture away
// and says that the show has ended.
void web_end(int status);
// Bitmaps by resource id: length in bytes (-1 when absent), then a copy.
int web_bitmap_length(int resourceId);
void web_copy_bitmap(int resourceId, unsigned char* to);
// The page's audio element: 0 when the page plays no music.
int web_music_open(const char* fileName);
void web_music_play();
void web_music_stop();

}  // extern "C"

// --- shared between the backend's files ------------------------------------------
// The oldest page event that makes a window message, as that message
// (web_page_events.cpp); false when none is waiting. *resized is set when a
// new page size was among the events taken (left alone otherwise): the
// caller places the picture again.
bool TakePageMessage(MessageRecord* message, bool* resized);
// The "#t=" moment: the clock (web_clock.cpp) then runs on frames, not time.
bool MomentLink();
// Frame numbers of the moment's virtual clock: held at the origin until the
// first frame is entered, as the capture's clock is.
bool MomentClockHeld();
void EnterMomentFrame(uint32_t frameIndex);
uint32_t MomentFrameIndex();
uint32_t MomentTargetFrame();
