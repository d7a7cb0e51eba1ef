// The frames of a playing picture in a terminal: only the rows of cells
// whose picture changed are sent again.
#include "platform/frontends/terminal/terminal_frames.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstring>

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
// The text of each symbol row last sent.
std::array<std::string, kMostRows> SentRows;
// Each row of cells: whether its picture changed since the frame last sent.
std::array<bool, kMostRows> RowChanged{};
// A band of sixel rows scaled to the area's pixels, as red, green, blue
// and an opaque alpha.
std::array<std::uint8_t, kMostBandPixels * 4> BandPixels{};
// The picture as RGB bytes for libchafa.
std::array<std::uint8_t, static_cast<std::size_t>(kEgaWidth) * kEgaMaxHeight * 3> RgbPixels{};

void AppendCursorTo(ChafaTermInfo* term_info, int column, int row, std::string& out) {
  std::array<char, CHAFA_TERM_SEQ_LENGTH_MAX + 1> seq{};
  gchar* end = chafa_term_info_emit_cursor_to_pos(term_info, seq.data(), static_cast<guint>(std::max(column, 0)),
                                                  static_cast<guint>(std::max(row, 0)));
  out.append(seq.data(), static_cast<std::size_t>(end - seq.data()));
}

// The picture row that pixel row y of a picture scaled to height rows shows.
int SourceRow(int y, int height, int source_height) { return y * source_height / height; }

// Marks the rows of cells whose picture rows differ from the frame sent.
void FindChangedRows(const Image& image, const PictureArea& area, bool all) {
  const int pixel_rows = area.rows * area.cell_height;
  for (int r = 0; r < area.rows; ++r) {
    bool changed = all;
    for (int y = r * area.cell_height; !changed && y < (r + 1) * area.cell_height; ++y) {
      int source = SourceRow(y, pixel_rows, image.height);
      auto at = static_cast<std::size_t>(source) * static_cast<std::size_t>(image.width);
      changed = std::memcmp(&image.pixels[at], &Sent.pixels[at], static_cast<std::size_t>(image.width) * 4) != 0;
    }
    RowChanged[static_cast<std::size_t>(r)] = changed;
  }
}

// The symbol rows of the whole picture, drawn by libchafa; those that read
// otherwise than before are sent.
void SendSymbolRows(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info, bool all,
                    std::string& out) {
  ChafaCanvasConfig* config = NewCanvasConfig(kind, area);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  PackRgb(image, RgbPixels);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, RgbPixels.data(), image.width, image.height, image.width * 3);
  GString* printed = chafa_canvas_print(canvas, term_info);
  std::string_view text(printed->str, printed->len);
  for (int row = 0; row < area.rows && !text.empty(); ++row) {
    std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    std::string& sent = SentRows[static_cast<std::size_t>(row)];
    if (all || line != sent) {
      AppendCursorTo(term_info, area.column, area.row + row, out);
      out += line;
      sent.assign(line);
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  out += "\x1b[0m";
}

// Rows first to last (excluded) of cells as one sixel picture, scaled here
// from the picture to the area's pixels.
void SendSixelBand(const Image& image, const PictureArea& area, ChafaTermInfo* term_info, int first, int last,
                   std::string& out) {
  const int width = area.columns * area.cell_width;
  const int pixel_rows = area.rows * area.cell_height;
  const int band_height = (last - first) * area.cell_height;
  std::uint8_t* to = BandPixels.data();
  for (int y = 0; y < band_height; ++y) {
    int source_y = SourceRow(first * area.cell_height + y, pixel_rows, image.height);
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = image.At(x * image.width / width, source_y);
      *to++ = static_cast<std::uint8_t>(pixel >> 16);
      *to++ = static_cast<std::uint8_t>(pixel >> 8);
      *to++ = static_cast<std::uint8_t>(pixel);
      *to++ = 0xFF;
    }
  }
  PictureArea band = area;
  band.row = area.row + first;
  band.rows = last - first;
  ChafaCanvasConfig* config = NewCanvasConfig(GraphicsKind::Sixel, band);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, BandPixels.data(), width, band_height,
                               width * 4);
  GString* printed = chafa_canvas_print(canvas, term_info);
  AppendCursorTo(term_info, band.column, band.row, out);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
}

// Each run of changed rows as a band.
void SendSixelBands(const Image& image, const PictureArea& area, ChafaTermInfo* term_info, std::string& out) {
  for (int r = 0; r < area.rows;) {
    if (!RowChanged[static_cast<std::size_t>(r)]) {
      ++r;
      continue;
    }
    int end = r;
    while (end < area.rows && RowChanged[static_cast<std::size_t>(end)]) ++end;
    SendSixelBand(image, area, term_info, r, end, out);
    r = end;
  }
}

}  // namespace

void EncodeFrameChange(const Image& image, GraphicsKind kind, const PictureArea& area, ChafaTermInfo* term_info,
                       bool fresh, std::string& out) {
  const bool too_large = area.rows > kMostRows || static_cast<std::size_t>(area.columns * area.cell_width) *
                                                          static_cast<std::size_t>(area.rows * area.cell_height) >
                                                      kMostBandPixels;
  if (!SendsFrameChanges(kind) || too_large) {
    EncodePicture(image, kind, area, term_info, out);
    return;
  }
  const bool all =
      fresh || kind != SentKind || !(area == SentArea) || image.width != Sent.width || image.height != Sent.height;
  if (IsSymbols(kind)) {
    SendSymbolRows(image, kind, area, term_info, all, out);
  } else {
    FindChangedRows(image, area, all);
    SendSixelBands(image, area, term_info, out);
  }
  Sent = image;
  SentKind = kind;
  SentArea = area;
}

}  // namespace rastron::pc
