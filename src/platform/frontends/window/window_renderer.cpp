// Choosing the window's renderer by what would draw OpenGL here, told from
// the environment and the display server without loading OpenGL.
#include "platform/frontends/window/window_renderer.h"

#include <SDL_syswm.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace rastron::pc {
namespace {

// What software rasterisers call themselves, as Mesa drivers and in
// GL_RENDERER.
constexpr std::array<std::string_view, 4> kSoftwareRasterisers{"llvmpipe", "softpipe", "swrast", "software rasterizer"};

// The X server extensions through which a graphics card draws for a client.
constexpr std::array<std::string_view, 3> kDirectRendering{"DRI3", "DRI2", "NV-GLX"};

// Where the kernel lists the graphics cards' render nodes.
constexpr const char* kRenderNodes = "/dev/dri";

// Xlib's functions that list the server's extensions.
using ListExtensions = char** (*)(void* display, int* count);
using FreeExtensionList = int (*)(char** list);

std::string_view Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whether a setting is on, as Mesa reads its boolean settings.
bool SettingOn(std::string_view value) {
  return !value.empty() && value != "0" && value != "false" && value != "FALSE" && value != "no";
}

// Whether the X server offers direct rendering. Xlib is the one SDL already
// loaded for the window; nothing is loaded for the question.
bool X11DirectRendering(void* display) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return false;
  auto list = reinterpret_cast<ListExtensions>(dlsym(xlib, "XListExtensions"));
  auto free_list = reinterpret_cast<FreeExtensionList>(dlsym(xlib, "XFreeExtensionList"));
  bool direct = false;
  int count = 0;
  char** names = list != nullptr && free_list != nullptr ? list(display, &count) : nullptr;
  for (int i = 0; i < count && names != nullptr; ++i) {
    direct |= std::find(kDirectRendering.begin(), kDirectRendering.end(), names[i]) != kDirectRendering.end();
  }
  if (names != nullptr) free_list(names);
  dlclose(xlib);
  return direct;
}

// Whether a graphics card's render node opens for this user.
bool RenderNodeOpens() {
  DIR* directory = opendir(kRenderNodes);
  if (directory == nullptr) return false;
  bool opens = false;
  while (dirent* entry = readdir(directory)) {
    if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
    int node = openat(dirfd(directory), entry->d_name, O_RDWR | O_CLOEXEC);
    if (node >= 0) {
      close(node);
      opens = true;
      break;
    }
  }
  closedir(directory);
  return opens;
}

}  // namespace

bool SoftwareRasteriser(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(kSoftwareRasterisers.begin(), kSoftwareRasterisers.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

bool SoftwareRendererFor(const RendererFacts& facts) {
  if (facts.driver_chosen) return false;
  if (facts.software_forced) return true;
  if (!facts.driver_named.empty()) return SoftwareRasteriser(facts.driver_named);
  if (facts.server == DisplayServer::Other) return false;
  return !facts.direct_rendering;
}

RendererFacts RendererFactsOf(SDL_Window* window) {
  RendererFacts facts;
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  facts.driver_chosen = chosen != nullptr && *chosen != '\0';
  facts.software_forced = SettingOn(Setting("LIBGL_ALWAYS_SOFTWARE"));
  facts.driver_named = Setting("GALLIUM_DRIVER");
  if (facts.driver_named.empty()) facts.driver_named = Setting("MESA_LOADER_DRIVER_OVERRIDE");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info)) return facts;
  if (info.subsystem == SDL_SYSWM_X11) {
    facts.server = DisplayServer::X11;
    facts.direct_rendering = X11DirectRendering(info.info.x11.display);
  } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
    facts.server = DisplayServer::Wayland;
    facts.direct_rendering = RenderNodeOpens();
  }
  return facts;
}

}  // namespace rastron::pc
