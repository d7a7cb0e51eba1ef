// Choosing the window's renderer by what draws OpenGL here.
#include "platform/frontends/window/window_renderer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace rastron::pc {
namespace {

// What software rasterisers call themselves in GL_RENDERER.
constexpr std::array<std::string_view, 4> kSoftwareRasterisers{"llvmpipe", "softpipe", "swrast", "software rasterizer"};

// OpenGL's name for the renderer string, and its query function's type.
constexpr unsigned kGlRenderer = 0x1F01;
using GlGetString = const unsigned char* (*)(unsigned name);
// How long the child that looks at OpenGL may take before the window goes
// ahead with SDL's first choice.
constexpr int kProbeTimeoutMs = 3000;

// Whether renderer draws through OpenGL on a software rasteriser: asked of
// the context that renderer made current.
bool DrawnBySoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).substr(0, 6) != "opengl") return false;
  auto get_string = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const unsigned char* name = get_string(kGlRenderer);
  return name != nullptr && SoftwareRasteriser(reinterpret_cast<const char*>(name));
}

// In the child: SDL's first renderer on a hidden window, and whether it is
// OpenGL on a software rasteriser. Whatever the libraries say goes nowhere.
bool ProbeSoftwareGl() {
  int nothing = open("/dev/null", O_WRONLY);
  if (nothing >= 0) {
    dup2(nothing, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  return renderer != nullptr && DrawnBySoftwareGl(renderer);
}

}  // namespace

bool SoftwareRasteriser(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(kSoftwareRasterisers.begin(), kSoftwareRasterisers.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

bool SoftwareRendererWanted() {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (chosen != nullptr && *chosen != '\0') return false;
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    char verdict = ProbeSoftwareGl() ? '1' : '0';
    ssize_t written = write(ends[1], &verdict, 1);
    _exit(written == 1 ? 0 : 1);
  }
  close(ends[1]);
  char verdict = '0';
  if (child > 0) {
    pollfd answer{ends[0], POLLIN, 0};
    if (poll(&answer, 1, kProbeTimeoutMs) <= 0 || read(ends[0], &verdict, 1) != 1) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(ends[0]);
  return verdict == '1';
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool software) {
  if (!software) return SDL_CreateRenderer(window, -1, 0);
  // The software renderer draws into the window's own framebuffer, not into
  // an OpenGL texture standing in for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace rastron::pc
