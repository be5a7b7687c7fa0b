// The multipart/form-data reader: header parameters, boundaries, part headers.
#include "servers/content/multipart_form.h"

#include <algorithm>
#include <utility>

namespace ww::content {
namespace {

// Splits a form body at its boundary lines and turns each piece into a part whose value is a view
// into that body, so the body must outlive the result. ReadMultipartForm takes the boundary from
// the Content-Type, finds the first delimiter and hands over to ReadParts, which cuts out one part
// at a time and lets ReadPartHead read its header lines. Both the request's type and the part
// headers go through ParseHeaderValue. Inside a part, errors travel up as text, and an empty
// string means success.
constexpr std::string_view kCrlf = "\r\n";
constexpr std::size_t kMostBoundaryBytes = 70;

// A header value and its parameters: `value; key=token; key="quoted \" text"`.
struct HeaderValue {
  std::string_view value;
  std::vector<std::pair<std::string, std::string>> parameters;  // keys lower-cased
  // Keys compare exactly, so the caller passes them in lower case. When a key is repeated, the
  // first one counts.
  const std::string* Parameter(std::string_view key) const {
    for (const auto& [name, text] : parameters) {
      if (name == key) return &text;
    }
    return nullptr;
  }
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

void SkipSpace(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

std::string_view Trimmed(std::string_view text) {
  SkipSpace(text);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Moves text past the token. When the first character is not a token character, the result is
// empty and text stays where it was, which TakeParameter reports as a failure.
std::string_view TakeToken(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && IsTokenChar(text[length])) ++length;
  std::string_view token = text.substr(0, length);
  text.remove_prefix(length);
  return token;
}

// A quoted string with backslash escapes; false when it does not end or holds a control byte.
bool TakeQuoted(std::string_view& text, std::string& out) {
  // Starts at 1 because the caller has already seen the opening quote at 0. Text moves on only
  // once the closing quote is found.
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    // An escape stands for the byte after it, so an escaped quote is added to the value instead of
    // ending it. The control check below applies to the escaped byte as well.
    if (c == '\\' && i + 1 < text.size()) c = text[++i];
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return false;
    out += c;
  }
  return false;
}

// Expects text to start at the key. No space may stand around the "=", and an empty value has to
// be quoted: a="" passes, a= does not.
bool TakeParameter(std::string_view& text, HeaderValue& header) {
  std::string_view key = TakeToken(text);
  if (key.empty() || !text.starts_with('=')) return false;
  text.remove_prefix(1);
  std::string value;
  if (text.starts_with('"')) {
    if (!TakeQuoted(text, value)) return false;
  } else {
    value = TakeToken(text);
    if (value.empty()) return false;
  }
  std::string name(key);
  std::transform(name.begin(), name.end(), name.begin(), Lower);
  header.parameters.emplace_back(std::move(name), std::move(value));
  return true;
}

// False when the parameters are malformed; the value is set all the same.
bool ParseHeaderValue(std::string_view text, HeaderValue& header) {
  const std::size_t semicolon = text.find(';');
  header.value = Trimmed(text.substr(0, semicolon));
  // Keeps the semicolon at the front, so that the loop meets every parameter in the same shape, a
  // ";" followed by key=value.
  text = semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon);
  for (;;) {
    SkipSpace(text);
    if (text.empty()) return true;
    if (text.front() != ';') return false;
    text.remove_prefix(1);
    SkipSpace(text);
    if (text.empty()) return true;  // a trailing ";" is harmless
    if (!TakeParameter(text, header)) return false;
  }
}

bool IsBoundary(std::string_view boundary) {
  if (boundary.empty() || boundary.size() > kMostBoundaryBytes || boundary.back() == ' ') return false;
  return std::all_of(boundary.begin(), boundary.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
  });
}

// Reads one part's header lines up to the empty line; the part's name, file name and type.
std::string ReadPartHead(std::string_view head, FormPart& part) {
  bool disposition = false;
  while (!head.empty()) {
    const std::size_t end = head.find(kCrlf);
    std::string_view line = head.substr(0, end);
    // The last line has no CR LF of its own, because ReadParts cuts the head just before the empty
    // line that ends it.
    head = end == std::string_view::npos ? std::string_view{} : head.substr(end + 2);
    const std::size_t colon = line.find(':');
    std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() ||
        !std::all_of(name.begin(), name.end(), IsTokenChar))
      return "a part header line is not a header";
    HeaderValue value;
    if (!ParseHeaderValue(line.substr(colon + 1), value)) return "a part header has a malformed value";
    // Kept with its parameters, so "text/plain; charset=utf-8" stays whole.
    if (EqualsIgnoringCase(name, "Content-Type")) part.contentType = Trimmed(line.substr(colon + 1));
    // Headers other than these two only have to parse; their contents are dropped.
    if (!EqualsIgnoringCase(name, "Content-Disposition")) continue;
    const std::string* field = value.Parameter("name");
    if (!EqualsIgnoringCase(value.value, "form-data") || !field) return "a part is not form-data with a name";
    disposition = true;
    part.name = *field;
    // Set for filename="" too, so that a file field left empty still differs from a plain field.
    if (const std::string* file = value.Parameter("filename")) part.fileName = *file;
  }
  if (!disposition) return "a part has no Content-Disposition";
  return {};
}

// Reads the parts that follow the first delimiter, which starts at `at`.
std::string ReadParts(std::string_view body, std::string_view delimiter, std::size_t at,
                      MultipartForm& form) {
  // The CR LF before a delimiter belongs to the delimiter, not to the value it ends.
  const std::string nextDelimiter = std::string(kCrlf) + std::string(delimiter);
  for (;;) {
    // At the top of each turn, at stands on the first dash of a delimiter.
    at += delimiter.size();
    if (body.substr(at, 2) == "--") return {};  // the close delimiter; what follows is ignored
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
    if (body.substr(at, 2) != kCrlf) return "a boundary line does not end after the boundary";
    at += 2;
    const std::size_t next = body.find(nextDelimiter, at);
    if (next == std::string_view::npos) return "the form ends without its closing boundary";
    const bool headless = body.substr(at, 2) == kCrlf;
    const std::size_t headEnd = headless ? at : body.find("\r\n\r\n", at);
    // The value starts 4 bytes after headEnd, past CR LF CR LF, or 2 bytes after it when the part
    // opens with the empty line. A missing end stays npos, the largest value, so the next test
    // refuses it together with a head that ends only beyond the next delimiter. An empty value
    // makes valueStart equal to next, which passes.
    const std::size_t valueStart = headEnd == std::string_view::npos ? headEnd : headEnd + (headless ? 2 : 4);
    if (valueStart > next) return "a part has no end of its headers";
    // Tested before the part is read, so the 257th part ends the reading.
    if (form.parts.size() == kMostFormParts) return "more than " + std::to_string(kMostFormParts) + " parts";
    FormPart part;
    if (std::string error = ReadPartHead(body.substr(at, headEnd - at), part); !error.empty()) return error;
    part.value = body.substr(valueStart, next - valueStart);
    form.parts.push_back(std::move(part));
    // Steps over the CR LF of nextDelimiter, back onto the dashes.
    at = next + 2;
  }
}

}  // namespace

const FormPart* MultipartForm::Find(std::string_view name) const {
  for (const FormPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

FormReading ReadMultipartForm(std::string_view contentType, std::string_view body) {
  FormReading reading;
  HeaderValue type;
  // The result is only used once the type is known: a different type with bad parameters is still
  // kNotMultipart, while multipart/form-data with bad parameters is malformed.
  const bool parameters = ParseHeaderValue(contentType, type);
  if (!EqualsIgnoringCase(type.value, "multipart/form-data")) {
    reading.outcome = FormReading::Outcome::kNotMultipart;
    return reading;
  }
  const std::string* boundary = type.Parameter("boundary");
  if (!parameters || !boundary || !IsBoundary(*boundary)) {
    reading.error = "the form's boundary is missing or not 1 to 70 allowed characters";
    return reading;
  }
  const std::string delimiter = "--" + *boundary;
  std::size_t first = body.starts_with(delimiter) ? 0 : body.find(std::string(kCrlf) + delimiter);
  if (first == std::string_view::npos) {
    reading.error = "the body holds no boundary of the form";
    return reading;
  }
  if (first != 0) first += kCrlf.size();
  reading.error = ReadParts(body, delimiter, first, reading.form);
  // The outcome starts as kMalformed, so only success has to set it. After a fault, the form may
  // still hold the parts read before it.
  if (reading.error.empty()) reading.outcome = FormReading::Outcome::kForm;
  return reading;
}

}  // namespace ww::content
