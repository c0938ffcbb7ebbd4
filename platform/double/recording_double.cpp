// Recording double of the platform layer, for the tests: stands in for the
// window system, the displays, the clock, process exit and the sound
// output. Each call is logged with its arguments; handles are small numbers
// that count up, so a test can tell a handle of an earlier window from the
// current one.
#include "platform/double/recording_double.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <set>

#include "platform/clock.h"
#include "platform/displays.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/standard_streams.h"
#include "platform/window_system.h"

namespace {

// Everything the double keeps between calls; DoubleReset starts it anew with
// one assignment, so no value can be left over from an earlier test.
struct DoubleState {
    std::vector<DoubleCall> calls;
    // Names whose next call is to fail. Log takes a name out as it reports it, so each entry is
    // good for one failure, and asking twice for the same name before the call still fails only
    // one.
    std::set<std::string> failingCalls;
    // The order inside the braces is fields, bits per pixel, width, height: one mode of 640x480 at
    // 32 bits until a test gives others.
    std::vector<DisplayModeRequest> screenModes = {{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, 32, 640, 480}};
    int displayCount = 1;
    // Only IDYES counts as a yes in MessageBoxA, so with this default a yes/no box is answered
    // IDNO.
    int messageBoxAnswer = IDOK;
    uint32_t clockMs = 0;
    // Zero keeps the clock still between readings; a loop that waits for time to pass then needs a
    // hook that moves it.
    uint32_t clockStepMs = 0;
    std::deque<MessageRecord> queue;
    std::function<void(int)> idleHook;
    std::function<void(int)> swapHook;
    // Counts the empty polls since the last reset, not just those in a row: taking a message does
    // not set it back.
    int emptyPolls = 0;
    int pollLimit = 100000;
    int swaps = 0;

    // Set by RegisterClassA and called by DispatchMessageA, which returns 0 while this is null.
    WNDPROC registeredProc = nullptr;
    bool classRegistered = false;
    bool displayChanged = false;
    bool cursorVisible = true;
    // Handles given out and not yet given back. The closing calls erase from these sets, so
    // closing the same handle twice finds nothing the second time and reports failure.
    std::set<uintptr_t> liveWindows, liveDCs, liveRCs, liveStreams;
    // One counter serves windows, device contexts, GL contexts and streams, so no two of them
    // share a number: a window, its DC and its GL context opened in that order after a reset get
    // 1, 2 and 3. It starts at 1 because 0 would read as a null handle.
    uintptr_t nextHandle = 1;
    uintptr_t currentRC = 0;
    bool soundRunning = false;
};

DoubleState state;

// The attribute lets the compiler check the arguments from the second one on against the format
// string, as it does for printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // At most 511 characters and the closing zero are written; longer text is cut, not overrun.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Logs a call; true when the test asked for this call to fail.
bool Log(const char* name, const std::string& args = "") {
    state.calls.push_back({name, args});
    // Erasing does two jobs: its count tells whether a failure was asked for, and the request is
    // used up, so the call after this one succeeds again. The call is already in the log by then,
    // so failed calls are seen by tests too.
    return state.failingCalls.erase(name) != 0;
}

// Handles are logged as plain decimal numbers, and a null handle as 0.
uintptr_t Id(const void* handle) { return (uintptr_t)handle; }

}  // namespace

// Also drops the hooks, pending failures and queued messages, and starts the handles at 1 again,
// so handles kept from before a reset may equal new ones.
void DoubleReset() { state = DoubleState{}; }

// This is the live log, not a copy: it grows with later calls, and growth can invalidate
// references to its entries. DoubleCallNames gives a copy that stays as it was.
const std::vector<DoubleCall>& DoubleCalls() { return state.calls; }

std::vector<std::string> DoubleCallNames() {
    std::vector<std::string> names;
    for (const DoubleCall& call : state.calls) names.push_back(call.name);
    return names;
}

int DoubleFindCall(const std::string& name, int from) {
    // The search includes the index `from` itself; to find the next call of the same name, pass
    // the last result plus one.
    for (int i = from; i < (int)state.calls.size(); ++i) {
        if (state.calls[i].name == name) return i;
    }
    return -1;
}

int DoubleCountCalls(const std::string& name) {
    int count = 0;
    for (const DoubleCall& call : state.calls) count += call.name == name;
    return count;
}

// The name must match the one the call logs, letter for letter; a name that is never logged just
// stays in the set until the reset.
void DoubleFailNextCall(const std::string& name) { state.failingCalls.insert(name); }
void DoubleSetScreenModes(std::vector<DisplayModeRequest> modes) { state.screenModes = std::move(modes); }
void DoubleSetDisplayCount(int count) { state.displayCount = count; }
void DoubleSetMessageBoxAnswer(int answer) { state.messageBoxAnswer = answer; }
void DoubleSetClock(uint32_t ms) { state.clockMs = ms; }
void DoubleSetClockStep(uint32_t ms) { state.clockStepMs = ms; }
uint32_t DoubleClock() { return state.clockMs; }
void DoubleQueueMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The window is null in these messages, so the registered procedure receives a null window
    // when they are dispatched.
    state.queue.push_back({nullptr, message, wParam, lParam});
}
void DoubleOnIdle(std::function<void(int)> hook) { state.idleHook = std::move(hook); }
void DoubleSetPollLimit(int limit) { state.pollLimit = limit; }
void DoubleOnSwap(std::function<void(int)> hook) { state.swapHook = std::move(hook); }
bool DoubleDisplayModeChanged() { return state.displayChanged; }
int DoubleLiveWindows() { return (int)state.liveWindows.size(); }
bool DoubleCursorVisible() { return state.cursorVisible; }
bool DoubleClassRegistered() { return state.classRegistered; }
int DoubleLiveStreams() { return (int)state.liveStreams.size(); }
bool DoubleSoundRunning() { return state.soundRunning; }

// --- window system ---------------------------------------------------------

HINSTANCE GetModuleHandleA(const char*) {
    Log("GetModuleHandleA");
    // Must not be null, since UnregisterClassA refuses a null instance. In the log it shows in
    // decimal, as instance=4194304.
    return (HINSTANCE)0x400000;
}

HICON LoadIconA(HINSTANCE instance, int iconId) {
    Log("LoadIconA", Format("instance=%lu id=%d", (unsigned long)Id(instance), iconId));
    // Fixed values that differ for icon and cursor, so the RegisterClassA entry shows whether each
    // went into its own field: icon=16 and cursor=32.
    return (HICON)0x10;
}

HCURSOR LoadCursorA(HINSTANCE instance, int cursorId) {
    Log("LoadCursorA", Format("instance=%lu id=%d", (unsigned long)Id(instance), cursorId));
    return (HCURSOR)0x20;
}

uint16_t RegisterClassA(const WindowClassRecord* windowClass) {
    bool fail =
        Log("RegisterClassA", Format("%s style=0x%x extra=%d,%d instance=%lu icon=%lu cursor=%lu brush=%s menu=%s",
                                     windowClass->className, windowClass->style, windowClass->classExtraBytes,
                                     windowClass->windowExtraBytes, (unsigned long)Id(windowClass->instance),
                                     (unsigned long)Id(windowClass->icon), (unsigned long)Id(windowClass->cursor),
                                     windowClass->background ? "set" : "none",
                                     windowClass->menuName ? windowClass->menuName : "none"));
    // One class at a time: a second registration without an unregistering in between is refused
    // with 0, even under another name.
    if (fail || state.classRegistered) return 0;
    state.classRegistered = true;
    state.registeredProc = windowClass->windowProc;
    return 1;
}

bool UnregisterClassA(const char* className, HINSTANCE instance) {
    bool fail = Log("UnregisterClassA", Format("%s instance=%lu", className, (unsigned long)Id(instance)));
    // The class name is only logged. What counts is that a class is registered and that the caller
    // passes the module's handle, not null.
    if (fail || !state.classRegistered || instance == nullptr) return false;
    state.classRegistered = false;
    return true;
}

int32_t ChangeDisplaySettingsA(const DisplayModeRequest* mode, DWORD flags) {
    // A null mode asks for the desktop's own mode back. That succeeds even if nothing had been
    // changed, so cleaning up twice does no harm here.
    if (!mode) {
        Log("ChangeDisplaySettingsA", Format("desktop flags=%u", flags));
        state.displayChanged = false;
        return DISP_CHANGE_SUCCESSFUL;
    }
    bool fail = Log("ChangeDisplaySettingsA", Format("%ux%ux%u fields=0x%x flags=%u", mode->width, mode->height,
                                                     mode->bitsPerPixel, mode->fields, flags));
    if (fail) return DISP_CHANGE_FAILED;
    for (const DisplayModeRequest& offered : state.screenModes) {
        // Size and colour depth must all be equal; fields and flags are only logged. With the
        // default list 640x480x32 is accepted, while 640x480x16 falls through to the failure below
        // and leaves displayChanged as it was.
        if (offered.width == mode->width && offered.height == mode->height &&
            offered.bitsPerPixel == mode->bitsPerPixel) {
            state.displayChanged = true;
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    return DISP_CHANGE_FAILED;
}

int ShowCursor(bool show) {
    Log("ShowCursor", show ? "true" : "false");
    // A plain flag, not the running count that Windows keeps: after two hides, one show makes the
    // cursor visible again.
    state.cursorVisible = show;
    return show ? 0 : -1;
}

bool AdjustWindowRectEx(WindowRect* rect, DWORD style, bool hasMenu, DWORD exStyle) {
    Log("AdjustWindowRectEx", Format("%d,%d,%d,%d style=0x%x menu=%d exstyle=0x%x", rect->left, rect->top,
                                     rect->right, rect->bottom, style, hasMenu, exStyle));
    // A framed window here gets a 4-pixel border and a 20-pixel caption.
    if (style & WS_OVERLAPPEDWINDOW) {
        // The top moves by border and caption together, 4 + 20. A client area of 0,0,640,480
        // becomes -4,-24,644,484, a window of 648x508; without a framed style the rectangle stays
        // as it is.
        rect->left -= 4;
        rect->top -= 24;
        rect->right += 4;
        rect->bottom += 4;
    }
    return true;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, const void* menu, HINSTANCE instance, const void* createData) {
    bool fail = Log("CreateWindowExA",
                    Format("%s %s at %d,%d %dx%d style=0x%x exstyle=0x%x parent=%lu menu=%s "
                           "instance=%lu data=%s",
                           className, title, x, y, width, height, style, exStyle, (unsigned long)Id(parent),
                           menu ? "set" : "none", (unsigned long)Id(instance), createData ? "set" : "none"));
    // A window needs a registered class first, so a shell that skips or loses the registration
    // gets null here. The class name itself is not compared.
    if (fail || !state.classRegistered) return nullptr;
    uintptr_t handle = state.nextHandle++;
    state.liveWindows.insert(handle);
    return (HWND)handle;
}

bool DestroyWindow(HWND window) {
    bool fail = Log("DestroyWindow", Format("hwnd=%lu", (unsigned long)Id(window)));
    // The order matters: on a requested failure the erase is not reached, so the window stays
    // alive and still counts in DoubleLiveWindows.
    if (fail || !state.liveWindows.erase(Id(window))) return false;
    return true;
}

bool ShowWindow(HWND window, int showCommand) {
    Log("ShowWindow", Format("hwnd=%lu cmd=%d", (unsigned long)Id(window), showCommand));
    return true;
}

bool SetForegroundWindow(HWND window) {
    Log("SetForegroundWindow", Format("hwnd=%lu", (unsigned long)Id(window)));
    return true;
}

HWND SetFocus(HWND window) {
    Log("SetFocus", Format("hwnd=%lu", (unsigned long)Id(window)));
    return nullptr;
}

HDC GetDC(HWND window) {
    bool fail = Log("GetDC", Format("hwnd=%lu", (unsigned long)Id(window)));
    // A destroyed or unknown window has no device context. Each successful call makes a new
    // handle, even for the same window.
    if (fail || !state.liveWindows.count(Id(window))) return nullptr;
    uintptr_t handle = state.nextHandle++;
    state.liveDCs.insert(handle);
    return (HDC)handle;
}

int ReleaseDC(HWND window, HDC dc) {
    bool fail = Log("ReleaseDC", Format("hwnd=%lu hdc=%lu", (unsigned long)Id(window), (unsigned long)Id(dc)));
    if (fail || !state.liveDCs.erase(Id(dc))) return 0;
    return 1;
}

int ChoosePixelFormat(HDC dc, const PixelFormatRequest* request) {
    bool fail = Log("ChoosePixelFormat", Format("hdc=%lu size=%u version=%u flags=0x%x type=%u color=%u depth=%u "
                                                "stencil=%u layer=%u",
                                                (unsigned long)Id(dc), request->size, request->version,
                                                request->flags, request->pixelType, request->colorBits,
                                                request->depthBits, request->stencilBits, request->layerType));
    // Zero means no format was found. The other value comes back in SetPixelFormat's log entry, so
    // format=7 there shows that the caller passed on what it was given.
    return fail ? 0 : 7;
}

bool SetPixelFormat(HDC dc, int formatIndex, const PixelFormatRequest*) {
    bool fail = Log("SetPixelFormat", Format("hdc=%lu format=%d", (unsigned long)Id(dc), formatIndex));
    return !fail;
}

bool SwapBuffers(HDC dc) {
    Log("SwapBuffers", Format("hdc=%lu", (unsigned long)Id(dc)));
    ++state.swaps;
    // Runs after the swap is logged and counted, so the first call gets 1 and the hook finds its
    // own swap in the log.
    if (state.swapHook) state.swapHook(state.swaps);
    return true;
}

HGLRC wglCreateContext(HDC dc) {
    bool fail = Log("wglCreateContext", Format("hdc=%lu", (unsigned long)Id(dc)));
    // The device context must still be held: once ReleaseDC has taken it back, no GL context can
    // be made from it.
    if (fail || !state.liveDCs.count(Id(dc))) return nullptr;
    uintptr_t handle = state.nextHandle++;
    state.liveRCs.insert(handle);
    return (HGLRC)handle;
}

bool wglMakeCurrent(HDC dc, HGLRC rc) {
    bool fail = Log("wglMakeCurrent", Format("hdc=%lu hglrc=%lu", (unsigned long)Id(dc), (unsigned long)Id(rc)));
    // Neither handle is checked against the live ones, so the null pair that lets go of a context
    // is accepted as well.
    if (fail) return false;
    state.currentRC = Id(rc);
    return true;
}

bool wglDeleteContext(HGLRC rc) {
    bool fail = Log("wglDeleteContext", Format("hglrc=%lu", (unsigned long)Id(rc)));
    if (fail || !state.liveRCs.erase(Id(rc))) return false;
    return true;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags) {
    // The screen's state is logged with the box: some boxes must only come
    // once the window is gone and the desktop mode is back.
    Log("MessageBoxA",
        Format("owner=%lu caption=%s flags=0x%x text=%s | display=%s windows=%d", (unsigned long)Id(owner),
               caption, flags, text, state.displayChanged ? "changed" : "desktop", (int)state.liveWindows.size()));
    // The low four bits of the flags hold the kind of buttons; icon bits above them are masked
    // off. For a yes/no box any answer other than IDYES becomes IDNO, and other kinds return IDOK
    // whatever the test set.
    if ((flags & 0x0F) == MB_YESNO) return state.messageBoxAnswer == IDYES ? IDYES : IDNO;
    return IDOK;
}

bool PeekMessageA(MessageRecord* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (state.queue.empty()) {
        ++state.emptyPolls;
        // The limit ends a loop that would otherwise spin forever. The count has already gone up,
        // so a limit of 3 allows three empty polls and throws on the fourth, before the hook runs.
        if (state.emptyPolls > state.pollLimit) throw DoublePollLimit{};
        if (state.idleHook) state.idleHook(state.emptyPolls);
    }
    // Looked at a second time because the idle hook may have queued something; that message is
    // then delivered by this same poll.
    if (state.queue.empty()) return false;
    // Only taken messages are logged: empty polls would drown the log.
    Log("PeekMessageA",
        Format("window=%lu range=%u-%u remove=%u", (unsigned long)Id(window), filterMin, filterMax, removeFlags));
    *message = state.queue.front();
    // The message leaves the queue whatever removeFlags says, and the window and range do not
    // filter: all of them are only logged.
    state.queue.pop_front();
    return true;
}

bool TranslateMessage(const MessageRecord* message) {
    Log("TranslateMessage", Format("msg=%u", message->message));
    return false;
}

LRESULT DispatchMessageA(const MessageRecord* message) {
    Log("DispatchMessageA",
        Format("msg=%u wparam=%u lparam=%d", message->message, message->wParam, message->lParam));
    if (!state.registeredProc) return 0;
    return state.registeredProc(message->window, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode) {
    Log("PostQuitMessage", Format("%d", exitCode));
    // Goes to the back of the queue, so messages queued earlier are still taken before the loop
    // sees WM_QUIT.
    state.queue.push_back({nullptr, WM_QUIT, (WPARAM)exitCode, 0});
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log("DefWindowProcA",
        Format("hwnd=%lu msg=%u wparam=%u lparam=%d", (unsigned long)Id(window), message, wParam, lParam));
    return 0x5150;  // a value the procedure must pass back unchanged
}

// --- displays ------------------------------------------------------------------

void UseDisplay(int index) { Log("UseDisplay", Format("%d", index)); }

int CountDisplays() {
    Log("CountDisplays");
    return state.displayCount;
}

// --- standard streams ------------------------------------------------------------

// Not logged: the tests capture the streams themselves, and the call is no
// step of the window system.
void ConnectStandardStreams() {}

// --- clock and process -------------------------------------------------------

uint32_t timeGetTime() {
    // The value logged is the one returned, before the step. With the clock at 100 and a step of
    // 16, the first reading gives 100 and the next 116; the unsigned sum wraps past 2^32 like the
    // real counter.
    Log("timeGetTime", Format("%u", state.clockMs));
    uint32_t reading = state.clockMs;
    state.clockMs += state.clockStepMs;
    return reading;
}

void NoteUnusualFrame() { Log("NoteUnusualFrame"); }

void NoteCutFrame(uint32_t cutMs) { Log("NoteCutFrame", Format("%u", cutMs)); }

void ExitProcess(unsigned exitCode) {
    Log("ExitProcess", Format("%u", exitCode));
    // The throw keeps the promise that ExitProcess does not return: code after the call is not
    // run, but destructors on the way up to the test are.
    throw DoubleProcessExit{exitCode};
}

// --- sound -------------------------------------------------------------------

bool FSOUND_Init(int mixRate, int channels, unsigned flags) {
    bool fail = Log("FSOUND_Init", Format("%d %d %u", mixRate, channels, flags));
    if (fail) return false;
    state.soundRunning = true;
    return true;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned mode, int offset, int length) {
    bool fail = Log("FSOUND_Stream_Open", Format("%s mode=0x%x %d %d", fileName, mode, offset, length));
    // Streams open only between a successful FSOUND_Init and FSOUND_Close.
    if (fail || !state.soundRunning) return nullptr;
    uintptr_t handle = state.nextHandle++;
    state.liveStreams.insert(handle);
    return (FSOUND_STREAM*)handle;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    Log("FSOUND_Stream_Play", Format("channel=%d stream=%lu", channel, (unsigned long)Id(stream)));
    // The result is a channel number, with -1 for failure; a null stream from a failed open
    // therefore fails here as well.
    return stream ? 1 : -1;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    Log("FSOUND_Stream_Close", Format("stream=%lu", (unsigned long)Id(stream)));
    return state.liveStreams.erase(Id(stream)) != 0;
}

void FSOUND_Close() {
    Log("FSOUND_Close");
    // Streams left open stay in liveStreams, so DoubleLiveStreams still shows them after the sound
    // is shut down.
    state.soundRunning = false;
}
