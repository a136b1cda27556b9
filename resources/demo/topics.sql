-- The topic circles (the Discover tab): six circles, each person's joined
-- circles in their order, posts with pictures in three of them (the first
-- holds more than two pages), banners of the first circle, and replies with
-- nested answers, a picture and a shielded one under the first post
-- (pictures people send with replies are kept in memory for the run).
-- "园所主页" is a web circle (its page is the demo's help page); "健康饮食"
-- has no post, so its column shows the empty list. Times are minutes before
-- the demo's now (ageMinutes); ids are in 11000-11999.

CREATE TABLE topics_circles (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    showType INTEGER NOT NULL DEFAULT 0,   -- 3 a web page, 1 posts show their circle
    webPath TEXT NOT NULL DEFAULT '',       -- the web page of a web circle, on the web host
    editable INTEGER NOT NULL DEFAULT 1,    -- 0: a fixed circle
    logo TEXT NOT NULL DEFAULT '',
    banner TEXT NOT NULL DEFAULT '',
    shortDesp TEXT NOT NULL DEFAULT '',
    longDesp TEXT NOT NULL DEFAULT '',
    outsideMembers INTEGER NOT NULL DEFAULT 0,   -- members who are not people of the demo
    sort INTEGER NOT NULL
);
INSERT INTO topics_circles (id, name, showType, webPath, editable, logo, banner, shortDesp, longDesp, outsideMembers, sort) VALUES
    (11001, '育儿交流', 1, '', 0, '/demo/pictures/moment-1.png', '/demo/pictures/moment-2.png', '家长和老师聊聊育儿的事', '友善交流，不发广告。', 12345, 1),
    (11002, '亲子手工', 0, '', 1, '/demo/pictures/moment-2.png', '/demo/pictures/moment-1.png', '一起动手做', '晒出作品，说说做法。', 860, 2),
    (11003, '幼儿园生活', 0, '', 1, '/demo/pictures/moment-1.png', '', '园里的一天', '只发与园所生活有关的内容。', 9999, 3),
    (11004, '园所主页', 3, '/app/help/index.shtml', 1, '', '', '园所介绍', '', 40, 4),
    (11005, '绘本阅读', 0, '', 1, '/demo/pictures/moment-2.png', '', '好书推荐', '推荐适合孩子的绘本。', 300, 5),
    (11006, '健康饮食', 0, '', 1, '/demo/pictures/moment-1.png', '', '吃得健康', '分享食谱。', 120, 6);

-- Who joined which circle, in their page order (user 0: what a guest reads,
-- no member). A circle's member count is its outside members and the
-- people here. Nobody joined 绘本阅读 or 健康饮食 yet: they are there to be
-- joined.
CREATE TABLE topics_members (userId INTEGER NOT NULL, circleId INTEGER NOT NULL, sort INTEGER NOT NULL,
    PRIMARY KEY (userId, circleId));
INSERT INTO topics_members (userId, circleId, sort)
    SELECT users.id, topics_circles.id, topics_circles.sort FROM users, topics_circles WHERE topics_circles.id <= 11004
    UNION ALL SELECT 0, id, sort FROM topics_circles WHERE id <= 11004;

CREATE TABLE topics_banners (circleId INTEGER NOT NULL, imageUrl TEXT NOT NULL, location TEXT NOT NULL, sort INTEGER NOT NULL);
INSERT INTO topics_banners VALUES
    (11001, '/demo/pictures/moment-1.png', 'corvil_native_call:{"action":"topicpost","content":"11101"}', 1),
    (11001, '/demo/pictures/moment-2.png', 'corvil_native_call:{"action":"topicgroup","content":"11005"}', 2);

CREATE TABLE topics_posts (
    id INTEGER PRIMARY KEY,
    circleId INTEGER NOT NULL,
    senderId INTEGER NOT NULL,
    title TEXT NOT NULL,
    content TEXT NOT NULL,
    ageMinutes INTEGER NOT NULL,
    readCount INTEGER NOT NULL DEFAULT 0,
    likeCount INTEGER NOT NULL DEFAULT 0,   -- likes from outside the demo's people
    deleted INTEGER NOT NULL DEFAULT 0,
    createTime INTEGER NOT NULL DEFAULT 0   -- when it was published; 0 for the fixture's
);
INSERT INTO topics_posts (id, circleId, senderId, title, content, ageMinutes, readCount, likeCount) VALUES
    (11101, 11001, 1001, '孩子不爱吃青菜怎么办？', '分享几个小办法：把青菜切碎包进饺子里；让孩子一起洗菜。有问题打 13800000001 或看 http://www.example.com/greens', 30, 12345, 9999),
    (11102, 11001, 2001, '周末去哪儿玩', '推荐城西的儿童公园，草地很大。', 90, 321, 5),
    (11103, 11001, 2002, '午睡习惯怎么养成', '我家孩子中午总是不睡，大家有什么经验？', 180, 88, 2),
    (11104, 11001, 1002, '秋季预防感冒小贴士', '早晚温差大，记得带一件外套。', 300, 56, 0),
    (11105, 11001, 2003, '分享一本好绘本', '《月亮船》孩子很喜欢。', 600, 40, 1),
    (11106, 11001, 2001, '孩子第一次上台表演', '有点紧张，但表现很好！', 900, 35, 3),
    (11107, 11001, 2002, '怎么和孩子聊幼儿园的事', '每天问一个具体的问题，比如今天和谁玩了。', 1200, 20, 0),
    (11108, 11001, 1001, '入园第一周的注意事项', '准备一套备用衣服，贴好名字。', 1500, 70, 4),
    (11109, 11001, 2003, '雨天在家玩什么', '搭积木、做手工、一起读书。', 2000, 15, 0),
    (11110, 11001, 2001, '孩子爱发脾气', '先接住情绪，再讲道理。', 2600, 30, 1),
    (11111, 11001, 1002, '一起做早操', '每天早上十分钟，坚持一个月。', 3000, 12, 0),
    (11112, 11001, 2002, '最后一条：欢迎大家多交流', '有问题随时发帖。', 4000, 9, 0),
    (11201, 11002, 2001, '用纸盒做小汽车', '纸盒、瓶盖和胶水就够了。', 60, 50, 3),
    (11202, 11002, 1001, '树叶贴画', '捡来的落叶也能变成画。', 400, 45, 2),
    (11301, 11003, 1002, '今天的户外活动', '小朋友们在操场上玩老鹰捉小鸡。', 120, 64, 6),
    (11501, 11005, 1001, '本月推荐绘本', '《小熊的春天》《彩虹桥》。', 240, 18, 1);

CREATE TABLE topics_post_pictures (id INTEGER PRIMARY KEY, postId INTEGER NOT NULL, picture TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '', sort INTEGER NOT NULL);
INSERT INTO topics_post_pictures (id, postId, picture, description, sort) VALUES
    (11801, 11101, '/demo/pictures/moment-1.png', '切碎的青菜饺子', 1),
    (11802, 11101, '/demo/pictures/moment-2.png', '一起洗菜', 2),
    (11803, 11102, '/demo/pictures/moment-2.png', '', 1),
    (11804, 11201, '/demo/pictures/moment-1.png', '做好的小汽车', 1),
    (11805, 11201, '/demo/pictures/moment-2.png', '', 2),
    (11806, 11201, '/demo/pictures/moment-1.png', '', 3),
    (11807, 11201, '/demo/pictures/moment-2.png', '', 4);

CREATE TABLE topics_likes (postId INTEGER NOT NULL, userId INTEGER NOT NULL, PRIMARY KEY (postId, userId));
INSERT INTO topics_likes VALUES (11102, 2001);
-- A post's favourites are rows of the Me tab's favourites (me_settings.sql)
-- and its sender's follows those of the profile card (profile_card.sql).
CREATE TABLE topics_reports (kind TEXT NOT NULL, dataId INTEGER NOT NULL, userId INTEGER NOT NULL);
CREATE TABLE topics_share_keys (postId INTEGER PRIMARY KEY, publicKey TEXT NOT NULL);

-- Replies: parentId 0 is a reply to the post, else an answer inside that
-- reply (replyToUserId is whom it answers). best marks a featured reply.
CREATE TABLE topics_replies (
    id INTEGER PRIMARY KEY,
    postId INTEGER NOT NULL,
    parentId INTEGER NOT NULL DEFAULT 0,
    senderId INTEGER NOT NULL,
    content TEXT NOT NULL,
    picture TEXT NOT NULL DEFAULT '',
    replyToUserId INTEGER NOT NULL DEFAULT 0,
    ageMinutes INTEGER NOT NULL,
    shielded INTEGER NOT NULL DEFAULT 0,
    best INTEGER NOT NULL DEFAULT 0,
    likeCount INTEGER NOT NULL DEFAULT 0
);
INSERT INTO topics_replies (id, postId, parentId, senderId, content, picture, replyToUserId, ageMinutes, shielded, best, likeCount) VALUES
    (11401, 11101, 0, 2001, '切碎包饺子这个办法好，我家试过有效。', '', 0, 25, 0, 1, 8),
    (11402, 11101, 11401, 1001, '谢谢反馈！', '', 2001, 24, 0, 0, 0),
    (11403, 11101, 11401, 2002, '我也要试试', '', 2001, 23, 0, 0, 0),
    (11404, 11101, 0, 2002, '我们家是做成蔬菜饼，孩子爱吃。', '/demo/pictures/moment-2.png', 0, 20, 0, 0, 2),
    (11405, 11101, 0, 2003, '广告内容', '', 0, 19, 1, 0, 0),
    (11406, 11101, 0, 1002, '可以在幼儿园也试试。', '', 0, 18, 0, 0, 1),
    (11407, 11101, 0, 2001, '孩子吃饭慢怎么办？', '', 0, 17, 0, 0, 0),
    (11408, 11101, 0, 2002, '多表扬，少催促。', '', 0, 16, 0, 0, 0),
    (11409, 11101, 0, 2003, '学到了', '', 0, 15, 0, 0, 0),
    (11410, 11101, 0, 1001, '欢迎大家继续分享。', '', 0, 14, 0, 0, 0),
    (11411, 11101, 0, 2001, '刚看到这个帖子', '', 0, 13, 0, 0, 0),
    (11412, 11102, 0, 1001, '这个公园我也去过，很不错。', '', 0, 80, 0, 0, 0);
CREATE TABLE topics_reply_likes (replyId INTEGER NOT NULL, userId INTEGER NOT NULL, PRIMARY KEY (replyId, userId));
