// The frames of a playing picture in a terminal: only the part of the
// picture that changed is sent again.
#include "platform/frontends/terminal/terminal_frames.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace rastron::pc {
namespace {

// The most rows of cells a picture takes, and the most pixels a sixel band
// scaled here holds.
constexpr int kMostRows = 512;
constexpr std::size_t kMostBandPixels = std::size_t{2048} * 1536;

// The frame last sent, its way and area.
Image Sent;
GraphicsKind SentKind = GraphicsKind::Kitty;
PictureArea SentArea;
// The pixels of a row of cells that libchafa matches a symbol against.
constexpr int kSymbolPixels = 8;
// Each row of cells: whether its picture changed since the frame last sent,
// and the picture columns from the first to the last that changed.
std::array<bool, kMostRows> RowChanged{};
std::array<int, kMostRows> RowFirstChange{};
std::array<int, kMostRows> RowLastChange{};
// A band of rows of cells scaled to the pixels of its cells, as red, green,
// blue and an opaque alpha.
std::array<std::uint8_t, kMostBandPixels * 4> BandPixels{};

// libchafa canvases kept for the frames, one for each size of band in
// cells, while the way and the area stay the same; the oldest gives way when
// all are taken.
struct BandCanvas {
  int columns = 0;
  int rows = 0;
  ChafaCanvas* canvas = nullptr;
};
constexpr std::size_t kBandCanvasCount = 64;
std::array<BandCanvas, kBandCanvasCount> BandCanvases{};
std::size_t OldestCanvas = 0;

void DropCanvases() {
  for (BandCanvas& band : BandCanvases) {
    if (band.canvas != nullptr) chafa_canvas_unref(band.canvas);
    band = {};
  }
  OldestCanvas = 0;
}

ChafaCanvas* NewCanvas(GraphicsKind kind, const PictureArea& area) {
  ChafaCanvasConfig* config = NewCanvasConfig(kind, area);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

// The canvas kept for a band of that size, made when there is none.
ChafaCanvas* CanvasForBand(GraphicsKind kind, const PictureArea& band) {
  for (const BandCanvas& kept : BandCanvases) {
    if (kept.canvas != nullptr && kept.columns == band.columns && kept.rows == band.rows) return kept.canvas;
  }
  BandCanvas& oldest = BandCanvases[OldestCanvas];
  OldestCanvas = (OldestCanvas + 1) % kBandCanvasCount;
  if (oldest.canvas != nullptr) chafa_canvas_unref(oldest.canvas);
  oldest = {band.columns, band.rows, NewCanvas(kind, band)};
  return oldest.canvas;
}

void AppendCursorTo(ChafaTermInfo* term_info, int column, int row, std::string& out) {
  std::array<char, CHAFA_TERM_SEQ_LENGTH_MAX + 1> seq{};
  gchar* end = chafa_term_info_emit_cursor_to_pos(term_info, seq.data(), static_cast<guint>(std::max(column, 0)),
                                                  static_cast<guint>(std::max(row, 0)));
  out.append(seq.data(), static_cast<std::size_t>(end - seq.data()));
}

// The picture row that pixel row y of a picture scaled to height rows shows.
int SourceRow(int y, int height, int source_height) { return y * source_height / height; }

// Marks the rows of cells whose picture rows differ from the frame sent,
// the picture scaled to cell_pixels rows of pixels a row of cells, with the
// picture columns that differ.
void FindChangedRows(const Image& image, const PictureArea& area, int cell_pixels, bool all) {
  const int pixel_rows = area.rows * cell_pixels;
  for (int r = 0; r < area.rows; ++r) {
    auto i = static_cast<std::size_t>(r);
    RowFirstChange[i] = all ? 0 : image.width;
    RowLastChange[i] = all ? image.width - 1 : -1;
    for (int y = r * cell_pixels; !all && y < (r + 1) * cell_pixels; ++y) {
      int source = SourceRow(y, pixel_rows, image.height);
      auto at = static_cast<std::size_t>(source) * static_cast<std::size_t>(image.width);
      const std::uint32_t* now = &image.pixels[at];
      const std::uint32_t* before = &Sent.pixels[at];
      if (std::memcmp(now, before, static_cast<std::size_t>(image.width) * 4) == 0) continue;
      int first = 0, last = image.width - 1;
      while (now[first] == before[first]) ++first;
      while (now[last] == before[last]) --last;
      RowFirstChange[i] = std::min(RowFirstChange[i], first);
      RowLastChange[i] = std::max(RowLastChange[i], last);
    }
    RowChanged[i] = RowLastChange[i] >= 0;
  }
}

// Scales picture rows to the band of rows first to last (excluded) of
// cells, width pixels across and cell_pixels rows of pixels a row of cells,
// into BandPixels as red, green, blue and an opaque alpha: the pixel
// columns from x0, count of them.
void ScaleBand(const Image& image, const PictureArea& area, int width, int cell_pixels, int first, int last, int x0,
               int count) {
  const int pixel_rows = area.rows * cell_pixels;
  std::uint8_t* to = BandPixels.data();
  for (int y = first * cell_pixels; y < last * cell_pixels; ++y) {
    int source_y = SourceRow(y, pixel_rows, image.height);
    for (int x = x0; x < x0 + count; ++x) {
      std::uint32_t pixel = image.At(x * image.width / width, source_y);
      *to++ = static_cast<std::uint8_t>(pixel >> 16);
      *to++ = static_cast<std::uint8_t>(pixel >> 8);
      *to++ = static_cast<std::uint8_t>(pixel);
      *to++ = 0xFF;
    }
  }
}

// The columns of cells, first to last (excluded), that show the picture
// columns that changed in rows first to last: a cell more on each side, for
// the columns a cell's pixels are sampled from.
std::pair<int, int> CellsOfChange(const Image& image, const PictureArea& area, int first, int last) {
  int first_change = image.width, last_change = -1;
  for (int r = first; r < last; ++r) {
    first_change = std::min(first_change, RowFirstChange[static_cast<std::size_t>(r)]);
    last_change = std::max(last_change, RowLastChange[static_cast<std::size_t>(r)]);
  }
  const int from = first_change * area.columns / image.width - 1;
  const int to = (last_change + 1) * area.columns / image.width + 2;
  return {std::max(from, 0), std::min(to, area.columns)};
}

// Rows first to last (excluded) of cells in colour symbols, each symbol
// from the 8 by 8 pixels libchafa matches its symbols against; only the
// columns of cells whose picture changed.
void SendSymbolBand(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info, int first,
                    int last, std::string& out) {
  const int width = area.columns * kSymbolPixels;
  const auto [first_cell, last_cell] = CellsOfChange(image, area, first, last);
  PictureArea band = area;
  band.columns = last_cell - first_cell;
  band.rows = last - first;
  const int band_width = band.columns * kSymbolPixels;
  ScaleBand(image, area, width, kSymbolPixels, first, last, first_cell * kSymbolPixels, band_width);
  ChafaCanvas* canvas = CanvasForBand(kind, band);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, BandPixels.data(), band_width,
                               band.rows * kSymbolPixels, band_width * 4);
  GString* printed = chafa_canvas_print(canvas, term_info);
  std::string_view text(printed->str, printed->len);
  for (int row = first; row < last && !text.empty(); ++row) {
    std::size_t end = std::min(text.find('\n'), text.size());
    AppendCursorTo(term_info, area.column + first_cell, area.row + row, out);
    out += text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  g_string_free(printed, TRUE);
  out += "\x1b[0m";
}

// Rows first to last (excluded) of cells as one sixel picture, scaled here
// from the picture to the area's pixels.
void SendSixelBand(const Image& image, const PictureArea& area, ChafaTermInfo* term_info, int first, int last,
                   std::string& out) {
  const int width = area.columns * area.cell_width;
  const int band_height = (last - first) * area.cell_height;
  ScaleBand(image, area, width, area.cell_height, first, last, 0, width);
  PictureArea band = area;
  band.row = area.row + first;
  band.rows = last - first;
  ChafaCanvas* canvas = CanvasForBand(GraphicsKind::Sixel, band);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, BandPixels.data(), width, band_height,
                               width * 4);
  GString* printed = chafa_canvas_print(canvas, term_info);
  AppendCursorTo(term_info, band.column, band.row, out);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
}

// The rectangle of picture pixels that differ from the frame sent, in
// kitty graphics over the picture the terminal holds; nothing when none do.
void SendKittyChange(const Image& image, std::string& out) {
  int left = image.width, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    const std::uint32_t* now = &image.pixels[static_cast<std::size_t>(y * image.width)];
    const std::uint32_t* before = &Sent.pixels[static_cast<std::size_t>(y * image.width)];
    if (std::memcmp(now, before, static_cast<std::size_t>(image.width) * 4) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int x = 0;
    while (now[x] == before[x]) ++x;
    left = std::min(left, x);
    int end = image.width - 1;
    while (now[end] == before[end]) --end;
    right = std::max(right, end);
  }
  if (top < 0) return;
  EncodeKittyChange(image, left, top, right - left + 1, bottom - top + 1, out);
}

// Each run of changed rows as a band.
void SendBands(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
               std::string& out) {
  for (int r = 0; r < area.rows;) {
    if (!RowChanged[static_cast<std::size_t>(r)]) {
      ++r;
      continue;
    }
    int end = r;
    while (end < area.rows && RowChanged[static_cast<std::size_t>(end)]) ++end;
    if (kind == GraphicsKind::Sixel) {
      SendSixelBand(image, area, term_info, r, end, out);
    } else {
      SendSymbolBand(image, kind, area, term_info, r, end, out);
    }
    r = end;
  }
}

}  // namespace

void EncodeFrameChange(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
                       bool fresh, std::string& out) {
  const bool all =
      fresh || kind != SentKind || !(area == SentArea) || image.width != Sent.width || image.height != Sent.height;
  if (kind == GraphicsKind::Kitty) {
    if (all) {
      EncodePicture(image, kind, area, term_info, out);
    } else {
      SendKittyChange(image, out);
    }
    Sent = image;
    SentKind = kind;
    SentArea = area;
    return;
  }
  const bool too_large = area.rows > kMostRows || static_cast<std::size_t>(area.columns * area.cell_width) *
                                                          static_cast<std::size_t>(area.rows * area.cell_height) >
                                                      kMostBandPixels;
  if (!SendsFrameChanges(kind) || too_large) {
    EncodePicture(image, kind, area, term_info, out);
    return;
  }
  if (kind != SentKind || !(area == SentArea)) DropCanvases();
  FindChangedRows(image, area, IsSymbols(kind) ? kSymbolPixels : area.cell_height, all);
  SendBands(image, kind, area, term_info, out);
  Sent = image;
  SentKind = kind;
  SentArea = area;
}

}  // namespace rastron::pc
