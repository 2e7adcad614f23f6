#include "page_window.h"

namespace rechtecke::web {

namespace {

std::unique_ptr<TPage> page = std::make_unique<TPage>();

}  // namespace

TPage& Page() {
  return *page;
}

TPage& NewPage() {
  page = std::make_unique<TPage>();
  return *page;
}

val FieldError(const char* field, const std::string& text, std::int64_t lo, std::int64_t hi) {
  val e = val::object();
  e.set("field", std::string(field));
  e.set("min", static_cast<double>(lo));
  e.set("max", static_cast<double>(hi));
  e.set("text", Shown(text));
  e.set("leadingZero", HasLeadingZero(text));
  return e;
}

}  // namespace rechtecke::web
