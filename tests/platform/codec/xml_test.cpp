// XML parsing errors with positions, saving with a declaration, and getters with fallbacks.
#include "platform/codec/xml.h"

#include <gtest/gtest.h>

namespace ww::codec {
namespace {

// Covers the way from text to values and back: ParseXml yields either a document or an error,
// ChildText, AttributeText and AttributeInt read from its nodes, and SaveXml writes a document out
// again. The getters take a fallback for what is absent, and an element that is present but empty
// still gives its own empty text. Callers must test the parse result before they touch the
// document, since a failed parse holds none.
TEST(Xml, ParsesAndReadsValues) {
  const XmlParse parse = ParseXml(
      "<?xml version=\"1.0\"?><words lang=\"hu\" count=\"3\"><word>tűz</word><empty/>"
      "<escaped>a &amp; b</escaped></words>");
  ASSERT_TRUE(parse) << parse.error;
  EXPECT_TRUE(parse.error.empty());
  const pugi::xml_node root = parse.document->child("words");
  EXPECT_EQ(ChildText(root, "word"), "tűz");
  EXPECT_EQ(ChildText(root, "escaped"), "a & b");
  EXPECT_EQ(ChildText(root, "empty", "fallback"), "");
  EXPECT_EQ(ChildText(root, "missing", "fallback"), "fallback");
  EXPECT_EQ(AttributeText(root, "lang", "en"), "hu");
  EXPECT_EQ(AttributeText(root, "missing", "en"), "en");
}

TEST(Xml, ErrorsSayWhereAndNeverThrow) {
  struct Case {
    const char* text;
    const char* where;
  };
  // Lines and columns count from 1. In "<a><b></a>" column 9 is the name in the closing tag that
  // does not match, and in the third case the c of "</c>" stands after two spaces and two signs,
  // at column 5.
  const Case cases[] = {
      {"", "line 1, column 1"},
      {"<a><b></a>", "line 1, column 9"},
      {"<a>\n  <b>\n  </c>\n</a>", "line 3, column 5"},
      {"<a attr=noquotes/>", "line 1, column 9"},
  };
  for (const Case& c : cases) {
    const XmlParse parse = ParseXml(c.text);
    EXPECT_FALSE(parse) << c.text;
    EXPECT_FALSE(parse.document.has_value());
    EXPECT_NE(parse.error.find(c.where), std::string::npos) << c.text << " -> " << parse.error;
  }
}

TEST(Xml, AttributeIntFallsBackUnlessWholeInteger) {
  struct Case {
    const char* value;
    int expected;
  };
  // The whole value must be one integer that fits an int: trailing letters, a leading space, a
  // fraction or 99999999999 each give the fallback. The fallback -1 is not among the valid values,
  // so the two cannot be confused.
  const Case cases[] = {
      {"42", 42}, {"-7", -7}, {"0", 0}, {"12abc", -1}, {"", -1}, {" 5", -1}, {"99999999999", -1}, {"3.5", -1},
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    document.append_child("n").append_attribute("v") = c.value;
    EXPECT_EQ(AttributeInt(document.child("n"), "v", -1), c.expected) << '"' << c.value << '"';
  }
  pugi::xml_document document;
  // Here the attribute is missing altogether, which falls back in the same way as an unreadable
  // one.
  EXPECT_EQ(AttributeInt(document.append_child("n"), "v", 9), 9);
}

TEST(Xml, SaveWritesDeclarationIndentAndUtf8) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("table");
  root.append_attribute("name") = "ő & ű";
  root.append_child("entry").text() = "Ödön <3";
  const std::string saved = SaveXml(document);
  EXPECT_EQ(saved,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<table name=\"ő &amp; ű\">\n"
            "  <entry>Ödön &lt;3</entry>\n"
            "</table>\n");
  // Parsing the output again shows that the escapes turn back into the original text.
  const XmlParse reparsed = ParseXml(saved);
  ASSERT_TRUE(reparsed) << reparsed.error;
  EXPECT_EQ(ChildText(reparsed.document->child("table"), "entry"), "Ödön <3");
}

// parse_declaration keeps the declaration as a node, which pugixml drops by default. SaveXml must
// then not add its own: the capital "UTF-8" in the output shows that the parsed one was used, as
// its own is in lower case.
TEST(Xml, SaveKeepsAParsedDeclarationOnce) {
  const XmlParse parse = ParseXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
                                  pugi::parse_default | pugi::parse_declaration);
  ASSERT_TRUE(parse) << parse.error;
  EXPECT_EQ(SaveXml(*parse.document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a />\n");
}

}  // namespace
}  // namespace ww::codec
