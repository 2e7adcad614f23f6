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
    if (draw) Picture = std::make_unique<TBitmap>(kPictureWidth, kPictureHeight);
  }
  TCanvas* PictureCanvas() override { return Picture ? &Picture->Canvas() : nullptr; }
  void ShowBestTotal(std::int32_t total) override {
    Events.push_back("total " + std::to_string(total));
  }
  void ShowFinished() override { Events.push_back("finished"); }
  TOffspringParams ReadOffspringParams() override {
    Events.push_back("params");
    return params_;
  }

  std::vector<std::string> Events;
  std::unique_ptr<TBitmap> Picture;

 private:
  TOffspringParams params_;
};

}  // namespace rechtecke
