#pragma once
// Drawing onto a locked surface in its own pixel format, clipped to the picture: the OSD's
// icons, text and the hook's grid rectangles. Everything is drawn in picture coordinates. A
// surface that holds the picture shrunk to its window shows the OSD shrunk the same way: each
// item is drawn at the picture's size and each shown pixel takes the item's share of the
// picture pixels under it, so the OSD looks as if drawn into the picture before it shrank.
#include <cstddef>
#include <cstdint>

#include "Corvane/osd.h"
#include "plat/surface.h"

namespace corvane {

class OsdCanvas {
 public:
  // `width` x `height` is the picture's area of the surface.
  OsdCanvas(const plat::LockedSurface& surface, int width, int height);
  // A `width` x `height` picture shown at `shownWidth` x `shownHeight` on the surface.
  OsdCanvas(const plat::LockedSurface& surface, int width, int height, int shownWidth, int shownHeight);

  void put(int x, int y, uint32_t rgb);
  // An icon's pixels from (x + 1, y), transparent ones skipped.
  void icon(int x, int y, const uint32_t* pixels, int w, int h, uint32_t transparent);
  // White text, one 16 x 24 cell every 12 pixels from (x, y); bytes without a glyph draw
  // nothing.
  void text(int x, int y, const char* text);
  // The hook's enabled rectangles, each an outline filled with a 10-pixel grid.
  void hookRects(const IpcOsdItems& items);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // One item's drawing, between begin (the picture area it may paint, inclusive) and end.
  // On a shrunk surface it goes into a layer of that area at the picture's size, which end
  // lays onto the surface.
  void begin(int x0, int y0, int x1, int y1);
  void end();
  bool shrunk() const { return shownWidth_ != width_ || shownHeight_ != height_; }
  void hline(int x0, int x1, int y, uint32_t rgb);
  void vline(int x, int y0, int y1, uint32_t rgb);
  // Picture pixels [x0, x1] x [y0, y1] in colour 0x00RRGGBB.
  void fill(int x0, int y0, int x1, int y1, uint32_t rgb);
  uint32_t readPacked(int x, int y) const;
  void writePacked(int x, int y, uint32_t packed);

  plat::LockedSurface s_;
  int width_, height_, bpp_;
  int shownWidth_, shownHeight_;
  // The item being drawn onto a shrunk surface: its area and, per picture pixel of it, the
  // colour with kLayerSet, or 0 where it paints nothing.
  static constexpr uint32_t kLayerSet = 0x80000000u;
  int layerX_ = 0, layerY_ = 0, layerW_ = 0, layerH_ = 0;
  uint32_t* layer_ = nullptr;
};

// Pixel `packed` in a surface format, from 0x00RRGGBB.
uint32_t packRgb(const plat::SurfaceFormat& f, uint32_t rgb);
// And back.
uint32_t unpackRgb(const plat::SurfaceFormat& f, uint32_t packed);

}  // namespace corvane
