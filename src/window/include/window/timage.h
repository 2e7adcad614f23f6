#pragma once

#include <QWidget>
#include <memory>

namespace rechtecke {

class TBitmap;
class TCanvas;

// A picture control that keeps a picture of its own: the first request for
// its canvas creates a bitmap of the control's size; from then on the control
// shows that bitmap, whole, and repaints itself from it. Until then it paints
// nothing and whatever lies behind it shows.
class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent);
  ~TImage() override;

  TCanvas& Canvas();
  // The picture, or nullptr before the first canvas request.
  const TBitmap* Picture() const { return picture_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<TBitmap> picture_;
};

}  // namespace rechtecke
