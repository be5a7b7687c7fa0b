// Request-line diagnosis for the content server's refusals.
#include "servers/content/request_line.h"

#include <algorithm>

namespace ww::content {
namespace {

// Finds the rule that a request line breaks, working from the outside in: first the line ending,
// then the split into three pieces, then method, target and version. DiagnoseRequestLine does the
// first two steps and passes the pieces to DiagnoseParts. The first fault found is the one
// reported, so each check can rely on those before it.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

RequestLineFault Malformed(std::string_view what) { return {"malformed request line: " + std::string(what)}; }

std::optional<RequestLineFault> DiagnoseParts(std::string_view method, std::string_view target,
                                              std::string_view version) {
  if (method.empty() || !std::all_of(method.begin(), method.end(), IsTokenChar))
    return Malformed("the method must be a token such as GET");
  if (target.empty() || std::any_of(target.begin(), target.end(), IsControl))
    return Malformed("the request target is empty or holds a control byte");
  // The length is tested first, so that indexes 5 to 7 exist. "HTTP/2" has six characters and is
  // malformed, while "HTTP/2.0" is well shaped and gets the unsupported answer below.
  const bool shaped = version.size() == 8 && version.starts_with("HTTP/") && IsDigit(version[5]) &&
                      version[6] == '.' && IsDigit(version[7]);
  if (!shaped) return Malformed("the version must be HTTP/1.1 or HTTP/1.0");
  if (version[5] != '1')
    return RequestLineFault{std::string(version) + " is not served here: use HTTP/1.1", true};
  return std::nullopt;
}

}  // namespace

std::optional<RequestLineFault> DiagnoseRequestLine(std::string_view head) {
  const std::size_t end = head.find('\n');
  if (end == std::string_view::npos) return Malformed("it does not end");
  if (end == 0 || head[end - 1] != '\r') return Malformed("it must end in CR LF");
  const std::string_view line = head.substr(0, end - 1);
  if (line.empty()) return Malformed("it is empty");
  const std::size_t first = line.find(' ');
  // In "GET / HTTP/1.1" first is 3 and second is 5, which leaves the one byte at 4 as the target.
  // Without a first space, npos carries over, so one test below covers both missing parts.
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos)
    return Malformed("it must be METHOD TARGET HTTP/1.1, and this one lacks a part");
  if (line.find(' ', second + 1) != std::string_view::npos || second == first + 1)
    return Malformed("its three parts must be split by single spaces");
  return DiagnoseParts(line.substr(0, first), line.substr(first + 1, second - first - 1),
                       line.substr(second + 1));
}

}  // namespace ww::content
