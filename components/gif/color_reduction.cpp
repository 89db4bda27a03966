#include "components/gif/color_reduction.h"

#include <QtEndian>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "components/gif/gif_codec.h"
#include "components/window_routines.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace quarnel {

namespace {

TColorReduction defaultMethod = rmHistogram;

constexpr std::array<quint8, 4> kLevels4 = {0, 85, 170, 255};
constexpr std::array<quint8, 6> kLevels6 = {0, 51, 102, 153, 204, 255};
constexpr std::array<quint8, 7> kLevels7 = {0, 43, 85, 128, 170, 213, 255};
constexpr std::array<quint8, 8> kLevels8 = {0, 36, 73, 109, 146, 182, 219, 255};

struct TNearestTables {
  bool Built = false;
  quint8 Near4[256];
  quint8 Near6[256];
  quint8 Near7[256];
  quint8 Near8[256];
};

TNearestTables& Tables() {
  static TNearestTables tables;
  return tables;
}

template <std::size_t N>
void BuildNearest(const std::array<quint8, N>& levels, quint8* table) {
  for (int value = 0; value < 256; ++value) {
    int best = 0;
    for (int i = 1; i < int(N); ++i)
      if (std::abs(value - levels[i]) < std::abs(value - levels[best])) best = i;
    table[value] = quint8(best);
  }
}

const TNearestTables& NearestTables() {
  if (!Tables().Built) InitColorReductionTables();
  return Tables();
}

// A 24-bit bottom-up pixel buffer (blue, green, red; rows padded to 4 bytes) that the methods
// overwrite with 8-bit indexes, row by row from the bottom.
struct TWorkImage {
  int Width = 0;
  int Height = 0;
  qsizetype RowBytes24 = 0;
  qsizetype RowBytes8 = 0;
  std::vector<quint8> Pixels;

  const quint8* Row24(int memoryRow) const { return Pixels.data() + memoryRow * RowBytes24; }
};

TWorkImage Work24(const TBitmap& bitmap) {
  const QImage& image = bitmap.Image();
  TWorkImage work;
  work.Width = image.width();
  work.Height = image.height();
  work.RowBytes24 = ((qsizetype(work.Width) * 24 + 31) / 32) * 4;
  work.RowBytes8 = ((qsizetype(work.Width) * 8 + 31) / 32) * 4;
  work.Pixels.assign(work.RowBytes24 * work.Height, 0);
  for (int y = 0; y < work.Height; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    quint8* dst = work.Pixels.data() + qsizetype(work.Height - 1 - y) * work.RowBytes24;
    for (int x = 0; x < work.Width; ++x) {
      dst[3 * x] = quint8(qBlue(src[x]));
      dst[3 * x + 1] = quint8(qGreen(src[x]));
      dst[3 * x + 2] = quint8(qRed(src[x]));
    }
  }
  return work;
}

// Calls f(memoryRow, x, red, green, blue) for every pixel, bottom row first, and stores the
// index it returns.
template <class F>
std::vector<quint8> MapPixels(const TWorkImage& work, F f) {
  std::vector<quint8> out(work.RowBytes8 * work.Height, 0);
  for (int y = 0; y < work.Height; ++y) {
    const quint8* src = work.Row24(y);
    quint8* dst = out.data() + y * work.RowBytes8;
    for (int x = 0; x < work.Width; ++x)
      dst[x] = f(y, x, src[3 * x + 2], src[3 * x + 1], src[3 * x]);
  }
  return out;
}

struct TReduced {
  std::array<QRgb, 256> Palette{};
  int Important = 0;
  std::vector<quint8> Pixels;
};

constexpr int kHistogramSlots = 5191;
constexpr int kHistogramEntries = 2049;

struct THistogramEntry {
  quint8 R, G, B;
  int Count;
  int Index;
};

int HistogramHash(int r, int g, int b) { return ((r + g) * (b + g) * (r + b)) % kHistogramSlots; }

TReduced ReduceHistogram(const TWorkImage& work) {
  int rMask = 0xFF, gMask = 0xFF, bMask = 0xFF;
  std::vector<int> slot(kHistogramSlots);
  std::vector<THistogramEntry> entries;
  auto find = [&](int r, int g, int b) -> int& {
    int s = HistogramHash(r, g, b);
    for (;;) {
      int& e = slot[s];
      if (e < 0 || (entries[e].R == r && entries[e].G == g && entries[e].B == b)) return e;
      if (++s == kHistogramSlots) s = 0;
    }
  };
  for (;;) {
    std::fill(slot.begin(), slot.end(), -1);
    entries.clear();
    bool overflow = false;
    for (int y = 0; y < work.Height && !overflow; ++y) {
      const quint8* row = work.Row24(y);
      for (int x = 0; x < work.Width; ++x) {
        const int r = row[3 * x + 2] & rMask, g = row[3 * x + 1] & gMask, b = row[3 * x] & bMask;
        int& e = find(r, g, b);
        if (e >= 0) {
          ++entries[e].Count;
          continue;
        }
        if (int(entries.size()) == kHistogramEntries) {
          overflow = true;
          break;
        }
        e = int(entries.size());
        entries.push_back({quint8(r), quint8(g), quint8(b), 1, -1});
      }
    }
    if (!overflow) break;
    if (rMask < gMask)
      gMask = (gMask << 1) & 0xFF;
    else if (rMask > bMask)
      rMask = (rMask << 1) & 0xFF;
    else
      bMask = (bMask << 1) & 0xFF;
  }
  TReduced reduced;
  reduced.Palette.fill(qRgb(128, 128, 128));
  const int picked = qMin(256, int(entries.size()));
  for (int i = 0; i < picked; ++i) {
    int best = -1;
    for (int e = 0; e < int(entries.size()); ++e)
      if (entries[e].Index < 0 && (best < 0 || entries[e].Count > entries[best].Count)) best = e;
    entries[best].Index = i;
    entries[best].Count = 0;
    reduced.Palette[i] = qRgb(entries[best].R, entries[best].G, entries[best].B);
  }
  for (THistogramEntry& e : entries) {
    if (e.Index >= 0) continue;
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < 256; ++i) {
      const int dr = qRed(reduced.Palette[i]) - e.R, dg = qGreen(reduced.Palette[i]) - e.G,
                db = qBlue(reduced.Palette[i]) - e.B;
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    e.Index = best;
  }
  reduced.Pixels = MapPixels(work, [&](int, int, int r, int g, int b) {
    return quint8(entries[find(r & rMask, g & gMask, b & bMask)].Index);
  });
  return reduced;
}

struct TCell {
  quint8 C[3];  // 4-bit red, green, blue
  int Count = 0;
  int Box = 0;
};

struct TBox {
  std::vector<int> Cells;
  qint64 Pixels = 0;
  int Low[3] = {0, 0, 0};
  int Extent[3] = {255, 255, 255};
};

void SortCells(std::vector<int>& a, const std::vector<TCell>& cells, int axis, int l, int r) {
  auto key = [&](int i) { return cells[a[i]].C[axis]; };
  if (r - l + 1 <= 7) {
    for (int k = l + 1; k <= r; ++k) {
      const int x = a[k];
      const int xk = cells[x].C[axis];
      int j = k - 1;
      while (j >= l && cells[a[j]].C[axis] >= xk) {
        a[j + 1] = a[j];
        --j;
      }
      a[j + 1] = x;
    }
    return;
  }
  int i = l, j = r;
  const int pivot = key((l + r) / 2);
  do {
    while (key(i) < pivot) ++i;
    while (key(j) > pivot) --j;
    if (i <= j) {
      std::swap(a[i], a[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (l < j) SortCells(a, cells, axis, l, j);
  if (i < r) SortCells(a, cells, axis, i, r);
}

TReduced ReduceMedianCut(const TWorkImage& work) {
  std::vector<TCell> cells(4096);
  for (int i = 0; i < 4096; ++i) {
    cells[i].C[0] = quint8(i >> 8);
    cells[i].C[1] = quint8((i >> 4) & 15);
    cells[i].C[2] = quint8(i & 15);
  }
  auto cellOf = [](int r, int g, int b) { return (r >> 4) * 256 + (g >> 4) * 16 + (b >> 4); };
  for (int y = 0; y < work.Height; ++y) {
    const quint8* row = work.Row24(y);
    for (int x = 0; x < work.Width; ++x)
      ++cells[cellOf(row[3 * x + 2], row[3 * x + 1], row[3 * x])].Count;
  }
  std::vector<TBox> boxes(1);
  for (int i = 0; i < 4096; ++i) {
    if (cells[i].Count == 0) continue;
    boxes[0].Cells.push_back(i);
    boxes[0].Pixels += cells[i].Count;
  }
  while (boxes.size() < 256) {
    int bestBox = -1, bestAxis = 0, bestExtent = -1;
    for (int b = 0; b < int(boxes.size()); ++b) {
      if (boxes[b].Cells.size() <= 1) continue;
      for (int axis = 0; axis < 3; ++axis)
        if (boxes[b].Extent[axis] > bestExtent) {
          bestExtent = boxes[b].Extent[axis];
          bestBox = b;
          bestAxis = axis;
        }
    }
    if (bestBox < 0) break;
    std::vector<int> sorted = boxes[bestBox].Cells;
    SortCells(sorted, cells, bestAxis, 0, int(sorted.size()) - 1);
    const qint64 total = boxes[bestBox].Pixels;
    qint64 running = cells[sorted[0]].Count;
    std::size_t first = 1;
    while (first + 1 < sorted.size() && 2 * (running + cells[sorted[first]].Count) <= total)
      running += cells[sorted[first++]].Count;
    TBox fresh;
    fresh.Cells.assign(sorted.begin() + qsizetype(first), sorted.end());
    fresh.Pixels = total - running;
    std::copy(std::begin(boxes[bestBox].Low), std::end(boxes[bestBox].Low), fresh.Low);
    std::copy(std::begin(boxes[bestBox].Extent), std::end(boxes[bestBox].Extent), fresh.Extent);
    const int upper = boxes[bestBox].Low[bestAxis] + boxes[bestBox].Extent[bestAxis];
    fresh.Low[bestAxis] = 16 * cells[fresh.Cells.front()].C[bestAxis];
    fresh.Extent[bestAxis] = upper - fresh.Low[bestAxis];
    TBox& old = boxes[bestBox];
    old.Cells.assign(sorted.begin(), sorted.begin() + qsizetype(first));
    old.Pixels = running;
    old.Extent[bestAxis] = 16 * cells[old.Cells.back()].C[bestAxis] - old.Low[bestAxis];
    boxes.push_back(std::move(fresh));
  }
  TReduced reduced;
  reduced.Palette.fill(qRgb(0, 0, 0));
  for (int k = 0; k < int(boxes.size()); ++k) {
    int channel[3];
    const int n = int(boxes[k].Cells.size());
    for (int axis = 0; axis < 3; ++axis) {
      int sum = 0;
      for (int c : boxes[k].Cells) sum += cells[c].C[axis];
      channel[axis] = n > 0 ? (16 * sum + 15) / n : 0;
    }
    if (channel[0] <= 16 && channel[1] <= 16 && channel[2] <= 16)
      channel[0] = channel[1] = channel[2] = 0;
    reduced.Palette[k] = qRgb(channel[0], channel[1], channel[2]);
    for (int c : boxes[k].Cells) cells[c].Box = k;
  }
  reduced.Important = int(boxes.size());
  reduced.Pixels = MapPixels(
      work, [&](int, int, int r, int g, int b) { return quint8(cells[cellOf(r, g, b)].Box); });
  return reduced;
}

TReduced ReduceFixed(const TWorkImage& work, TColorReduction method) {
  const TNearestTables& t = NearestTables();
  TReduced reduced;
  reduced.Palette.fill(qRgb(128, 128, 128));
  if (method == rmFixed7x8x4) {
    for (int r = 0; r < 7; ++r)
      for (int g = 0; g < 8; ++g)
        for (int b = 0; b < 4; ++b)
          reduced.Palette[r * 32 + g * 4 + b] = qRgb(kLevels7[r], kLevels8[g], kLevels4[b]);
    reduced.Important = 224;
    reduced.Pixels = MapPixels(work, [&](int, int, int r, int g, int b) {
      return quint8(t.Near7[r] * 32 + t.Near8[g] * 4 + t.Near4[b]);
    });
  } else {
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          reduced.Palette[r * 36 + g * 6 + b] = qRgb(kLevels6[r], kLevels6[g], kLevels6[b]);
    reduced.Important = 216;
    reduced.Pixels = MapPixels(work, [&](int, int, int r, int g, int b) {
      return quint8(t.Near6[r] * 36 + t.Near6[g] * 6 + t.Near6[b]);
    });
  }
  return reduced;
}

TReduced ReduceTripel(const TWorkImage& work) {
  TReduced reduced;
  reduced.Palette.fill(qRgb(0, 0, 0));
  for (int i = 0; i < 64; ++i) {
    reduced.Palette[i] = qRgb(4 * i, 0, 0);
    reduced.Palette[64 + i] = qRgb(0, 4 * i, 0);
    reduced.Palette[128 + i] = qRgb(0, 0, 4 * i);
  }
  reduced.Pixels = MapPixels(work, [](int row, int column, int r, int g, int b) {
    switch ((row + column) % 3) {
      case 0:
        return quint8(r / 4);
      case 1:
        return quint8(64 + g / 4);
      default:
        return quint8(128 + b / 4);
    }
  });
  return reduced;
}

TReduced ReduceGrayscale(const TWorkImage& work) {
  TReduced reduced;
  for (int i = 0; i < 256; ++i) reduced.Palette[i] = qRgb(i, i, i);
  reduced.Pixels = MapPixels(work, [](int, int, int r, int g, int b) {
    return quint8((77 * r + 150 * g + 29 * b) / 256);
  });
  return reduced;
}

QByteArray BitmapFile8(const TWorkImage& work, const TReduced& reduced) {
  TGIFBitmap bitmap;
  bitmap.Width = work.Width;
  bitmap.Height = work.Height;
  bitmap.BitsPerPixel = 8;
  bitmap.Palette = QList<QRgb>(reduced.Palette.begin(), reduced.Palette.end());
  bitmap.Pixels = QByteArray(reinterpret_cast<const char*>(reduced.Pixels.data()),
                             qsizetype(reduced.Pixels.size()));
  return GIFBitmapFile(bitmap, quint32(reduced.Important));
}

std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBytes(bytes);
  stream->SetPosition(0);
  return stream;
}

}  // namespace

TColorReduction DefaultColorReduction() { return defaultMethod; }
void SetDefaultColorReduction(TColorReduction method) { defaultMethod = method; }

void InitColorReductionTables() {
  TNearestTables& t = Tables();
  BuildNearest(kLevels4, t.Near4);
  BuildNearest(kLevels6, t.Near6);
  BuildNearest(kLevels7, t.Near7);
  BuildNearest(kLevels8, t.Near8);
  t.Built = true;
}

std::unique_ptr<TMemoryStream> ReduceBitmap(const TBitmap& bitmap, TPixelFormat target,
                                            TColorReduction method) {
  if (bitmap.Empty())
    throw EInvalidGraphic(QStringLiteral("Рисунок пуст: в нем нет точек для преобразования"));
  if (bitmap.PixelFormat() == target && method != rmGrayscale)
    return StreamOf(bitmap.SaveToBytes());
  if (target == pf1bit || target == pf4bit) {
    TBitmap copy;
    copy.Assign(bitmap);
    copy.SetPixelFormat(target);
    return StreamOf(copy.SaveToBytes());
  }
  if (target != pf8bit) {
    ReportNotImplemented();
  }
  const TWorkImage work = Work24(bitmap);
  TReduced reduced;
  switch (method) {
    case rmHistogram:
      reduced = ReduceHistogram(work);
      break;
    case rmMedianCut:
      reduced = ReduceMedianCut(work);
      break;
    case rmFixed7x8x4:
    case rmFixed6x6x6:
      reduced = ReduceFixed(work, method);
      break;
    case rmTripel:
      reduced = ReduceTripel(work);
      break;
    default:
      reduced = ReduceGrayscale(work);
      break;
  }
  return StreamOf(BitmapFile8(work, reduced));
}

}  // namespace quarnel
