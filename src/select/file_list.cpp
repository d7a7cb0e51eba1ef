// The scan of the current directory for GIF files and the partition-exchange
// sort of their names.
#include "select/file_list.h"

#include <algorithm>
#include <utility>

namespace rastron {
namespace {

// Sorts list[low..high] around the middle entry and then each side in turn.
void SortRange(FileListTable& list, std::int16_t low, std::int16_t high) {
  std::int16_t i = low;
  std::int16_t j = high;
  // The pivot is a copy, so exchanges that move its entry leave it unchanged.
  const ListName pivot = list[static_cast<std::size_t>((low + high) / 2)];
  do {
    while (NameLess(list[static_cast<std::size_t>(i)].View(), pivot.View())) ++i;
    while (NameLess(pivot.View(), list[static_cast<std::size_t>(j)].View())) --j;
    if (i <= j) {
      std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (low < j) SortRange(list, low, j);
  if (i < high) SortRange(list, i, high);
}

// The entry of the full list that comes last in sort order.
std::size_t LastInSortOrder(const FileListTable& list) {
  auto last = std::max_element(list.begin(), list.end(),
                               [](const ListName& a, const ListName& b) { return NameLess(a.View(), b.View()); });
  return static_cast<std::size_t>(last - list.begin());
}

// With the list full, a further name takes the place of the last name in
// sort order when it comes before it, so that the list ends up holding the
// first MaxFiles names of the directory in sort order, whatever order the
// directory gives them in. last is the index of that name, kept up to date,
// so that most names cost one comparison.
void KeepIfAmongFirst(FileListTable& list, std::size_t& last, std::string_view name) {
  if (!NameLess(name, list[last].View())) return;
  list[last].Assign(name);
  last = LastInSortOrder(list);
}

}  // namespace

const std::string_view SearchMask = "*.GIF";

bool NameLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

void SortFileList(FileListTable& list, std::int16_t first, std::int16_t last) { SortRange(list, first, last); }

ScanOutcome ScanFileList(FileListTable& list, std::uint8_t& last_index) {
  pc::SearchRec record;
  switch (pc::FindFirst(SearchMask, pc::kAnyFile, record)) {
    case pc::kDosOk: break;
    case pc::kDosNoMoreFiles: return ScanOutcome::NoneFound;
    case pc::kDosFileNotFound: return ScanOutcome::NotFound;
    default: return ScanOutcome::OtherFailure;
  }
  list[0].Assign(record.Name());
  int count = 1;
  std::size_t last = 0;
  while (pc::FindNext(record) == pc::kDosOk) {
    if (count < MaxFiles) {
      list[static_cast<std::size_t>(count++)].Assign(record.Name());
      if (count == MaxFiles) last = LastInSortOrder(list);
    } else {
      KeepIfAmongFirst(list, last, record.Name());
    }
  }
  last_index = static_cast<std::uint8_t>(count - 1);
  SortFileList(list, 0, last_index);
  return ScanOutcome::NamesFound;
}

}  // namespace rastron
