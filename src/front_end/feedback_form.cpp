// The form checks what the server would refuse before it sends, so that a player sees the reason
// at once and in his own language; what only the server knows (too many messages) comes back.
#include "front_end/feedback_form.h"

#include "platform/codec/utf8.h"
#include "platform/core/app.h"
#include "platform/services/deployment.h"

namespace ww::front_end {
namespace {

constexpr int kTooOften = 429;

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

FeedbackForm::FeedbackForm(ui::Canvas& canvas, const text::Localization& localization)
    : canvas_(canvas),
      localization_(localization),
      input_(canvas.Require<ui::InputField>("feedbackInput")),
      message_(canvas.Require<ui::Label>("feedbackMessageText")),
      sendButton_(canvas.Require<ui::Button>("SendFeedbackButton")) {}

void FeedbackForm::Awake() {
  canvas_.OnClick("SendFeedbackButton", [this] { SendFeedbackButton(); });
  // A message stays until the player writes again or opens the panel anew.
  input_.onValueChanged.push_back([this](const std::string&) { message_.SetActive(false); });
  canvas_.OnClick("feedbackButton", [this] { message_.SetActive(false); });
}

void FeedbackForm::SendFeedbackButton() {
  if (sending_) return;
  if (IsBlank(input_.text)) return Say("feedbackEmptyString");
  if (codec::CodepointCount(input_.text) > kMaximumCharacters) return Say("feedbackTooLongString");
  auto* http = app().services().Find<services::Http>();
  const auto* deployment = app().services().Find<services::Deployment>();
  if (!http || !deployment) return Say("feedbackFailedString");
  sendButton_.interactable = false;
  sending_ =
      http->Post(deployment->contentUrl + "feedback.php", services::MultipartForm().Add("text", input_.text),
                 [this](const services::HttpResponse& response) { Answered(response); });
}

void FeedbackForm::Answered(const services::HttpResponse& response) {
  sending_.reset();
  sendButton_.interactable = true;
  if (response.ok()) {
    input_.text.clear();
    return Say("feedbackThanksString");
  }
  Log("feedback not sent: " + response.error + (response.body.empty() ? "" : " (" + response.body + ")"));
  Say(response.status == kTooOften ? "feedbackTooOftenString" : "feedbackFailedString");
}

void FeedbackForm::Say(const char* field) {
  message_.text = localization_.Text(field);
  message_.SetActive(true);
}

void FeedbackForm::Reflect(core::Fields& fields) const {
  Behaviour::Reflect(fields);
  fields.Add("sending", sending_ != nullptr);
}

}  // namespace ww::front_end
