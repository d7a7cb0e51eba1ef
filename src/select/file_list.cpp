// The scan of the current directory for GIF files and the partition-exchange
// sort of their names.
#include "select/file_list.h"

#include <algorithm>
#include <numeric>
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

// The indices of the full list's entries as a heap, the entry last in sort
// order on top.
using ListHeap = std::array<std::uint8_t, MaxFiles>;

auto LaterName(const FileListTable& list) {
  return [&list](std::uint8_t a, std::uint8_t b) { return NameLess(list[a].View(), list[b].View()); };
}

void MakeListHeap(const FileListTable& list, ListHeap& heap) {
  std::iota(heap.begin(), heap.end(), std::uint8_t{0});
  std::make_heap(heap.begin(), heap.end(), LaterName(list));
}

// With the list full, a further name takes the place of the last name in
// sort order when it comes before it, so that the list ends up holding the
// first MaxFiles names of the directory in sort order, whatever order the
// directory gives them in. The heap finds that name with one comparison and
// keeps its place with a few.
void KeepIfAmongFirst(FileListTable& list, ListHeap& heap, std::string_view name) {
  if (!NameLess(name, list[heap.front()].View())) return;
  std::pop_heap(heap.begin(), heap.end(), LaterName(list));
  list[heap.back()].Assign(name);
  std::push_heap(heap.begin(), heap.end(), LaterName(list));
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
  ListHeap heap{};
  while (pc::FindNext(record) == pc::kDosOk) {
    if (count < MaxFiles) {
      list[static_cast<std::size_t>(count++)].Assign(record.Name());
      if (count == MaxFiles) MakeListHeap(list, heap);
    } else {
      KeepIfAmongFirst(list, heap, record.Name());
    }
  }
  last_index = static_cast<std::uint8_t>(count - 1);
  SortFileList(list, 0, last_index);
  return ScanOutcome::NamesFound;
}

}  // namespace rastron
