// What a scenario's scenes download their texts and word lists from and run their accounts on: by
// default a content server in this process over the repository's content folder, or another folder,
// a server at another address, or none at all.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/script/scenario_runner.h"
#include "servers/content/content_server.h"

namespace ww::app {

class ContentSource {
 public:
  // Registers the `content none|DIR|url URL` command and starts the server before the first open.
  ContentSource(script::ScenarioRunner& runner, std::filesystem::path defaultFolder);
  ~ContentSource();

 private:
  script::Outcome BeforeOpen();

  script::ScenarioRunner& runner_;
  std::filesystem::path folder_;
  bool none_ = false;
  std::string url_;  // another server every device talks to, started by whoever runs the script
  std::unique_ptr<content::ContentServer> server_;
  std::filesystem::path serverData_;
};

}  // namespace ww::app
