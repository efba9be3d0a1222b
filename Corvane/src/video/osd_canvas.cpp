#include "video/osd_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "video/osd_font.h"

namespace corvane {
namespace {

int shiftOf(uint32_t mask) {
  int s = 0;
  while (mask && !((mask >> s) & 1)) ++s;
  return s;
}

int bitsOf(uint32_t mask) {
  int n = 0;
  for (uint32_t m = mask >> shiftOf(mask); m & 1; m >>= 1) ++n;
  return n;
}

uint32_t packChannel(uint32_t v8, uint32_t mask) {
  if (!mask) return 0;
  int bits = bitsOf(mask);
  uint32_t v = bits >= 8 ? v8 << (bits - 8) : v8 >> (8 - bits);
  return (v << shiftOf(mask)) & mask;
}

uint32_t unpackChannel(uint32_t p, uint32_t mask) {
  if (!mask) return 0;
  uint32_t max = mask >> shiftOf(mask);
  return ((p & mask) >> shiftOf(mask)) * 255 / max;
}

}  // namespace

uint32_t packRgb(const plat::SurfaceFormat& f, uint32_t rgb) {
  return packChannel((rgb >> 16) & 0xFF, f.redMask) | packChannel((rgb >> 8) & 0xFF, f.greenMask) |
         packChannel(rgb & 0xFF, f.blueMask);
}

uint32_t unpackRgb(const plat::SurfaceFormat& f, uint32_t p) {
  return unpackChannel(p, f.redMask) << 16 | unpackChannel(p, f.greenMask) << 8 |
         unpackChannel(p, f.blueMask);
}

OsdCanvas::OsdCanvas(const plat::LockedSurface& surface, int width, int height)
    : OsdCanvas(surface, std::min(width, surface.width), std::min(height, surface.height),
                std::min(width, surface.width), std::min(height, surface.height)) {}

OsdCanvas::OsdCanvas(const plat::LockedSurface& surface, int width, int height, int shownWidth,
                     int shownHeight)
    : s_(surface),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bpp_(surface.format.bytesPerPixel()),
      shownWidth_(std::clamp(shownWidth, 0, surface.width)),
      shownHeight_(std::clamp(shownHeight, 0, surface.height)) {}

namespace {
// The layer of the item being drawn, kept per thread: drawing allocates only for an item
// larger than any before on that thread.
std::vector<uint32_t>& layerMemory() {
  thread_local std::vector<uint32_t> memory;
  return memory;
}
}  // namespace

uint32_t OsdCanvas::readPacked(int x, int y) const {
  const uint8_t* p = s_.bits + static_cast<size_t>(y) * s_.pitch + static_cast<size_t>(x) * bpp_;
  uint32_t packed = 0;
  for (int b = 0; b < bpp_; ++b) packed |= uint32_t{p[b]} << (8 * b);
  return packed;
}

void OsdCanvas::writePacked(int x, int y, uint32_t packed) {
  uint8_t* p = s_.bits + static_cast<size_t>(y) * s_.pitch + static_cast<size_t>(x) * bpp_;
  for (int b = 0; b < bpp_; ++b) p[b] = static_cast<uint8_t>(packed >> (8 * b));
}

void OsdCanvas::begin(int x0, int y0, int x1, int y1) {
  layer_ = nullptr;
  if (!shrunk()) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1 || shownWidth_ <= 0 || shownHeight_ <= 0) return;  // nothing shows
  layerX_ = x0;
  layerY_ = y0;
  layerW_ = x1 - x0 + 1;
  layerH_ = y1 - y0 + 1;
  std::vector<uint32_t>& memory = layerMemory();
  memory.assign(static_cast<size_t>(layerW_) * layerH_, 0);
  layer_ = memory.data();
}

void OsdCanvas::end() {
  if (!layer_) return;
  const uint32_t* layer = layer_;
  layer_ = nullptr;
  // A shown pixel covers the picture's [sx * fx, (sx + 1) * fx) x [sy * fy, (sy + 1) * fy),
  // as it does for the picture itself.
  const double fx = static_cast<double>(width_) / shownWidth_;
  const double fy = static_cast<double>(height_) / shownHeight_;
  const double area = fx * fy;
  auto firstShown = [](int from, double f) { return static_cast<int>(from / f); };
  auto lastShown = [](int to, double f, int shown) {
    return std::min(shown - 1, static_cast<int>(std::ceil(to / f)) - 1);
  };
  const int sx0 = firstShown(layerX_, fx), sx1 = lastShown(layerX_ + layerW_, fx, shownWidth_);
  const int sy0 = firstShown(layerY_, fy), sy1 = lastShown(layerY_ + layerH_, fy, shownHeight_);
  for (int sy = sy0; sy <= sy1; ++sy) {
    const double top = sy * fy, bottom = (sy + 1) * fy;
    const int py0 = std::max(layerY_, static_cast<int>(top));
    const int py1 = std::min(layerY_ + layerH_, static_cast<int>(std::ceil(bottom)));
    for (int sx = sx0; sx <= sx1; ++sx) {
      const double left = sx * fx, right = (sx + 1) * fx;
      const int px0 = std::max(layerX_, static_cast<int>(left));
      const int px1 = std::min(layerX_ + layerW_, static_cast<int>(std::ceil(right)));
      double cover = 0, sum[3] = {0, 0, 0};
      for (int py = py0; py < py1; ++py) {
        const double wy = std::min(bottom, py + 1.0) - std::max(top, static_cast<double>(py));
        if (wy <= 0) continue;
        const uint32_t* row = layer + static_cast<size_t>(py - layerY_) * layerW_;
        for (int px = px0; px < px1; ++px) {
          const uint32_t v = row[px - layerX_];
          if (!(v & kLayerSet)) continue;
          const double w = wy * (std::min(right, px + 1.0) - std::max(left, static_cast<double>(px)));
          if (w <= 0) continue;
          cover += w;
          for (int c = 0; c < 3; ++c) sum[c] += w * ((v >> (16 - 8 * c)) & 0xFF);
        }
      }
      if (cover <= 0) continue;
      const double keep = 1.0 - std::min(cover / area, 1.0);
      const uint32_t under = unpackRgb(s_.format, readPacked(sx, sy));
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) {
        const double v = ((under >> (16 - 8 * c)) & 0xFF) * keep + sum[c] / area;
        rgb |= static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)) << (16 - 8 * c);
      }
      writePacked(sx, sy, packRgb(s_.format, rgb));
    }
  }
}

void OsdCanvas::fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (layer_) {
    x0 = std::max(x0, layerX_);
    y0 = std::max(y0, layerY_);
    x1 = std::min(x1, layerX_ + layerW_ - 1);
    y1 = std::min(y1, layerY_ + layerH_ - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        layer_[static_cast<size_t>(y - layerY_) * layerW_ + (x - layerX_)] = (rgb & 0xFFFFFF) | kLayerSet;
    return;
  }
  if (shrunk() || x0 > x1 || y0 > y1) return;  // a shrunk surface takes items through a layer
  const uint32_t packed = packRgb(s_.format, rgb);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) writePacked(x, y, packed);
}

void OsdCanvas::put(int x, int y, uint32_t rgb) {
  begin(x, y, x, y);
  fill(x, y, x, y, rgb);
  end();
}

void OsdCanvas::icon(int x, int y, const uint32_t* pixels, int w, int h, uint32_t transparent) {
  if (!pixels) return;
  begin(x + 1, y, x + w, y + h - 1);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      uint32_t px = pixels[r * w + c];
      if (px != transparent) fill(x + 1 + c, y + r, x + 1 + c, y + r, px);
    }
  end();
}

void OsdCanvas::text(int x, int y, const char* text) {
  if (!text || !text[0]) return;
  OsdFont font;
  const int length = static_cast<int>(std::strlen(text));
  begin(x + 1, y, x + OsdFont::kAdvance * (length - 1) + OsdFont::kWidth, y + OsdFont::kHeight - 1);
  for (int i = 0; text[i]; ++i) {
    const uint8_t* g = font.glyph(static_cast<unsigned char>(text[i]));
    if (!g) continue;
    const int cx = x + OsdFont::kAdvance * i + 1;
    if (cx >= width_) break;  // the rest of the line lies right of the picture
    for (int r = 0; r < OsdFont::kHeight; ++r)
      for (int c = 0; c < OsdFont::kWidth; ++c)
        if (OsdFont::pixel(g, c, r)) fill(cx + c, y + r, cx + c, y + r, 0xFFFFFF);
  }
  end();
}

void OsdCanvas::hline(int x0, int x1, int y, uint32_t rgb) {
  fill(std::min(x0, x1), y, std::max(x0, x1), y, rgb);
}

void OsdCanvas::vline(int x, int y0, int y1, uint32_t rgb) {
  fill(x, std::min(y0, y1), x, std::max(y0, y1), rgb);
}

void OsdCanvas::hookRects(const IpcOsdItems& items) {
  for (int i = 0; i < 4; ++i) {
    if (!items.enable[i]) continue;
    auto edge = [](int32_t percent, int size) {
      int v = static_cast<int>(size * 0.01 * std::clamp(percent, 0, 100));
      return std::clamp(v < 1 ? 0 : v, 0, size);
    };
    const int left = edge(items.rect[i][0], width_), top = edge(items.rect[i][1], height_),
              right = edge(items.rect[i][2], width_), bottom = edge(items.rect[i][3], height_);
    const uint32_t c = items.color[i] & 0xFFFFFF;
    begin(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    hline(left, right, top, c);
    vline(right, top, bottom, c);
    hline(right, left, bottom, c);
    vline(left, bottom, top, c);
    for (int x = right - 10; x > left; x -= 10) vline(x, top, bottom, c);
    for (int y = top + 10; y < bottom; y += 10) hline(left, right, y, c);
    end();
  }
}

}  // namespace corvane
