/*
 * Takes share requests for three clients, keeps a full copy of each and answers from flags that
 * say which client is installed. A send writes a short log line first, then stores the request and
 * picks the answer under one lock. The request getters return copies, so a caller can read them
 * while other threads go on sending.
 */
#include "platform/vendor/share_clients.h"

namespace sprout::platform {

ShareClients& ShareClients::shared()
{
    static ShareClients clients;
    return clients;
}

bool ShareClients::sendWeChat(const WeChatSendRequest& request)
{
    m_log.add("WeChat send scene " + std::to_string(request.scene) + (request.bText ? " text" : " web"));
    std::lock_guard lock(m_mutex);
    // Stored before the answer is chosen, so a request that was not handed over can still be read
    // back.
    m_weChat.push_back(request);
    return m_weChatInstalled;
}

int ShareClients::sendQQ(const QQSendRequest& request)
{
    m_log.add(std::string(request.toQzone ? "Qzone" : "QQ") + " send" + (request.isText ? " text" : " news"));
    std::lock_guard lock(m_mutex);
    m_qq.push_back(request);
    // A missing client outranks the configured code: after setQQResult(5) the answer is still -1
    // until QQ is marked installed, then 5.
    return m_qqInstalled ? m_qqResult : kQQSendFailed;
}

bool ShareClients::sendWeibo(const WeiboSendRequest& request)
{
    m_log.add(std::string("Weibo send") + (request.isText ? " text" : " web"));
    std::lock_guard lock(m_mutex);
    m_weibo.push_back(request);
    return m_weiboInstalled;
}

void ShareClients::setInstalled(Client client, bool installed)
{
    std::lock_guard lock(m_mutex);
    switch (client) {
    case Client::WeChat:
        m_weChatInstalled = installed;
        break;
    case Client::QQ:
        m_qqInstalled = installed;
        break;
    case Client::Weibo:
        m_weiboInstalled = installed;
        break;
    }
}

void ShareClients::setQQResult(int code)
{
    std::lock_guard lock(m_mutex);
    m_qqResult = code;
}

std::vector<WeChatSendRequest> ShareClients::weChatRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_weChat;
}

std::vector<QQSendRequest> ShareClients::qqRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_qq;
}

std::vector<WeiboSendRequest> ShareClients::weiboRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_weibo;
}

void ShareClients::reset()
{
    // The log is cleared under its own lock, before m_mutex is taken for the flags and request
    // lists.
    m_log.clear();
    std::lock_guard lock(m_mutex);
    m_weChatInstalled = m_qqInstalled = m_weiboInstalled = false;
    m_qqResult = kQQSendOk;
    m_weChat.clear();
    m_qq.clear();
    m_weibo.clear();
}

}
