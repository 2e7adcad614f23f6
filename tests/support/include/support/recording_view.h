#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/parameters.h"
#include "engine/search.h"
#include "toolkit/raster/tbitmap.h"

namespace rechtecke {

// A view that records what a generation step shows, in order: "params" when
// breeding reads its parameters, "total N", "finished". It draws into a
// picture of the window's size unless told not to.
class TRecordingView : public TSearchView {
 public:
  explicit TRecordingView(TOffspringParams params, bool draw = true) : params_(params) {
    if (draw) picture = std::make_unique<TBitmap>(kPictureWidth, kPictureHeight);
  }
  TCanvas* PictureCanvas() override { return picture ? &picture->Canvas() : nullptr; }
  void ShowBestTotal(std::int32_t total) override {
    events.push_back("total " + std::to_string(total));
  }
  void ShowFinished() override { events.push_back("finished"); }
  TOffspringParams ReadOffspringParams() override {
    events.push_back("params");
    return params_;
  }

  std::vector<std::string> events;
  std::unique_ptr<TBitmap> picture;

 private:
  TOffspringParams params_;
};

}  // namespace rechtecke
