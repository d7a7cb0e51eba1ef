// The GIF file list of the current directory: the scan that fills it and the
// sort that orders it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "screen/fixed_text.h"

namespace rastron {

// Most names the list holds.
constexpr int MaxFiles = 80;

// One name of the list, as the directory holds it: any name an entry can have
// here fits whole, so every listed file can be opened.
using ListName = FixedText<pc::kMaxEntryName>;

// The names of the list, index 0 to MaxFiles - 1.
using FileListTable = std::array<ListName, MaxFiles>;

// The mask the scan matches the directory's entries with.
extern const std::string_view SearchMask;

// What a scan of the current directory came to.
enum class ScanOutcome {
  NamesFound,    // the list holds one name or more, sorted
  NoneFound,     // no entry matches the mask
  NotFound,      // the search reported file not found
  OtherFailure,  // the directory could not be searched
};

// Fills list with the matching names of the current directory, sorted, at
// most the first MaxFiles of them in sort order, and last_index with the
// index of the last; both are left as they were unless names are found.
ScanOutcome ScanFileList(FileListTable& list, std::uint8_t& last_index);

// a comes before b: byte by byte as unsigned codes, a prefix before the longer name.
bool NameLess(std::string_view a, std::string_view b);

// Sorts the entries first to last of list in place, ascending.
void SortFileList(FileListTable& list, std::int16_t first, std::int16_t last);

}  // namespace rastron
