// The link parser of the page and rechtecke-trace: any text is read or
// refused with std::invalid_argument; a refusal is one line of valid UTF-8
// without a control character (it is shown on the page and written to a
// terminal); what is read, written back as a query, reads back the same.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common.h"
#include "form/link.h"

using namespace rechtecke;

namespace {

// Valid UTF-8 with no C0, DEL or C1 control character.
bool SafeToShow(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xC2) || c > 0xF4) return false;
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const TLink link = ParseLink(text);
    const std::string query = LinkQuery(link);
    Require(ParseLink(query) == link);
    Require(ParseLink("file:///rechtecke.html?" + query) == link);
    Require(LinkQuery(ParseLink(query)) == query);
  } catch (const std::invalid_argument& e) {
    const std::string why = e.what();
    Require(!why.empty() && SafeToShow(why));
  }
  return 0;
}
