// Fuzzes the content server's multipart/form-data reader. The input's first line is the
// boundary, the rest the body. Every value must lie inside the body it was read from, the parts
// must stay within their bound, and a refusal must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "servers/content/multipart_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string type = "multipart/form-data; boundary=" + std::string(input.substr(0, newline));
  const std::string body(input.substr(newline + 1));
  const ww::content::FormReading reading = ww::content::ReadMultipartForm(type, body);
  using Outcome = ww::content::FormReading::Outcome;
  if (reading.outcome == Outcome::kMalformed && reading.error.empty()) std::abort();
  if (reading.outcome != Outcome::kForm) return 0;
  if (reading.form.parts.size() > ww::content::kMostFormParts) std::abort();
  for (const ww::content::FormPart& part : reading.form.parts) {
    if (part.value.data() < body.data() || part.value.data() + part.value.size() > body.data() + body.size())
      std::abort();
  }
  return 0;
}
