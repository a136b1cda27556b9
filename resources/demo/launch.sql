-- The promotion and the launch advert of a signed-in start: one promotion
-- (27001, a topic post to open: 周末去哪儿玩, 11102) changed an hour ago,
-- run for the family of 周涛 (13900000004, listed with the demo's accounts)
-- alone, so the people the other walks through the demo sign in as are not
-- covered by it; each new installation gets it once; one advert (27101,
-- switched on, opening the topic post 11101) for everyone; and the clicks
-- on promotions, as users report them. Their pictures are under pictures/.
CREATE TABLE launch_promotions (
    id INTEGER PRIMARY KEY,
    type TEXT NOT NULL,
    data TEXT NOT NULL,
    picture TEXT NOT NULL,
    updateTime INTEGER NOT NULL
);
INSERT INTO launch_promotions VALUES
    (27001, 'POST', '11102', '/demo/pictures/promotion.png', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 3600000);

CREATE TABLE launch_promotion_audience (activityId INTEGER NOT NULL, userId INTEGER NOT NULL);
INSERT INTO launch_promotion_audience VALUES (27001, 2004);
INSERT INTO demo_accounts VALUES ('推广活动', '13900000004', 'sprout2026');

CREATE TABLE launch_adverts (
    id INTEGER PRIMARY KEY,
    opened INTEGER NOT NULL,
    picture TEXT NOT NULL,
    url TEXT NOT NULL
);
INSERT INTO launch_adverts VALUES
    (27101, 1, '/demo/pictures/launch-advert.png', 'corvil_native_call:{"action":"topicpost","content":11101}');

CREATE TABLE launch_promotion_clicks (
    activityId INTEGER NOT NULL,
    userId INTEGER NOT NULL,
    clickTime INTEGER NOT NULL
);
