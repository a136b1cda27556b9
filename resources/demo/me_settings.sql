-- The Me tab's part of the demo: each user's level (the follow and fan
-- counters are counted from the follows themselves), the code the demo
-- "sends" for a change of phone number (those asked for wait with the
-- sign-in's, in verification_requests), the favourites of the demo's
-- teacher and parent (the other users have none: the empty list), and the
-- feedback users send; the customer-service conversations of the teacher
-- (two pages, a picture among them) and the parent (one short page; the
-- other users start empty), the desk writing as 芽芽客服 (13500).
CREATE TABLE me_settings_levels (
    userId INTEGER PRIMARY KEY,
    levelCount INTEGER NOT NULL,
    levelAddCount INTEGER NOT NULL
);
INSERT INTO me_settings_levels VALUES (1001, 5, 1), (1002, 1, 0), (2001, 2, 0), (2002, 1, 0);

CREATE TABLE me_settings_demo_code (code TEXT NOT NULL);
INSERT INTO me_settings_demo_code VALUES ('246810');

-- Favourites: one row per person and item, which both favourites lists
-- page through (by id, newest first) and each topic post's and show's
-- detail reads for its "已收藏". A post's or show's row is named from the
-- post or show when listed; the texts stored here name the articles of
-- the web host (web.sql) they point at.
CREATE TABLE favourites (
    id INTEGER PRIMARY KEY,
    userId INTEGER NOT NULL,
    type TEXT NOT NULL,             -- TOPIC_POST, CHILD_RECORD or TEACHER_NEWS
    favouriteId INTEGER NOT NULL,   -- the post, the show or the news
    updateTime INTEGER NOT NULL,
    title TEXT NOT NULL DEFAULT '',
    content TEXT NOT NULL DEFAULT '',
    picture TEXT NOT NULL DEFAULT '',
    favouriteUserName TEXT NOT NULL DEFAULT '',
    favouriteUserPicture TEXT NOT NULL DEFAULT '',
    UNIQUE (userId, type, favouriteId)
);
-- 王丽 (1001) holds thirteen (two pages): topic posts of the circles
-- (topics.sql), the show 12105 (show_feed.sql) and two articles of the
-- web host (web.sql);
-- 张伟 (2001) a post and a piece of news.
INSERT INTO favourites (id, userId, type, favouriteId, updateTime) VALUES
    (13001, 1001, 'TOPIC_POST', 11103, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 13600000),
    (13002, 1001, 'TOPIC_POST', 11105, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 23600000),
    (13004, 1001, 'TOPIC_POST', 11104, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 43600000),
    (13005, 1001, 'TOPIC_POST', 11102, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 53600000),
    (13006, 1001, 'TOPIC_POST', 11201, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 63600000),
    (13007, 1001, 'TOPIC_POST', 11107, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 73600000),
    (13008, 1001, 'TOPIC_POST', 11202, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 83600000),
    (13009, 1001, 'TOPIC_POST', 11111, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 93600000),
    (13010, 1001, 'TOPIC_POST', 11106, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 103600000),
    (13011, 1001, 'TOPIC_POST', 11109, 1764890000000),
    (13012, 2001, 'TOPIC_POST', 11101, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 3600000),
    (13014, 1001, 'CHILD_RECORD', 12105, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 7200000),
    (13015, 1001, 'TOPIC_POST', 11101, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 3600000);
INSERT INTO favourites VALUES
    (13003, 1001, 'TEACHER_NEWS', 3, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 33600000, '秋季运动会圆满结束', '孩子们在运动会上玩得很开心。',
     '/demo/pictures/moment-1.png', '王丽', '/demo/pictures/avatar-teacher.png'),
    (13013, 2001, 'TEACHER_NEWS', 4, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 7200000, '本周食谱已更新', '请家长关注孩子的饮食。',
     '', '王丽', '/demo/pictures/avatar-teacher.png');

CREATE TABLE me_settings_feedback (
    id INTEGER PRIMARY KEY,
    userId INTEGER NOT NULL,
    content TEXT NOT NULL,
    sendTime INTEGER NOT NULL
);

CREATE TABLE me_settings_service_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    userId INTEGER NOT NULL,        -- whose conversation with the desk
    senderId INTEGER NOT NULL,      -- the user, or 13500 for the desk
    senderName TEXT NOT NULL,
    senderPicture TEXT NOT NULL DEFAULT '',
    content TEXT NOT NULL DEFAULT '',
    picture TEXT NOT NULL DEFAULT '',
    type INTEGER NOT NULL DEFAULT 1,
    sendTime INTEGER NOT NULL
);
-- A page of a conversation is read by user and send time, newest or oldest
-- first from a cursor: through this index it costs the same however long
-- the conversation.
CREATE INDEX me_settings_service_messages_by_time ON me_settings_service_messages (userId, sendTime, id);
INSERT INTO me_settings_service_messages (id, userId, senderId, senderName, senderPicture, content, picture, type, sendTime) VALUES
    (13500, 1001, 13500, '芽芽客服', '', '您好，欢迎使用芽芽在线客服，请问有什么可以帮您？', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 777600000)),
    (13501, 1001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', '你好，我想问一下怎么给班级上传相册', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 777480000)),
    (13502, 1001, 13500, '芽芽客服', '', '在班级圈里点“相册”，再点右上角的“+”，选择照片后上传就可以了。', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 777420000)),
    (13503, 1001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', '好的，谢谢', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 777400000)),
    (13504, 1001, 13500, '芽芽客服', '', '不客气，祝您工作顺利！', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 777370000)),
    (13505, 1001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', '你好，家长说收不到班级通知', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 432000000)),
    (13506, 1001, 13500, '芽芽客服', '', '请让家长在“我-设置-新消息通知”里打开通知开关。', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 431940000)),
    (13507, 1001, 13500, '芽芽客服', '', '如果还不行，可以拨打客服电话 400-860-1166', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 431910000)),
    (13508, 1001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', '', '/demo/pictures/moment-1.png', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 431700000)),
    (13509, 1001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', '这是家长手机上的截图', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 431680000)),
    (13510, 1001, 13500, '芽芽客服', '', '收到，我们看一下', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 431600000)),
    (13511, 1001, 13500, '芽芽客服', '', '已经帮您处理好了，请家长重新登录一次。', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 431100000)),
    (13512, 1001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', '好了，谢谢！', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 172800000)),
    (13513, 1001, 13500, '芽芽客服', '', '不客气。更多使用说明请点右上角的“帮助与反馈”。', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 172755000)),
    (13520, 2001, 13500, '芽芽客服', '', '您好，欢迎使用芽芽在线客服，请问有什么可以帮您？', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 259200000)),
    (13521, 2001, 2001, '张伟', '/demo/pictures/avatar-parent.png', '请问孩子的成长记录可以导出吗？', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 258900000)),
    (13522, 2001, 13500, '芽芽客服', '', '目前可以在成长记里逐张保存照片，导出整本的功能正在准备中。', '', 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 258840000));

INSERT INTO demo_accounts VALUES ('换手机号', '任一新手机号', '验证码 246810');
