// The window front-end: the display drawn in a desktop window through SDL,
// with the keyboard and the speaker.
#include <SDL.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/frontends/module_side.h"
#include "platform/frontends/sdl_module.h"
#include "platform/frontends/signal_free_thread.h"
#include "platform/frontends/window/compose_cache.h"
#include "platform/frontends/window/quiet_stderr.h"
#include "platform/frontends/window/sdl_speaker.h"
#include "platform/frontends/window/window_keys.h"
#include "platform/frontends/window/window_renderer.h"
#include "platform/pc.h"
#include "platform/render.h"

namespace rastron::pc {
namespace {

// The window opens at the largest whole multiple of 640 by 480 pixels that
// fits on the desktop, at least once.
constexpr int kBaseWidth = 640;
constexpr int kBaseHeight = 480;
// The text cursor lights and darkens every 8 frames of the VGA's 70 Hz text
// mode: a phase lasts 8000 / 70 ms, about 114 ms.
constexpr std::int64_t kCursorPhaseFrames = 8;
constexpr std::int64_t kFramesPerSecond = 70;
// How often, at most, a look at the keyboard that does not wait also checks
// the display for changes.
constexpr int kBusyRefreshMs = 16;

// The largest rectangle of a VGA monitor's 4:3 shape inside a window of
// width by height, centred.
SDL_Rect MonitorArea(int width, int height) {
  int area_width = std::min(width, height * kMonitorShapeWidth / kMonitorShapeHeight);
  int area_height = std::min(height, width * kMonitorShapeHeight / kMonitorShapeWidth);
  return SDL_Rect{(width - area_width) / 2, (height - area_height) / 2, area_width, area_height};
}

// Fills what lies around area on surface with colour: the bars beside or
// above and below the picture, which covers area itself.
void FillBars(SDL_Surface* surface, const SDL_Rect& area, Uint32 colour) {
  const int right = area.x + area.w, bottom = area.y + area.h;
  const std::array<SDL_Rect, 4> bars{
      SDL_Rect{0, 0, surface->w, area.y}, SDL_Rect{0, bottom, surface->w, surface->h - bottom},
      SDL_Rect{0, area.y, area.x, area.h}, SDL_Rect{right, area.y, surface->w - right, area.h}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, colour);
  }
}

// The desktop displays the session names, for the message when none opens.
std::string DesktopNames() {
  auto value = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(name) + "=" + (v != nullptr ? v : "");
  };
  return value("DISPLAY") + ", " + value("WAYLAND_DISPLAY");
}

int InitialScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / kBaseWidth, usable.h / kBaseHeight));
}

class WindowFrontend final : public EndingFrontend {
 public:
  bool Open(std::string& why) override;
  void Close(const Display& display, std::string_view final_words) override;
  void Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) override;
  std::int64_t Now() override { return static_cast<std::int64_t>(SDL_GetTicks64()); }
  void Speaker(int hertz) override { SetSpeaker(hertz); }

 private:
  bool CursorLit() const;
  int MsToNextCursorPhase(const Display& display) const;
  bool HandleEvent(const SDL_Event& event, KeyboardBuffer& keys);
  void ToggleFullScreen();
  void Present(const Display& display);
  void DrawFrame(const Display& display, bool cursor_on);
  void ShowFrame();
  bool ReadFrame(std::vector<std::uint8_t>& rgb, int& width, int& height);
  void SaveShot(const Display& display);

  SDL_Window* window_ = nullptr;
  // With a graphics card: SDL's renderer, and the drawn image as its texture.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Without one, the drawn image, wrapped as it lies, is scaled straight into
  // the window's framebuffer (SDL's software renderer would keep a copy of it
  // as a texture to do the same): one wrapping for each width of row.
  std::array<SDL_Surface*, 2> frame_surfaces_{};
  bool software_ = false;
  // The cursor's phase when the display was last presented.
  bool shown_cursor_lit_ = false;
  // Nothing presented yet, or the window was uncovered or resized.
  bool needs_redraw_ = true;
  std::int64_t last_busy_look_ms_ = -kBusyRefreshMs;
  std::int64_t last_poll_ms_ = -1;
  // Where RASTRON_WINDOW_SHOT asks for a PNG of the window at each key wait.
  std::string shot_directory_;
  int shots_ = 0;
};

// The drawn image, reused for every frame.
Image Frame;

// The thread that has the kernel give the new framebuffer its pages, while
// the program makes its first screen: a window's framebuffer is some 5 MB
// of shared memory, whose pages the first frame would otherwise fault in
// one by one on the way to the screen.
std::jthread Prefault;

void StartPrefault(const SDL_Surface* framebuffer) {
  void* pixels = framebuffer->pixels;
  const auto bytes = static_cast<std::size_t>(framebuffer->pitch) * static_cast<std::size_t>(framebuffer->h);
  // Only the framebuffer's own pages: its start rounded up to a page.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(pixels) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(pixels) + bytes) / page * page;
  if (end <= start) return;
  Prefault = StartSignalFreeThread(
      [start, end] { madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE); });
}

// Waits for the framebuffer's pages, before the framebuffer is drawn into
// or given back.
void FinishPrefault() {
  if (Prefault.joinable()) Prefault.join();
}

// The display as last presented, of its mode only. All zeros until then, it
// lies in the module's bss: the parts of modes never shown take no memory.
constinit Display Shown{.text = kZeroCells, .cursor_shape = 0, .ega_height = 0};

// The widths of the drawn image's rows: the text screen's and the 16-colour
// modes', and the 256-colour mode's.
constexpr std::array<int, 2> kFrameWidths{kEgaWidth, kMcgaWidth};

// The SDL video drivers that show nothing and take no keys: a window on one
// could never be reached.
constexpr std::array<std::string_view, 2> kUnreachableDrivers{"dummy", "offscreen"};

bool Unreachable(std::string_view driver) {
  return std::find(kUnreachableDrivers.begin(), kUnreachableDrivers.end(), driver) != kUnreachableDrivers.end();
}

// The SDL video drivers of desktops that the window uses, in the order
// tried, with the names of their displays.
struct DesktopDriver {
  std::string_view driver;
  std::string_view display;
};
constexpr std::array<DesktopDriver, 2> kDesktopDrivers{{{"x11", "X11"}, {"wayland", "Wayland"}}};

// Whether SDL was built with the video driver called name (SDL linked into
// the module has no Wayland driver).
bool HasVideoDriver(std::string_view name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    if (const char* driver = SDL_GetVideoDriver(i); driver != nullptr && name == driver) return true;
  }
  return false;
}

// The desktop drivers SDL has, their drivers' or displays' names joined by
// separator.
std::string DesktopDrivers(std::string_view separator, bool displays) {
  std::string names;
  for (const DesktopDriver& desktop : kDesktopDrivers) {
    if (!HasVideoDriver(desktop.driver)) continue;
    if (!names.empty()) names += separator;
    names += displays ? desktop.display : desktop.driver;
  }
  return names;
}

// Where SDL has no Wayland driver but a Wayland desktop is named, how the
// window reaches it.
std::string WaylandThroughX() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland == nullptr || *wayland == '\0' || HasVideoDriver("wayland")) return {};
  return ", and this window reaches a Wayland desktop only through its X server (XWayland)";
}

// The video driver the user named, shown without its control characters.
std::string NamedDriver(const char* driver) { return std::string("SDL_VIDEODRIVER=") + WithoutControls(driver); }

// The setting that names the desktop session's message bus.
constexpr const char* kSessionBusSetting = "DBUS_SESSION_BUS_ADDRESS";

// Whether a session bus runs: named in the environment, or the user's bus
// socket in XDG_RUNTIME_DIR.
bool SessionBusRuns() {
  const char* named = std::getenv(kSessionBusSetting);
  if (named != nullptr && *named != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat bus {};
  return stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

// libX11 reads its compiled compose tables from the folder this setting
// names, and writes them there the first time.
constexpr const char* kComposeCacheSetting = "XCOMPOSECACHE";

}  // namespace

// The rule for SDL's statically linked code, which loads no D-Bus library
// where no bus runs.
extern "C" __attribute__((visibility("hidden"))) int rastron_session_bus_runs() { return SessionBusRuns() ? 1 : 0; }

namespace {

// Starts SDL's video. Without a session bus, SDL's question for an input
// method on it would make D-Bus fork a launcher to start one, which delays
// the window and finds no input method there, so SDL alone sees the bus
// named disabled. The input method SDL opens reads the locale's compose
// table (some 12 ms and 0.5 MiB for a UTF-8 locale) unless libX11 finds it
// compiled in its cache, which it keeps for users other than root: where the
// user has no cache of libX11's own, SDL alone is given one in the user's.
bool InitVideoSubsystem() {
  const bool no_bus = !SessionBusRuns();
  if (no_bus) setenv(kSessionBusSetting, "disabled:", 1);
  const std::string compose_cache = geteuid() != 0 ? ComposeCacheFolder() : std::string();
  if (!compose_cache.empty()) setenv(kComposeCacheSetting, compose_cache.c_str(), 1);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!compose_cache.empty()) unsetenv(kComposeCacheSetting);
  if (no_bus) unsetenv(kSessionBusSetting);
  return started;
}

// Starts SDL's video on a desktop's display; false, with why, when there is
// none, or when the driver the user named can show no window to type into.
bool StartVideo(std::string& why) {
  // Signals end the program as they would without SDL, which would
  // otherwise make them quit events and end the run with status 0.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* named = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = named != nullptr && *named != '\0';
  // Only a desktop's display will do, not SDL's off-screen or console
  // drivers, unless the user names one.
  if (!chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, DesktopDrivers(",", false).c_str());
  if (chosen && Unreachable(named)) {
    why = NamedDriver(named) + " shows no window and takes no keys: the window needs " + DesktopDrivers(" or ", false);
    return false;
  }
  if (!InitVideoSubsystem()) {
    why = chosen ? "cannot open a window with " + NamedDriver(named) + ": " + WithoutControls(SDL_GetError())
                 : "cannot open a window: no " + DesktopDrivers(" or ", true) + " display answers (" + DesktopNames() +
                       ")" + WaylandThroughX() + ": " + SDL_GetError();
    return false;
  }
  // A list of drivers may have come down to one of them.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && Unreachable(driver)) {
    why = NamedDriver(named) + " came to the " + driver + " driver, which shows no window and takes no keys";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

bool WindowFrontend::Open(std::string& why) {
  // What SDL's libraries print on the way (a Wayland client without
  // XDG_RUNTIME_DIR, Mesa's drivers) stays off the terminal; the reason for
  // a failure is told through why.
  QuietStandardError quiet;
  if (!StartVideo(why)) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  int scale = InitialScale();
  window_ = SDL_CreateWindow("RASTRON", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth * scale,
                             kBaseHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  software_ = window_ != nullptr && SoftwareRendererFor(RendererFactsOf(window_));
  if (software_) {
    // The framebuffer is the display server's shared memory, not an OpenGL
    // texture standing in for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* framebuffer = SDL_GetWindowSurface(window_);
    bool wrapped = framebuffer != nullptr;
    if (wrapped) StartPrefault(framebuffer);
    for (std::size_t i = 0; i < kFrameWidths.size() && wrapped; ++i) {
      const int width = kFrameWidths[i];
      frame_surfaces_[i] = SDL_CreateRGBSurfaceWithFormatFrom(
          Frame.pixels.data(), width, static_cast<int>(Frame.pixels.size()) / width, 32,
          width * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_RGB888);
      wrapped = frame_surfaces_[i] != nullptr;
    }
    if (!wrapped) {
      why = std::string("cannot open a window: ") + SDL_GetError();
      Close(Shown, {});
      return false;
    }
  } else if (window_ != nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr) {
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kEgaWidth, kEgaMaxHeight);
    }
  }
  if (!software_ && texture_ == nullptr) {
    why = std::string("cannot open a window: ") + SDL_GetError();
    Close(Shown, {});
    return false;
  }
  SDL_StartTextInput();
  if (const char* directory = std::getenv("RASTRON_WINDOW_SHOT"); directory != nullptr && *directory != '\0') {
    shot_directory_ = directory;
  }
  return true;
}

void WindowFrontend::Close(const Display& /*display*/, std::string_view final_words) {
  FinishPrefault();
  CloseSpeaker();
  for (SDL_Surface*& surface : frame_surfaces_) {
    if (surface != nullptr) SDL_FreeSurface(surface);
    surface = nullptr;
  }
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!final_words.empty()) std::fwrite(final_words.data(), 1, final_words.size(), stdout);
  std::fflush(stdout);
}

// The cursor's phase number at a moment: even while lit.
std::int64_t CursorPhaseAt(std::int64_t ms) { return ms * kFramesPerSecond / (1000 * kCursorPhaseFrames); }

bool WindowFrontend::CursorLit() const { return CursorPhaseAt(static_cast<std::int64_t>(SDL_GetTicks64())) % 2 == 0; }

// How long the window may sleep before the cursor must be drawn in its other
// phase; -1 when no cursor blinks.
int WindowFrontend::MsToNextCursorPhase(const Display& display) const {
  if (!display.CursorVisible()) return -1;
  auto now = static_cast<std::int64_t>(SDL_GetTicks64());
  std::int64_t scale = 1000 * kCursorPhaseFrames;
  std::int64_t next = ((CursorPhaseAt(now) + 1) * scale + kFramesPerSecond - 1) / kFramesPerSecond;
  return static_cast<int>(next - now);
}

// Shows the display if it differs from what the window shows; keys typed
// meanwhile wait in SDL's queue and are moved into keys in the order typed.
// A look that does not wait returns at once when the last was under a
// millisecond ago, and checks the display only every kBusyRefreshMs.
void WindowFrontend::Pump(const Display& display, KeyboardBuffer& keys, int wait_ms) {
  std::int64_t start = Now();
  if (wait_ms == 0 && start == last_poll_ms_) return;
  last_poll_ms_ = start;
  bool typed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) typed |= HandleEvent(event, keys);
  if (Ended()) return;
  if (wait_ms == 0) {
    if (start - last_busy_look_ms_ >= kBusyRefreshMs) {
      last_busy_look_ms_ = start;
      Present(display);
    }
    return;
  }
  bool shot_taken = false;
  for (;;) {
    Present(display);
    if (wait_ms == kWaitForKey && !keys.Empty()) return;
    std::int64_t left = wait_ms == kWaitForKey ? -1 : start + wait_ms - Now();
    if (wait_ms != kWaitForKey && (typed || left <= 0)) return;
    if (wait_ms == kWaitForKey && !shot_taken && !shot_directory_.empty()) {
      SaveShot(display);
      shot_taken = true;
      if (Ended()) return;
    }
    int timeout = MsToNextCursorPhase(display);
    if (left >= 0) timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
    if (SDL_WaitEventTimeout(&event, timeout) != 0) {
      typed |= HandleEvent(event, keys);
      while (SDL_PollEvent(&event)) typed |= HandleEvent(event, keys);
      if (Ended()) return;
    }
  }
}

// One event: true when it typed a key. Closing the window ends the run,
// which the program hears when the look at the keyboard returns.
bool WindowFrontend::HandleEvent(const SDL_Event& event, KeyboardBuffer& keys) {
  switch (event.type) {
    case SDL_QUIT: End(ModuleStatus::Closed); return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) End(ModuleStatus::Closed);
      needs_redraw_ = true;
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: needs_redraw_ = true; return false;
    case SDL_KEYDOWN:
      if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
          (event.key.keysym.mod & KMOD_ALT) != 0) {
        if (event.key.repeat == 0) ToggleFullScreen();
        return false;
      }
      return PushKeyPress(event.key.keysym, keys);
    case SDL_TEXTINPUT: {
      bool was_empty = keys.Empty();
      PushTypedText(event.text.text, keys);
      return !was_empty || !keys.Empty();
    }
    default: return false;
  }
}

void WindowFrontend::ToggleFullScreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needs_redraw_ = true;
}

// Draws and presents the display when it, or the cursor's phase, changed
// since the last frame, or the window needs it drawn again.
void WindowFrontend::Present(const Display& display) {
  bool lit = CursorLit();
  bool cursor_matters = display.CursorVisible();
  if (!needs_redraw_ && SameDisplay(display, Shown) && (!cursor_matters || lit == shown_cursor_lit_)) return;
  DrawFrame(display, lit);
  ShowFrame();
  // The speaker opens once the first frame is on the screen.
  StartOpeningSpeaker();
  CopyShown(Shown, display);
  shown_cursor_lit_ = lit;
  needs_redraw_ = false;
}

// Renders the display into the back buffer: the picture scaled with sharp
// pixels to the 4:3 area, black bars around it.
void WindowFrontend::DrawFrame(const Display& display, bool cursor_on) {
  RenderDisplay(display, Frame, cursor_on);
  SDL_Rect source{0, 0, Frame.width, Frame.height};
  if (software_) {
    FinishPrefault();
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) return;
    SDL_Surface* frame = frame_surfaces_[Frame.width == kFrameWidths[0] ? 0 : 1];
    SDL_Rect area = MonitorArea(screen->w, screen->h);
    FillBars(screen, area, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_BlitScaled(frame, &source, screen, &area);
    return;
  }
  SDL_UpdateTexture(texture_, &source, Frame.pixels.data(), Frame.width * static_cast<int>(sizeof(std::uint32_t)));
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_Rect area = MonitorArea(width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, &source, &area);
}

// Writes what the window shows, drawn with the cursor lit, as the next
// numbered PNG of the shot directory (a debugging aid, and the tests' view
// of the window).
void WindowFrontend::SaveShot(const Display& display) {
  DrawFrame(display, true);
  int width = 0, height = 0;
  static std::vector<std::uint8_t> rgb;
  if (ReadFrame(rgb, width, height)) {
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "/%04d.png", ++shots_);
    // A shot that cannot be written ends the run, as a snapshot does; the
    // program tells why.
    if (!WriteRgbPng(rgb, width, height, shot_directory_ + name.data())) {
      End(ModuleStatus::Failed);
      return;
    }
  }
  ShowFrame();
  needs_redraw_ = true;
}

// Puts the drawn frame on the screen.
void WindowFrontend::ShowFrame() {
  if (software_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_RenderPresent(renderer_);
  }
}

// The drawn frame's pixels as RGB, and its size.
bool WindowFrontend::ReadFrame(std::vector<std::uint8_t>& rgb, int& width, int& height) {
  SDL_Surface* screen = software_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (screen != nullptr) {
    width = screen->w;
    height = screen->h;
  } else {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
  }
  if (software_ && screen == nullptr) return false;
  rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (screen == nullptr)
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) == 0;
  return SDL_ConvertPixels(width, height, screen->format->format, screen->pixels, screen->pitch, SDL_PIXELFORMAT_RGB24,
                           rgb.data(), width * 3) == 0;
}

void* CreateWindowFrontend() noexcept {
  try {
    return std::make_unique<WindowFrontend>().release();
  } catch (...) {
    return nullptr;
  }
}

// The speaker for a front-end that draws without SDL: the signals stay that
// front-end's, SDL must not take them for its own events. The program opens
// it on a thread of its own that ends after this, so what SDL keeps for that
// thread (its error text) is given back here, as SDL does for its own threads.
bool OpenSpeakerAlone() noexcept {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const bool opened = OpenSpeaker();
  SDL_TLSCleanup();
  return opened;
}
void SetSpeakerAlone(std::int32_t hertz) noexcept { SetSpeaker(hertz); }
void CloseSpeakerAlone() noexcept { CloseSpeaker(); }

FrontendModule MakeWindowModuleTable() {
  FrontendModule table = FrontendTable("window", CreateWindowFrontend, true);
  table.open_speaker = OpenSpeakerAlone;
  table.set_speaker = SetSpeakerAlone;
  table.close_speaker = CloseSpeakerAlone;
  return table;
}

}  // namespace

const FrontendModule& WindowModuleTable() {
  static const FrontendModule table = MakeWindowModuleTable();
  return table;
}

}  // namespace rastron::pc
