// The addresses of the deployment the game talks to, set from flags or the settings file.
#pragma once

#include <string>

#include "platform/core/service.h"

namespace ww::services {

class Deployment : public core::Service {
 public:
  // Base of every content-server address: scheme, host and folder, ending in "/".
  std::string contentUrl = "http://127.0.0.1:8480/";
  std::string realtimeUrl = "ws://127.0.0.1:8490/";
  std::string privacyPolicyUrl;
  std::string termsUrl;
  // Offers the account screen's test profiles, for trying online play with several windows.
  bool testProfiles = false;
};

}  // namespace ww::services
