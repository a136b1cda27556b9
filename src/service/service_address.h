#pragma once

// One request address of the service: an endpoint family's base, then path
// segments and query parameters, each value percent-encoded once where it is
// added, and the session key placed where the endpoint expects it. Every
// address the service sends is built here, so no request concatenates a key
// or an unencoded value by hand.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace sprout {

class ServiceAddress {
public:
    // Starts from a base address (a builder of CloudManagerAddresses).
    explicit ServiceAddress(std::string base);

    // Fixed path text of this program appended as it stands ("/book/list").
    // It may end in "?" or "?&" where an endpoint expects an empty query.
    ServiceAddress& path(std::string_view fixed);
    // "/" and the decimal digits of an id.
    template <typename Integer>
        requires std::integral<Integer> && (!std::same_as<Integer, bool>)
    ServiceAddress& id(Integer value)
    {
        return segment(std::to_string(value));
    }
    // "/" and a value from outside (a name, a text the service answered),
    // percent-encoded.
    ServiceAddress& segment(std::string_view value);

    // name=value after "?" or "&", the value percent-encoded. Nothing is
    // inserted when the address already ends in "?" or "&".
    ServiceAddress& query(std::string_view name, std::string_view value);
    template <typename Integer>
        requires std::integral<Integer> && (!std::same_as<Integer, bool>)
    ServiceAddress& query(std::string_view name, Integer value)
    {
        return query(name, std::string_view(std::to_string(value)));
    }
    // Ids joined by "," (as the service answers them) go as they stand, so
    // the service reads its own list back unchanged; any other text is
    // encoded like a query value.
    ServiceAddress& idListQuery(std::string_view name, std::string_view ids);
    // Booleans as the service spells them: "true" or "false".
    ServiceAddress& flag(std::string_view name, bool value);
    // A query this program wrote out whole ("type=CLASS_NOTICE&action=all"),
    // appended as it stands after "?" or "&"; empty adds nothing.
    ServiceAddress& fixedQuery(std::string_view nameAndValues);

    // "sessionKey=" with the signed-in account's key (empty when no one is
    // signed in), as a query parameter at this position.
    ServiceAddress& withSessionKey();
    // "sessionKey=" with the given key, encoded.
    ServiceAddress& withSessionKey(std::string_view key);
    // The key an address carries (decoded; "" for an empty one), or nothing
    // when it has no session key parameter.
    static std::optional<std::string> sessionKeyOf(std::string_view address);

    const std::string& str() const { return m_text; }
    operator std::string() const { return m_text; }  // NOLINT: an address stands wherever a text is taken

private:
    void startParameter();

    std::string m_text;
};

}
