// What a scenario's scenes download their texts and word lists from: by default a content server
// in this process over the repository's content folder, or another folder, or none at all.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/script/scenario_runner.h"
#include "servers/content/content_server.h"

namespace ww::app {

class ContentSource {
 public:
  // Registers the `content none|DIR` command and starts the server before the first open.
  ContentSource(script::ScenarioRunner& runner, std::filesystem::path defaultFolder);
  ~ContentSource();

 private:
  script::Outcome BeforeOpen();

  script::ScenarioRunner& runner_;
  std::filesystem::path folder_;
  bool none_ = false;
  std::unique_ptr<content::ContentServer> server_;
  std::filesystem::path serverData_;
};

}  // namespace ww::app
