// The feedback panel's form: the player writes a message and sends it to the content server's
// "feedback.php"; the panel thanks the player, or says why the message was not taken.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/services/http.h"
#include "platform/ui/canvas.h"
#include "text/localization.h"

namespace ww::front_end {

class FeedbackForm : public core::Behaviour {
 public:
  static constexpr const char* kObjectName = "FeedbackForm";
  static constexpr std::size_t kMaximumCharacters = 2000;  // as the server takes

  FeedbackForm(ui::Canvas& canvas, const text::Localization& localization);

  void Awake() override;
  void Reflect(core::Fields& fields) const override;

  // The send button.
  void SendFeedbackButton();

 private:
  void Say(const char* field);
  void Answered(const services::HttpResponse& response);

  ui::Canvas& canvas_;
  const text::Localization& localization_;
  ui::InputField& input_;
  ui::Label& message_;
  ui::Button& sendButton_;
  services::HttpHandle sending_;
};

}  // namespace ww::front_end
