// The window's way of drawing: SDL's first renderer, unless that is OpenGL
// drawn by a software rasteriser, where scaling the picture straight into the
// window's framebuffer does the same work with one thread and a fraction of
// the memory.
#pragma once

#include <SDL.h>

#include <string_view>

namespace rastron::pc {

// Whether a Mesa driver name or an OpenGL renderer string names a rasteriser
// that runs on the processor (llvmpipe, softpipe, swrast) rather than a
// graphics card.
bool SoftwareRasteriser(std::string_view gl_renderer);

// The display server a window is shown on.
enum class DisplayServer { X11, Wayland, Other };

// What tells, without loading OpenGL, whether OpenGL would draw on the
// processor.
struct RendererFacts {
  // SDL_RENDER_DRIVER names a renderer.
  bool driver_chosen = false;
  // LIBGL_ALWAYS_SOFTWARE asks Mesa for its software rasteriser.
  bool software_forced = false;
  // The driver GALLIUM_DRIVER or MESA_LOADER_DRIVER_OVERRIDE names, if any.
  std::string_view driver_named;
  DisplayServer server = DisplayServer::Other;
  // A graphics card can draw for the window: the X server offers direct
  // rendering (DRI3, DRI2 or NVIDIA's GLX), or, on Wayland, a render node
  // opens.
  bool direct_rendering = false;
};

// Whether the window should draw with SDL's software renderer: the user has
// not chosen a driver and OpenGL here would be a software rasteriser.
bool SoftwareRendererFor(const RendererFacts& facts);

// The facts for window, from the environment, the X server's extensions and
// the render nodes; asked in well under a millisecond, without OpenGL.
RendererFacts RendererFactsOf(SDL_Window* window);

}  // namespace rastron::pc
