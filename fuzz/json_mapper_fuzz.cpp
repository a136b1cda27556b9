// Arbitrary bytes as JSON into the mapper, for record and model shapes of
// every field kind. The mapping must never crash, hang or leak, and the
// dictionary form must read back to itself.
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/model/model_description_impl.h" // describes the fuzzed record classes
#include "core/model/system_info.h"
#include "core/model/user_tables.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace sprout {
namespace {

// Reaches itself through both `children` and `next`, so an input can nest lists and single links
// in one another.
struct Node {
    std::string name;
    int32_t weight = 0;
    uint16_t small = 0;
    double ratio = 0;
    bool flag = false;
    std::optional<int64_t> maybe;
    std::vector<std::shared_ptr<Node>> children;
    std::shared_ptr<Node> next;
    std::vector<std::vector<std::string>> grid;
    nlohmann::json extra;
    static const KeyTable& replacedKeyFromPropertyName()
    {
        static const KeyTable table { { "name", "id" }, { "children", "kids" } };
        return table;
    }
};
// Boost.Describe sees only the members listed here; a field added to the struct but not to this
// list goes unfuzzed.
BOOST_DESCRIBE_STRUCT(Node, (), (name, weight, small, ratio, flag, maybe, children, next, grid, extra))

struct StoredNode : BaseModel {
    int64_t nodeId = 0;
    std::string text;
    double real = 0;
    std::vector<int64_t> numbers;
    std::shared_ptr<Node> tree;
    nlohmann::json any;
    static std::string getPrimaryKey() { return "nodeId"; }
};
BOOST_DESCRIBE_STRUCT(StoredNode, (BaseModel), (nodeId, text, real, numbers, tree, any))

template <class T>
void roundTrip(const nlohmann::json& input)
{
    auto first = objectWithKeyValues<T>(input);
    if (!first)
        return;
    // The input itself is not compared, since it may hold keys the type lacks; the first
    // dictionary form is the reference, and mapping it again must reproduce it exactly.
    nlohmann::json form = keyValues(*first);
    auto second = objectWithKeyValues<T>(form);
    if (!second || keyValues(*second) != form) {
        std::fprintf(stderr, "dictionary form does not read back: %s\n", form.dump().c_str());
        std::abort();
    }
    (void)objectArrayWithKeyValuesArray<T>(input);
}

// Turns a record into an insert row and feeds each value's text back through its own column into a
// blank copy. The copy is not compared with the record.
template <class T>
void throughColumns(const nlohmann::json& input)
{
    auto record = BaseModel::createModelFromDic<T>(input);
    if (!record)
        return;
    const ModelDescription& description = describeModel<T>();
    InsertRow row;
    insertRow(description, record.get(), row);
    T copy;
    for (size_t i = 0; i < row.columns.size(); ++i)
        row.columns[i]->setText(&copy, row.values[i].asText());
}

}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace sprout;
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    auto input = nlohmann::json::parse(data, data + size, nullptr, false);
    if (input.is_discarded())
        return 0;
    roundTrip<Node>(input);
    roundTrip<StoredNode>(input);
    roundTrip<LoginResponse>(input);
    roundTrip<VipPermission>(input);
    throughColumns<StoredNode>(input);
    throughColumns<LoginResultInfo>(input);
    throughColumns<VersionInfo>(input);
    // The order of the tests matters: `[]` with a string key throws on an array and would insert a
    // null for a missing key, and get<std::string>() throws on a non-string.
    if (input.is_object() && input.contains("text") && input["text"].is_string())
        (void)objectWithJSONString<UserLoginResult>(input["text"].get<std::string>());
    return 0;
}
