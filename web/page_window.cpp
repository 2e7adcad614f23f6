/*
 * Owns the one live page and lends references to it; NewPage destroys the previous page, so a
 * reference taken before it must not be used afterwards.
 */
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
  return val(TFieldError{field, static_cast<double>(lo), static_cast<double>(hi), Shown(text),
                         HasLeadingZero(text)});
}

}  // namespace rechtecke::web
