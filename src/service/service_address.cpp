/*
 * Builds a request address by appending to one string, and reads the session key back out of a
 * finished address. Fixed text goes in as it stands, while values pass through platform::urlEncode
 * once, save for plain id lists. Each adder returns the object, so calls chain. Order matters:
 * nothing is rearranged later, so path parts must be added before the first parameter.
 */
#include "service/service_address.h"

#include "service/cloud_manager.h"

#include "platform/foundation/url.h"

#include <algorithm>
#include <utility>

namespace sprout {

ServiceAddress::ServiceAddress(std::string base)
    : m_text(std::move(base))
{
}

ServiceAddress& ServiceAddress::path(std::string_view fixed)
{
    m_text += fixed;
    return *this;
}

ServiceAddress& ServiceAddress::segment(std::string_view value)
{
    m_text += '/';
    m_text += platform::urlEncode(value);
    return *this;
}

// Picks the separator from the text so far: "/list" gets "?", "/list?a=1" gets "&", and "/list?"
// or an empty text gets nothing.
void ServiceAddress::startParameter()
{
    if (m_text.empty())
        return;
    char last = m_text.back();
    if (last == '?' || last == '&')
        return;
    m_text += m_text.find('?') == std::string::npos ? '?' : '&';
}

ServiceAddress& ServiceAddress::query(std::string_view name, std::string_view value)
{
    startParameter();
    m_text += name;
    m_text += '=';
    m_text += platform::urlEncode(value);
    return *this;
}

ServiceAddress& ServiceAddress::idListQuery(std::string_view name, std::string_view ids)
{
    // An empty list passes this test too and yields "name=" with no value.
    bool plainList = std::all_of(ids.begin(), ids.end(), [](char c) { return (c >= '0' && c <= '9') || c == ','; });
    if (!plainList)
        return query(name, ids);
    startParameter();
    m_text += name;
    m_text += '=';
    m_text += ids;
    return *this;
}

ServiceAddress& ServiceAddress::flag(std::string_view name, bool value)
{
    return query(name, value ? std::string_view("true") : std::string_view("false"));
}

ServiceAddress& ServiceAddress::fixedQuery(std::string_view nameAndValues)
{
    if (nameAndValues.empty())
        return *this;
    startParameter();
    m_text += nameAndValues;
    return *this;
}

ServiceAddress& ServiceAddress::withSessionKey()
{
    return withSessionKey(CloudManager::sharedInstance().getSessionKey());
}

ServiceAddress& ServiceAddress::withSessionKey(std::string_view key)
{
    return query("sessionKey", key);
}

std::optional<std::string> ServiceAddress::sessionKeyOf(std::string_view address)
{
    size_t query = address.find('?');
    if (query == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = address.substr(query + 1);
    // Without a "#", find gives npos and substr keeps the whole text.
    rest = rest.substr(0, rest.find('#'));
    // The "=" is part of the match, so a parameter such as "sessionKeyOld=1" is passed over.
    constexpr std::string_view kName = "sessionKey=";
    while (!rest.empty()) {
        size_t end = rest.find('&');
        std::string_view pair = rest.substr(0, end);
        if (pair.starts_with(kName))
            return platform::urlDecode(pair.substr(kName.size()));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}
