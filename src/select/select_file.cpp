// The file selection screen: the list of GIF files, the highlight moved with
// the cursor keys, and the ways out: Enter, Escape and the directory key.
#include "select/select_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/pc.h"
#include "screen/console.h"
#include "screen/screen_text.h"
#include "select/directory_change.h"
#include "state/state.h"

namespace rastron {
namespace {

constexpr std::string_view kTitle = "RASTRON  V1.0  QUORVALENT   Select file. Press ENTER to view or ESC to exit.";
constexpr std::string_view kHeadingStart = "Current Directory is ";
constexpr std::string_view kHeadingEnd = "   Press \"D\" to change the path.";
constexpr std::string_view kNoFiles = "No *.GIF Files Found in ";
constexpr std::string_view kNoFilesChoice = "Press ESC to exit or any key to enter new path.";
constexpr std::string_view kPathNotValid = "Directory Path Not Valid";
// How long "Directory Path Not Valid" stays before the directory prompt.
constexpr int kPathNotValidMs = 500;

// The names stand five to a row, 16 columns apart, from column 3 of row 3.
constexpr int kFirstNameColumn = 3;
constexpr int kLastNameColumn = 68;
constexpr int kNameColumnStep = 16;
constexpr int kFirstNameRow = 3;
constexpr int kNamesPerRow = 5;

// How the user left the list.
enum class ListExit { Chosen, Escaped, NewDirectory };

// ---------------------------------------------------------------- moves of the highlight

using Move = int (*)(int selected, int last);

int HomeMove(int, int) { return 0; }
int UpMove(int s, int) { return s - kNamesPerRow >= 0 ? s - kNamesPerRow : s; }
int LeftMove(int s, int) { return std::max(s - 1, 0); }
int RightMove(int s, int last) { return std::min(s + 1, last); }
int EndMove(int, int last) { return last; }
int DownMove(int s, int last) { return s + kNamesPerRow <= last ? s + kNamesPerRow : s; }

// The first row's entry in the same column.
int PageUpMove(int s, int) {
  while (s >= kNamesPerRow) s -= kNamesPerRow;
  if (s < 0) s += kNamesPerRow;
  return s;
}

// The last entry in the same column.
int PageDownMove(int s, int last) {
  while (s <= last - kNamesPerRow) s += kNamesPerRow;
  if (s > last) s -= kNamesPerRow;
  return s;
}

// The cursor keys by the scan code that follows their 0.
struct MoveKey {
  std::uint8_t scan_code;
  Move move;
};
constexpr std::array<MoveKey, 8> kMoveKeys{{
    {pc::keys::kHome, HomeMove},
    {pc::keys::kUp, UpMove},
    {pc::keys::kPageUp, PageUpMove},
    {pc::keys::kLeft, LeftMove},
    {pc::keys::kRight, RightMove},
    {pc::keys::kEnd, EndMove},
    {pc::keys::kDown, DownMove},
    {pc::keys::kPageDown, PageDownMove},
}};

// ---------------------------------------------------------------- the screen

// Clears the screen to light grey, draws the title box and takes the name of
// the current directory afresh.
void StartScreen() {
  pc::SetTextBackground(kLightGrey);
  pc::ClearScreen();
  ShowMessageBox(2, 22, kWhite, kRed, kTitle);
  std::array<char, kShownDirectoryLength> shown{};
  CurrentDir.Assign({shown.data(), ScreenTextOf(pc::CurrentDirectory(), shown)});
}

void WriteName(const ListName& name) {
  std::array<char, kShownNameWidth> shown{};
  pc::WriteText({shown.data(), ShortenedScreenTextOf(name.View(), shown)});
}

// The no-files prompt; false when the user chose to leave with Escape. A
// cursor or function key counts as any key; its scan code is taken with it,
// so that the directory prompt does not get it as a typed character.
bool AskForAnotherPath() {
  pc::GotoXY(1, 2);
  pc::WriteText(kNoFiles);
  pc::WriteText(CurrentDir.View());
  pc::WriteLineBreak();
  pc::WriteText(kNoFilesChoice);
  pc::WriteLineBreak();
  const std::uint8_t key = pc::ReadKey();
  if (key == pc::keys::kExtended) pc::ReadKey();
  return key != pc::keys::kEscape;
}

void ShowPathNotValid() {
  pc::GotoXY(1, 2);
  pc::WriteText(kPathNotValid);
  pc::WriteLineBreak();
  pc::Wait(kPathNotValidMs);
}

// Reads keys and moves the highlight until a key leaves the list; chosen is
// then the highlighted entry.
ListExit RunKeyLoop(const FileListTable& list, std::uint8_t last_index, std::int8_t& chosen) {
  std::int8_t selected = 0;
  for (;;) {
    const std::uint8_t key = pc::ReadKey();
    if (key == pc::keys::kEnter) {
      chosen = selected;
      return ListExit::Chosen;
    }
    if (UpCase(key) == 'D') return ListExit::NewDirectory;
    if (key == pc::keys::kEscape) return ListExit::Escaped;
    if (key != pc::keys::kExtended) continue;
    const std::uint8_t scan_code = pc::ReadKey();
    const auto* move = std::find_if(kMoveKeys.begin(), kMoveKeys.end(),
                                    [scan_code](const MoveKey& k) { return k.scan_code == scan_code; });
    if (move == kMoveKeys.end()) continue;
    selected = static_cast<std::int8_t>(move->move(selected, last_index));
    ShowFileList(list, last_index, selected);
  }
}

}  // namespace

FixedText<kShownDirectoryLength> CurrentDir;

void ShowFileList(const FileListTable& list, std::uint8_t last_index, std::int8_t selected) {
  pc::GotoXY(1, 1);
  pc::SetTextColor(kYellow);
  pc::SetTextBackground(kLightGrey);
  pc::WriteText(kHeadingStart);
  pc::WriteText(CurrentDir.View());
  pc::WriteText(kHeadingEnd);
  int column = kFirstNameColumn;
  int row = kFirstNameRow;
  for (int k = 0; k <= last_index; ++k) {
    pc::GotoXY(column, row);
    pc::SetTextColor(k == selected ? kYellow : kBlue);
    pc::SetTextBackground(k == selected ? kMagenta : kLightGrey);
    WriteName(list[static_cast<std::size_t>(k)]);
    column += kNameColumnStep;
    if (column > kLastNameColumn) {
      column = kFirstNameColumn;
      ++row;
    }
  }
}

bool SelectFile() {
  // The list belongs to this call alone.
  FileListTable list;
  std::uint8_t last_index = 0;
  for (;;) {
    StartScreen();
    switch (ScanFileList(list, last_index)) {
      case ScanOutcome::NoneFound:
        if (!AskForAnotherPath()) return false;
        EnterNewDirectory();
        continue;
      case ScanOutcome::NotFound:
      case ScanOutcome::OtherFailure:
        // Searching this directory again would fail again: ask for another.
        ShowPathNotValid();
        EnterNewDirectory();
        continue;
      case ScanOutcome::NamesFound: break;
    }
    ShowFileList(list, last_index, 0);
    std::int8_t chosen = 0;
    switch (RunKeyLoop(list, last_index, chosen)) {
      case ListExit::Chosen: FileName.assign(list[static_cast<std::size_t>(chosen)].View()); return true;
      case ListExit::Escaped: return false;
      case ListExit::NewDirectory: EnterNewDirectory(); continue;
    }
  }
}

void ResetSelectState() {
  CurrentDir.Clear();
  ResetDirectoryChangeState();
}

}  // namespace rastron
