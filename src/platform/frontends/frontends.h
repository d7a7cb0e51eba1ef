// The table of front-ends and the choice among them.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace rastron::pc {

// The front-ends RASTRON_FRONTEND can name, in the order they are tried.
constexpr std::array<std::string_view, 3> kFrontendNames{"window", "terminal", "headless"};
// The ways RASTRON_GRAPHICS can ask a terminal to draw pictures.
constexpr std::array<std::string_view, 4> kGraphicsNames{"kitty", "sixel", "iterm2", "symbols"};
// RASTRON_SOUND: the speaker sounds (on, as without it) or is mute (off).
constexpr std::array<std::string_view, 2> kSoundNames{"on", "off"};

// Choices as a list in words: "a, b or c".
std::string ChoicesText(std::span<const std::string_view> choices);

// Each maker gives its front-end, or nothing, with the reason in why, when
// its module is missing or will not load.
std::unique_ptr<Frontend> MakeWindowFrontend(std::string& why);
std::unique_ptr<Frontend> MakeTerminalFrontend(std::string& why);
std::unique_ptr<Frontend> MakeHeadlessFrontend(std::string& why);

// The front-end named by RASTRON_FRONTEND, else the first of the table that
// suits this session and opens; it comes back open. Nothing, with the reason
// in why, when none does.
std::unique_ptr<Frontend> ChooseFrontend(std::string& why);

// Whether the headless front-end can write its snapshots into directory.
bool CanSnapshotInto(std::string_view directory);

}  // namespace rastron::pc
