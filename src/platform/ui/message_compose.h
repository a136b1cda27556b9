#pragma once

#include "platform/ui/view_controller.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

class MFMessageComposeViewController;

enum class MessageComposeResult {
    Cancelled = 0,
    Sent = 1,
    Failed = 2,
};

class MFMessageComposeViewControllerDelegate {
public:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&, MessageComposeResult)
    {
    }
};

// The text-message composer. This machine sends no texts: canSendText()
// answers the setting "canSendText" (no by default), and a message "sent"
// here is only recorded (sentMessages), so tests and the terminal can see
// what a person would have sent. Main thread.
class MFMessageComposeViewController : public UIViewController {
public:
    struct Message {
        std::vector<std::string> recipients;
        std::string body;
    };

    static bool canSendText();
    static std::vector<Message> sentMessages();
    static void clearSentMessages();

    const std::vector<std::string>& recipients() const { return m_message.recipients; }
    void setRecipients(std::vector<std::string> recipients) { m_message.recipients = std::move(recipients); }
    const std::string& body() const { return m_message.body; }
    void setBody(std::string body) { m_message.body = std::move(body); }
    void setMessageComposeDelegate(std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // The person taps send: recorded and reported Sent, or Failed when this
    // machine cannot send texts.
    void send();
    void cancel();

    std::string className() const override { return "MFMessageComposeViewController"; }

private:
    void finish(MessageComposeResult result);

    Message m_message;
    std::weak_ptr<MFMessageComposeViewControllerDelegate> m_delegate;
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::MessageComposeResult;
}
