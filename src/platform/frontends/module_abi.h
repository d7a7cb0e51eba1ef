// The boundary between the program and a front-end module: one C entry per
// module, and two tables of C functions over plain data, the program's for
// the module and the module's for the program. No C++ object, allocation or
// exception crosses it, so the two sides may each have a C++ runtime of
// their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/machine.h"
#include "platform/render.h"

namespace rastron::pc {

// The version of both tables; a module of any other version is refused.
inline constexpr std::uint32_t kModuleInterfaceVersion = 3;

// Only plain data crosses: the display, the keyboard buffer and the drawn
// image are laid out the same on both sides and own nothing.
static_assert(std::is_standard_layout_v<Display> && std::is_trivially_copyable_v<Display>);
static_assert(std::is_standard_layout_v<KeyboardBuffer> && std::is_trivially_copyable_v<KeyboardBuffer>);
static_assert(std::is_standard_layout_v<Image> && std::is_trivially_copyable_v<Image>);

// How a call into a module came out: done, failed, or the run is to end
// because the user closed the window or the terminal hung up.
enum class ModuleStatus : std::int32_t { Done = 0, Failed = 1, Closed = 2, HungUp = 3 };

extern "C" {

// What the program does for a module: the renderer, the display's helpers
// and the sound setting.
struct ModuleHost {
  std::uint32_t version;
  std::uint32_t size;
  void (*render_display)(const Display* display, Image* image, bool cursor_on) noexcept;
  bool (*same_display)(const Display* a, const Display* b) noexcept;
  std::uint32_t (*text_colour_rgb)(std::int32_t colour) noexcept;
  void (*pack_rgb)(const Image* image, std::uint8_t* rgb, std::size_t size) noexcept;
  // The PNG of width by height RGB pixels, into the file path or into out
  // (its size, 0 when it does not fit).
  bool (*write_rgb_png)(const std::uint8_t* rgb, std::size_t size, std::int32_t width, std::int32_t height,
                        const char* path) noexcept;
  std::size_t (*rgb_png_in_memory)(const std::uint8_t* rgb, std::size_t size, std::int32_t width, std::int32_t height,
                                   std::uint8_t* out, std::size_t out_size) noexcept;
  // The text screen as plain UTF-8 text into out, cut to out_size bytes; its
  // whole length.
  std::size_t (*text_screen_plain)(const Display* display, char* out, std::size_t out_size) noexcept;
  bool (*sound_wanted)() noexcept;
  void (*copy_shown)(Display* kept, const Display* display) noexcept;
};

// What a module offers: a front-end, made and used through self, and the
// speaker alone for a front-end of another module (null where it has none).
struct FrontendModule {
  std::uint32_t version;
  std::uint32_t size;
  // The front-end's name, for messages.
  const char* name;
  void* (*create)() noexcept;
  void (*destroy)(void* self) noexcept;
  // Failed with the reason in why (cut to why_size bytes, ended by a zero).
  ModuleStatus (*open)(void* self, char* why, std::size_t why_size) noexcept;
  void (*close)(void* self, const Display* display, const char* final_words, std::size_t length) noexcept;
  bool (*has_vga)(const void* self) noexcept;
  ModuleStatus (*pump)(void* self, const Display* display, KeyboardBuffer* keys, std::int32_t wait_ms) noexcept;
  std::int64_t (*now)(void* self) noexcept;
  // Null: the program sounds the front-end's tones itself.
  void (*speaker)(void* self, std::int32_t hertz) noexcept;
  bool (*open_speaker)() noexcept;
  void (*set_speaker)(std::int32_t hertz) noexcept;
  void (*close_speaker)() noexcept;
  // A timed wait while a frame of an animation is on the screen (see
  // Frontend::AwaitKey).
  ModuleStatus (*await_key)(void* self, const Display* display, KeyboardBuffer* keys, std::int32_t wait_ms) noexcept;
};

// The module's one exported function, found by kModuleEntryName: it keeps
// host for its calls and gives its table.
using ModuleEntry = const FrontendModule* (*)(const ModuleHost* host) noexcept;

}  // extern "C"

inline constexpr const char* kModuleEntryName = "rastron_module_entry";

}  // namespace rastron::pc
