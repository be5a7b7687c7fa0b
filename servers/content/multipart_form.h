// Reading a multipart/form-data request body in place: the fields and files of a form as views
// into the body, or the reason it is not a form or not a well-formed one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ww::content {

struct FormPart {
  std::string name;
  std::optional<std::string> fileName;  // set for a file field, possibly empty
  std::string contentType;              // the part's own, empty when it names none
  std::string_view value;               // into the body the form was read from
};

struct MultipartForm {
  std::vector<FormPart> parts;  // in the order sent
  // The first part of that name, or nullptr.
  const FormPart* Find(std::string_view name) const;
};

struct FormReading {
  enum class Outcome { kForm, kNotMultipart, kMalformed };
  Outcome outcome = Outcome::kMalformed;
  MultipartForm form;  // for kForm
  std::string error;   // for kMalformed: what is wrong, for the reply
};

// More parts than this are refused: no form of ours has more than a handful, and each part costs
// an entry however small the body.
inline constexpr std::size_t kMostFormParts = 256;

// contentType is the request's Content-Type; kNotMultipart unless it is multipart/form-data.
FormReading ReadMultipartForm(std::string_view contentType, std::string_view body);

}  // namespace ww::content
