// The scenario runner's content server, started on a free loopback port when a scene first opens.
#include "app/content_source.h"

#include <unistd.h>

#include "platform/services/deployment.h"

namespace ww::app {

// Decides which content server the scenes use and writes its address into the deployment before a
// scene opens. The content command only stores the choice; BeforeOpen, run as the runner's open
// hook, acts on it, taking a given address first, then none, then a folder. The in-process server
// starts at the first open that needs it and is then reused. The runner is held by reference and
// must outlive this object.
ContentSource::ContentSource(script::ScenarioRunner& runner, std::filesystem::path defaultFolder)
    : runner_(runner), folder_(std::move(defaultFolder)) {
  runner_.AddCommand("content", 1, 2, [this](const script::Command& c) {
    if (server_) return script::Outcome::Bad("content must come before the first open");
    const bool url = c.words[1].text == "url";
    // Three words are allowed only with url, and url needs all three: "content url" alone and
    // "content DIR extra" are both refused.
    if (url != (c.words.size() == 3)) return script::Outcome::Bad("content takes none, DIR or url URL");
    none_ = c.words[1].text == "none";
    url_ = url ? c.words[2].text : std::string();
    if (!none_ && !url) folder_ = c.words[1].text;
    return script::Outcome::Ok();
  });
  runner_.AddOpenHook([this] { return BeforeOpen(); });
}

ContentSource::~ContentSource() {
  // The server stops before its data folder is deleted, so it is not writing there meanwhile. The
  // error code keeps a failed removal from throwing out of the destructor.
  if (server_) server_->Stop();
  std::error_code ignored;
  if (!serverData_.empty()) std::filesystem::remove_all(serverData_, ignored);
}

script::Outcome ContentSource::BeforeOpen() {
  auto& deployment = runner_.app().Get<services::Deployment>();
  if (!url_.empty()) {
    deployment.contentUrl = url_;
    return script::Outcome::Ok();
  }
  if (none_) {
    // Nothing answers on port 1: every check fails at once and the scene goes on with what it has.
    deployment.contentUrl = "http://127.0.0.1:1/";
    return script::Outcome::Ok();
  }
  if (folder_.empty())
    return script::Outcome::Failed(
        "no content folder found; give --content DIR, content DIR or content none");
  if (!server_) {
    std::string pattern = (std::filesystem::temp_directory_path() / "wordward-content-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    if (!mkdtemp(pattern.data()))
      return script::Outcome::Failed("cannot make a folder for the content server");
    serverData_ = pattern;
    content::ServerSettings settings;
    settings.contentDir = folder_;
    settings.dataDir = serverData_;
    settings.port = 0;
    server_ = std::make_unique<content::ContentServer>(settings, [this](std::string_view line) {
      runner_.app().log().Line("content server: " + std::string(line));
    });
    if (!server_->Start())
      return script::Outcome::Failed("the content server over " + folder_.string() + " did not start");
  }
  // Set at every open, and read only after Start, since the port is chosen there.
  deployment.contentUrl = server_->baseUrl();
  return script::Outcome::Ok();
}

}  // namespace ww::app
