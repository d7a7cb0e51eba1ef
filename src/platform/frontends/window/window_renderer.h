// The window's renderer: SDL's first choice, unless that is OpenGL drawn by a
// software rasteriser, where SDL's own software renderer does the same work
// with one thread and a fraction of the memory.
#pragma once

#include <SDL.h>

#include <string_view>

namespace rastron::pc {

// Whether an OpenGL renderer string names a rasteriser that runs on the
// processor (llvmpipe, softpipe, swrast) rather than a graphics card.
bool SoftwareRasteriser(std::string_view gl_renderer);

// Whether the window should draw with SDL's software renderer: the user has
// not chosen a driver (SDL_RENDER_DRIVER) and SDL's first choice here is
// OpenGL on a software rasteriser. Asked before SDL's video starts, of a
// child process, so that the rasteriser's threads and memory never enter
// this one.
bool SoftwareRendererWanted();

// A renderer for window: SDL's software renderer when software, else SDL's
// first choice.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool software);

}  // namespace rastron::pc
