// The multipart/form-data reader: fields and files as a client library sends them, the
// liberties the format allows, and a reason for each way a body can be malformed.
#include "servers/content/multipart_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ww::content {
namespace {

using Outcome = FormReading::Outcome;

// Builds form bodies by hand and checks what ReadMultipartForm makes of them: first the outcome,
// then either the parts or the error text. Part writes a delimiter line, the headers, a blank line
// and the value, then the CR LF that belongs to the next delimiter and not to the value. It never
// writes the closing delimiter, so a caller appends "--b--" itself, or leaves it out to provoke
// that error.
std::string Part(const std::string& boundary, const std::string& headers, const std::string& value) {
  return "--" + boundary + "\r\n" + headers + "\r\n\r\n" + value + "\r\n";
}

TEST(MultipartForm, ReadsFieldsAndFilesAsSentWithTheLibertiesTheFormatAllows) {
  // The value holds a zero byte, a blank line and a line starting with two dashes, so a reader
  // that stops at any of them cuts the picture short. The length is passed explicitly because a
  // string built from the bare pointer would end at the zero byte.
  constexpr char kPicture[] = "\xFF\xD8\x00\r\n--not-the-boundary\r\n\r\n\xFF\xD9";
  const std::string picture(kPicture, sizeof kPicture - 1);
  const std::string body =
      "a preamble to ignore\r\n" +
      Part("a:b c", "Content-Disposition: form-data; name=\"checkType\"", "language") +
      Part("a:b c",
           "content-disposition: form-data; name=\"picture\"; filename=\"my \\\"cat\\\".jpg\""
           "\r\nContent-Type:  image/jpeg \r\nX-Other: ignored",
           picture) +
      "--a:b c  \t\r\nContent-Disposition: FORM-DATA ; name=empty\r\n\r\n\r\n" +
      "--a:b c--\r\nan epilogue to ignore";
  // The boundary has a colon and a space, so it must be quoted, and it follows another parameter.
  const FormReading reading =
      ReadMultipartForm("Multipart/Form-Data; charset=utf-8; boundary=\"a:b c\"", body);
  ASSERT_EQ(reading.outcome, Outcome::kForm) << reading.error;
  const std::vector<FormPart>& parts = reading.form.parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].name, "checkType");
  EXPECT_EQ(parts[0].value, "language");
  EXPECT_FALSE(parts[0].fileName);
  EXPECT_EQ(parts[1].name, "picture");
  EXPECT_EQ(parts[1].fileName, "my \"cat\".jpg");
  EXPECT_EQ(parts[1].contentType, "image/jpeg");
  EXPECT_EQ(parts[1].value, picture);
  EXPECT_EQ(parts[2].name, "empty");
  EXPECT_EQ(parts[2].value, "");
  // Find hands back a pointer into the form's own parts, and names match by exact case.
  EXPECT_EQ(reading.form.Find("picture"), &parts[1]);
  EXPECT_EQ(reading.form.Find("Picture"), nullptr);
}

TEST(MultipartForm, OnlyMultipartFormDataIsAForm) {
  // The last type only begins with multipart/form-data, so a prefix comparison would wrongly
  // accept it.
  for (const std::string type : {"application/x-www-form-urlencoded", "", "text/plain; boundary=x",
                                 "multipart/mixed; boundary=x", "multipart/form-datax; boundary=x"}) {
    EXPECT_EQ(ReadMultipartForm(type, "--x\r\n").outcome, Outcome::kNotMultipart) << type;
  }
}

TEST(MultipartForm, RefusesMalformedBodiesWithTheReason) {
  const std::string field = Part("b", "Content-Disposition: form-data; name=\"f\"", "v");
  std::string many;
  // The loop runs up to and including the limit, giving one part too many: 257 when the limit is
  // the 256 named in the expected message.
  for (std::size_t i = 0; i <= kMostFormParts; ++i) many += field;
  struct Case {
    std::string type;
    std::string body;
    std::string errorPart;
  };
  // The boundary of 71 characters is one past the longest allowed. In the "--bx" case the right
  // boundary is followed by another character, which must not pass for the delimiter of "b".
  const std::vector<Case> cases = {
      {"multipart/form-data", field + "--b--", "boundary is missing"},
      {"multipart/form-data; boundary=" + std::string(71, 'b'), "", "boundary is missing or not 1 to 70"},
      {"multipart/form-data; boundary=\"b", "", "boundary is missing"},
      {"multipart/form-data; boundary=b", "no delimiter at all", "holds no boundary"},
      {"multipart/form-data; boundary=b", field, "without its closing boundary"},
      {"multipart/form-data; boundary=b", "--b\r\nContent-Type: text/plain\r\n\r\nv\r\n--b--",
       "no Content-Disposition"},
      {"multipart/form-data; boundary=b", Part("b", "Content-Disposition: form-data", "v") + "--b--",
       "form-data with a name"},
      {"multipart/form-data; boundary=b", Part("b", "Content-Disposition: attachment; name=f", "v") + "--b--",
       "form-data with a name"},
      {"multipart/form-data; boundary=b", Part("b", "Content-Disposition form-data", "v") + "--b--",
       "not a header"},
      {"multipart/form-data; boundary=b",
       Part("b", "Content-Disposition: form-data; name=\"f", "v") + "--b--", "malformed value"},
      {"multipart/form-data; boundary=b", "--b\r\nContent-Disposition: form-data; name=f\r\n--b--",
       "no end of its headers"},
      {"multipart/form-data; boundary=b", "--bx\r\n" + field + "--b--", "does not end after the boundary"},
      {"multipart/form-data; boundary=b", many + "--b--", "more than 256 parts"},
  };
  for (const Case& c : cases) {
    const FormReading reading = ReadMultipartForm(c.type, c.body);
    EXPECT_EQ(reading.outcome, Outcome::kMalformed) << c.errorPart;
    EXPECT_NE(reading.error.find(c.errorPart), std::string::npos) << reading.error;
  }
}

}  // namespace
}  // namespace ww::content
