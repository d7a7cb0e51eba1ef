// The directory prompt: the typed path made current, or a tone and the way back.
#include "select/directory_change.h"

#include <array>

#include "screen/display.h"
#include "screen/screen_text.h"

namespace rastron {
namespace {

// The tone of a directory that cannot be made current.
constexpr int kRefusedHertz = 220;
constexpr int kRefusedMs = 200;

// The typed line and its UTF-8 form: every code page 437 character takes at
// most three bytes.
using TypedLine = std::array<char, kTypedDirectoryLength>;
using TypedPath = std::array<char, 3 * kTypedDirectoryLength>;

// Reads the typed directory after the prompt, the text cursor shown meanwhile;
// returns its UTF-8 length in path.
std::size_t ReadTypedPath(TypedPath& path) {
  pc::WriteText(kDirectoryPrompt);
  SetCursorVisible(true);
  TypedLine line{};
  const int length = pc::ReadLine(line);
  SetCursorVisible(false);
  return Utf8Of({line.data(), static_cast<std::size_t>(length)}, path);
}

}  // namespace

FixedText<kMaxPathLength> SavedDir;

void EnterNewDirectory() {
  // No colours are set: the prompt appears in those of the screen it came from.
  pc::ClearScreen();
  TypedPath path{};
  const std::size_t length = ReadTypedPath(path);
  SavedDir.Assign(pc::CurrentDirectory());
  if (pc::ChangeDirectory({path.data(), length}) != pc::kDosOk) {
    pc::ToneOn(kRefusedHertz);
    pc::ChangeDirectory(SavedDir.View());
    pc::Wait(kRefusedMs);
    pc::ToneOff();
  }
}

void ResetDirectoryChangeState() { SavedDir.Clear(); }

}  // namespace rastron
