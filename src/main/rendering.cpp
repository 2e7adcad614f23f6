#include "main/rendering.h"

#include "toolkit/raster/tbitmap.h"

std::unique_ptr<TBitmap> CreateBackBuffer(std::int32_t width, std::int32_t height) {
  auto backBuffer = std::make_unique<TBitmap>(width, height);
  TCanvas& canvas = backBuffer->Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Rectangle(0, 0, backBuffer->Width(), backBuffer->Height());
  return backBuffer;
}

void DrawLayout(TCanvas& target, TBitmap& backBuffer, TRechtList& squares, TRechtList& overlaps,
                TCanvas& picture, std::vector<TFilledRect>& series) {
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Pen.Color = clGreen;
  canvas.Rectangle(0, 0, backBuffer.Width(), backBuffer.Height());

  // Squares, then records, each as TBaseRecht::Draw would draw it. Draw sets
  // a green pen of width 1 before every rectangle, so the whole series shares
  // that pen and is drawn in one pass that writes every pixel at most once.
  series.clear();
  for (TBaseRecht& square : squares.Items()) {
    square.SetColor(kSquareColor);
    series.push_back({square.Bounds(), square.Color()});
  }
  for (TBaseRecht& record : overlaps.Items()) {
    record.SetColor(kOverlapColor);
    series.push_back({record.Bounds(), record.Color()});
  }
  if (!series.empty()) {
    target.Pen.Width = 1;
    target.Pen.Color = clGreen;
    target.RectangleSeries(series);
  }

  picture.Draw(0, 0, backBuffer);
}

void BlankPicture(TBitmap& backBuffer, TCanvas& picture) {
  TCanvas& canvas = backBuffer.Canvas();
  canvas.Brush.Color = clBlack;
  canvas.Rectangle(0, 0, backBuffer.Width(), backBuffer.Height());
  picture.Draw(0, 0, backBuffer);
}
