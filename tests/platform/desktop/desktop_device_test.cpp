// The desktop device and browser: locales name their language, and only web addresses reach the
// opener, which is started without a shell.
#include <gtest/gtest.h>

#include "platform/desktop/desktop_device.h"
#include "platform/desktop/xdg_browser.h"

namespace ww::desktop {
namespace {

// Tests the helpers between the desktop and the system: LanguageName turns a locale into an
// English language name, IsOpenableUrl decides which addresses may be opened, and XdgBrowser
// applies that check before it starts an opener program. Locales count by their language part
// alone, so region and encoding make no difference, and an unknown, empty or "C" locale gives
// English. Both tables run without starting a process.
TEST(DesktopDeviceTest, LocalesNameTheirLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"hu_HU.UTF-8", "Hungarian"},
                                                       {"en", "English"},
                                                       {"pt-BR", "Portuguese"},
                                                       {"zh_TW", "Chinese"},
                                                       {"fa", "Persian"},
                                                       {"xx", "English"},
                                                       {"", "English"},
                                                       {"C.UTF-8", "English"}};
  for (const auto& [locale, name] : cases) EXPECT_EQ(LanguageName(locale), name) << locale;
}

TEST(XdgBrowserTest, OnlyWebAddressesOpen) {
  // The scheme may be in capitals but must be http or https with something after it. A space or
  // line break anywhere refuses the address, and "--help" is refused because an opener could take
  // it for an option.
  const std::pair<const char*, bool> cases[] = {{"https://example.org/privacy", true},
                                                {"HTTP://example.org/a?b=c&d", true},
                                                {"https://", false},
                                                {"file:///etc/passwd", false},
                                                {"--help", false},
                                                {"https://example.org/a b", false},
                                                {"https://example.org/\n", false},
                                                {"javascript:alert(1)", false}};
  for (const auto& [url, openable] : cases) EXPECT_EQ(IsOpenableUrl(url), openable) << url;
}

TEST(XdgBrowserTest, RefusalsAndAMissingOpenerAreLoggedInOneLine) {
  core::Log log;
  core::LogRecorder recorder(log);
  // No program of this name is expected to exist, so starting it fails and no real browser opens
  // during the test.
  XdgBrowser browser(log, "wordward-no-such-opener");
  browser.Open("file:///etc/passwd");
  // This address passes the check, so it gets as far as the failing start, while the one before it
  // stops at the refusal.
  browser.Open("https://example.org/");
  // A failed start must not be counted as a running opener.
  EXPECT_EQ(browser.Running(), 0u);
  // Exactly one line for each call; the size is asserted first because the checks below index into
  // the lines.
  ASSERT_EQ(recorder.lines().size(), 2u);
  EXPECT_NE(recorder.lines()[0].find("refused"), std::string::npos);
  EXPECT_NE(recorder.lines()[1].find("cannot start wordward-no-such-opener"), std::string::npos);
}

}  // namespace
}  // namespace ww::desktop
