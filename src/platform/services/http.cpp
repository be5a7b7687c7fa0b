// Building multipart forms for the HTTP interface.
#include "platform/services/http.h"

namespace ww::services {

// Appends one part per call and returns the same form so that calls chain; text and file bytes
// share the value field, with isFile telling them apart.
MultipartForm& MultipartForm::Add(std::string name, std::string value) {
  parts_.push_back({std::move(name), std::move(value), {}, {}, false});
  return *this;
}

MultipartForm& MultipartForm::AddFile(std::string name, std::string filename, std::string bytes,
                                      std::string contentType) {
  parts_.push_back({std::move(name), std::move(bytes), std::move(filename), std::move(contentType), true});
  return *this;
}

}  // namespace ww::services
