// What a signed-in start shows around its first screen: the promotion the
// dashboard lays over itself while it is new to the caller, the clicks it
// reports, and the launch advert a start keeps for the next one. The rows
// are in resources/demo/launch.sql.

#include "demo/demo_backend.h"
#include "demo/demo_support.h"

namespace sprout {

namespace {

using LaunchReply = std::optional<ScriptedReply>;

// The newest promotion run for the caller that the caller has not had yet:
// the service answers by the update time the caller last stored, so each
// promotion comes once per installation; with nothing newer, the empty
// record that means none.
LaunchReply launchPromotion(const DemoCall& call)
{
    const auto since = demoQueryNumber(call.request, "updateTime");
    if (!since)
        return demoBadRequest("更新时间不是数字");
    DemoStatement row(call.db,
                      "select p.id, p.type, p.data, p.picture, p.updateTime from launch_promotions p "
                      "join launch_promotion_audience a on a.activityId = p.id "
                      "where a.userId = ? and p.updateTime > ? order by p.updateTime desc limit 1",
                      { call.signedIn().id, *since });
    if (!row.step())
        return ScriptedReply::json(nlohmann::json::object());
    return ScriptedReply::json({ { "activityId", row.integer(0) }, { "type", row.text(1) }, { "data", row.text(2) },
                                 { "picture", row.text(3) }, { "updateTime", row.integer(4) } });
}

LaunchReply launchPromotionClick(const DemoCall& call)
{
    return demoWithNumbers(call, { "activityId" }, [&](const std::vector<int64_t>& ids) -> ScriptedReply {
        DemoStatement known(call.db, "select 1 from launch_promotions where id = ?", { ids[0] });
        if (!known.step())
            return ScriptedReply::error(404, 404, "没有这个活动");
        // A person's click on an activity is kept once, at its last time.
        DemoStatement(call.db, "delete from launch_promotion_clicks where activityId = ? and userId = ?", { ids[0], call.signedIn().id }).run();
        DemoStatement click(call.db, "insert into launch_promotion_clicks (activityId, userId, clickTime) values (?, ?, ?)",
                            { ids[0], call.signedIn().id, demoNowMs() });
        (void)click.run();
        return ScriptedReply::json(nlohmann::json::object());
    }, "活动编号不是数字");
}

// The advert a signed-in start shows next time; switched off, the caller
// forgets the one it kept.
LaunchReply launchAdvert(const DemoCall& call)
{
    DemoStatement row(call.db, "select id, opened, picture, url from launch_adverts order by id desc limit 1");
    if (!row.step())
        return ScriptedReply::json({ { "opened", false } });
    return ScriptedReply::json({ { "id", row.integer(0) }, { "opened", row.integer(1) != 0 }, { "picture", row.text(2) },
                                 { "url", row.text(3) } });
}

constexpr DemoRoute kLaunchDemoRoutes[] = {
    { "GET", "/api/rest/v3/app/push/activity", launchPromotion, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v3/app/push/activity/{activityId}/click", launchPromotionClick, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/launchad", launchAdvert, DemoAccess::SignedIn },
};

}

extern const DemoArea kLaunchDemoArea { .name = "launch", .routes = kLaunchDemoRoutes };

}
