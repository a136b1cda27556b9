/*
 * Records messages in a process-wide list instead of sending them, and reports the outcome to the
 * delegate. Both send() and cancel() end in finish(), which tells the delegate Sent, Failed or
 * Cancelled; only a Sent message enters the list.
 */
#include "platform/ui/message_compose.h"

#include "platform/foundation/settings.h"

#include <mutex>

namespace sprout::platform {

namespace {

std::mutex s_messageComposeMutex;
std::vector<MFMessageComposeViewController::Message> s_messageComposeSent;  // guarded by s_messageComposeMutex

}

bool MFMessageComposeViewController::canSendText()
{
    // An unset setting or another spelling, such as "yes", counts as no.
    std::string value = Settings::shared().value("canSendText", "");
    return value == "1" || value == "true" || value == "YES";
}

std::vector<MFMessageComposeViewController::Message> MFMessageComposeViewController::sentMessages()
{
    std::lock_guard lock(s_messageComposeMutex);
    return s_messageComposeSent;
}

void MFMessageComposeViewController::clearSentMessages()
{
    std::lock_guard lock(s_messageComposeMutex);
    s_messageComposeSent.clear();
}

void MFMessageComposeViewController::send()
{
    if (!canSendText()) {
        finish(MessageComposeResult::Failed);
        return;
    }
    {
        // The inner scope releases the mutex before finish(), so a delegate may call
        // sentMessages() without deadlocking.
        std::lock_guard lock(s_messageComposeMutex);
        s_messageComposeSent.push_back(m_message);
    }
    finish(MessageComposeResult::Sent);
}

void MFMessageComposeViewController::cancel()
{
    finish(MessageComposeResult::Cancelled);
}

void MFMessageComposeViewController::finish(MessageComposeResult result)
{
    if (auto delegate = m_delegate.lock())
        delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

}
