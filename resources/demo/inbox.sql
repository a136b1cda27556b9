-- The message inbox's part of the demo (ids 21000-21999): the messages of
-- the demo's teacher (1001) and parent (2001) -- every kind the inbox shows,
-- 60 older read ones each so the list pages, a few "fresh" ones that arrive
-- with the next new-message fetch (stamped then, so they count as unread
-- and ring the Me tab's bell) and picture-book messages for the
-- picture-book inbox; and the users' comments on shows and on topic posts
-- (their favourites are the Me tab's, me_settings.sql). Other users have
-- none of these: the empty states. A user's topic posts are read from the topic circles' posts.
CREATE TABLE inbox_messages (
    id INTEGER PRIMARY KEY,
    userId INTEGER NOT NULL,
    senderId INTEGER NOT NULL DEFAULT 0,
    senderName TEXT NOT NULL DEFAULT '',
    senderPicture TEXT NOT NULL DEFAULT '',
    createTime INTEGER NOT NULL,
    content TEXT NOT NULL DEFAULT '',
    picture TEXT NOT NULL DEFAULT '',
    dataId INTEGER NOT NULL DEFAULT 0,
    dataContent TEXT NOT NULL DEFAULT '',
    dataPicture TEXT NOT NULL DEFAULT '',
    dataUrl TEXT NOT NULL DEFAULT '',
    type TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT 'USER_MESSAGE',
    replyable INTEGER NOT NULL DEFAULT 0,
    hasReplyed INTEGER NOT NULL DEFAULT 0,
    addition TEXT NOT NULL DEFAULT '',
    fresh INTEGER NOT NULL DEFAULT 0,       -- stamped with the time of the fetch that brings it
    updateTime INTEGER NOT NULL DEFAULT 0,
    commentId INTEGER NOT NULL DEFAULT 0,   -- the comment it reports, which an answer from the inbox answers
    -- What it tells of (a comment's table and id; a like's table and item),
    -- so that deleting it takes back the messages not yet fetched.
    sourceKind TEXT NOT NULL DEFAULT '',
    sourceId INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX inbox_messages_by_source ON inbox_messages (sourceKind, sourceId);
CREATE TABLE inbox_replies (id INTEGER PRIMARY KEY AUTOINCREMENT, messageId INTEGER NOT NULL, userId INTEGER NOT NULL,
    content TEXT NOT NULL, createTime INTEGER NOT NULL);

-- 60 older read messages each, alternating likes and comments on a show and
-- on a topic post, an hour apart (ids 21001-21060 teacher, 21101-21160 parent).
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO inbox_messages (id, userId, senderId, senderName, senderPicture, createTime, content, dataId, dataContent, dataPicture, type, replyable)
SELECT base + i, owner, sender, senderName, senderPicture,
       CAST(strftime('%s', 'now') AS INTEGER) * 1000 - (200 - i) * 3600000,
       CASE i % 3 WHEN 0 THEN '' WHEN 1 THEN '说得真好，第' || i || '条' ELSE '谢谢分享！（' || i || '）' END,
       CASE WHEN i % 2 = 0 THEN 11101 ELSE 12105 END,
       CASE WHEN i % 2 = 0 THEN '孩子不爱吃青菜怎么办？' ELSE '第一次自己画画' END,
       CASE WHEN i % 4 = 1 THEN '/demo/pictures/moment-1.png' ELSE '' END,
       CASE i % 4 WHEN 0 THEN 'LIKE_TOPIC_POST' WHEN 1 THEN 'REPLY_CHILD_RECORD' WHEN 2 THEN 'REPLY_TOPIC_POST_REPLY' ELSE 'LIKE_CHILD_RECORD' END,
       CASE WHEN i % 4 IN (1, 2) THEN 1 ELSE 0 END
FROM n, (SELECT 21000 AS base, 1001 AS owner, 2002 AS sender, '刘芳' AS senderName, '' AS senderPicture
         UNION ALL SELECT 21100, 2001, 1001, '王丽', '/demo/pictures/avatar-teacher.png');

-- Every other kind, newer than the paged ones (ids 21061-21080 teacher,
-- 21161-21180 parent).
INSERT INTO inbox_messages (id, userId, senderId, senderName, senderPicture, createTime, content, picture, dataId, dataContent, dataPicture, dataUrl, type, category, replyable, hasReplyed, addition) VALUES
    (21061, 1001, 2001, '张伟', '/demo/pictures/avatar-parent.png', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 30 * 3600000, '收到通知，周五一定准时到。', '', 10001, '本周五上午9点在操场举行秋季运动会', '', '', 'CLASS_NOTICE', 'USER_MESSAGE', 1, 0, ''),
    (21062, 1001, 2002, '刘芳', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 29 * 3600000, '灯笼做得真漂亮！', '', 10020, '秋游：植物园', '/demo/pictures/moment-2.png', '', 'CLASS_ALBUM', 'USER_MESSAGE', 1, 1, ''),
    (21063, 1001, 0, '', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 28 * 3600000, '欢迎使用露莫！在这里可以和家长们分享孩子的成长。', '', 0, '', '', '', 'SYSTEM_MESSAGE', 'USER_MESSAGE', 0, 0, ''),
    (21064, 1001, 0, '', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 27 * 3600000, '客服回复：您反馈的问题已经解决，感谢支持。', '', 0, '', '', '', 'ONLINE_CHAT', 'USER_MESSAGE', 0, 0, ''),
    (21065, 1001, 0, '', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 26 * 3600000, '秋季育儿讲座报名开始啦', '', 0, '', '', 'http://www.example.com/lecture', 'WEB_URL', 'USER_MESSAGE', 0, 0, ''),
    (21066, 1001, 1002, '李静', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 25 * 3600000, '园所新闻：秋季运动会圆满结束', '', 3, '孩子们在运动会上玩得很开心。', '', '', 'TEACHER_NEWS', 'USER_MESSAGE', 0, 0, ''),
    (21067, 1001, 0, '', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 24 * 3600000, '系统维护通知', '', 0, '本周日凌晨2点到4点系统维护。', '', '', 'SYSTEM_MESSAGE', 'USER_MESSAGE', 0, 0, ''),
    (21161, 2001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 30 * 3600000, '小明爸爸，请记得明天带运动鞋。', '', 10001, '本周五上午9点在操场举行秋季运动会', '', '', 'CLASS_NOTICE', 'USER_MESSAGE', 1, 0, ''),
    (21162, 2001, 0, '', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 29 * 3600000, '欢迎使用露莫！记录孩子成长的每一天。', '', 0, '', '', '', 'SYSTEM_MESSAGE', 'USER_MESSAGE', 0, 0, ''),
    (21163, 2001, 0, '', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 28 * 3600000, '亲子阅读活动开始报名', '', 0, '', '', 'http://www.example.com/reading', 'WEB_URL', 'USER_MESSAGE', 0, 0, ''),
    (21164, 2001, 0, '', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 27 * 3600000, '绘本《猜猜我有多爱你》已经上架', '', 16001, '小兔子和大兔子比赛谁的爱更多。', '/demo/pictures/moment-1.png', '', 'BOOK_DETAIL', 'USER_MESSAGE', 0, 0, ''),
    (21165, 2001, 2002, '刘芳', '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 26 * 3600000, '刘芳(13900000002)想要和您合并家庭', '', 301, '张小明', '', '', 'FAMILY_MERGE_INVITE', 'USER_MESSAGE', 0, 0, '{"userId":2002,"userName":"刘芳","userPhone":"13900000002","userPicture":"","childId":301,"childName":"张小明","childPicture":""}');

-- A kindergarten's invitation to the parent, whose child 李小雨 is in no
-- class yet: it comes in fresh with the others and opens the answer to the
-- invitation (ids 26500-26999).
INSERT INTO inbox_messages (id, userId, senderId, senderName, senderPicture, createTime, content, dataId, type, category, replyable, fresh) VALUES
    (26500, 2001, 0, '阳光幼儿园', '/demo/pictures/avatar-teacher.png', 0,
     '阳光幼儿园邀请您的宝宝入园，欢迎加入我们！', 12, 'SCHOOL_INVITE', 'USER_MESSAGE', 0, 1);

-- Fresh messages: stamped when the next new-message fetch brings them, so
-- they arrive unread (ids 21081-21090 teacher, 21181-21190 parent).
INSERT INTO inbox_messages (id, userId, senderId, senderName, senderPicture, createTime, content, dataId, dataContent, dataPicture, type, category, replyable, fresh) VALUES
    (21081, 1001, 2001, '张伟', '/demo/pictures/avatar-parent.png', 0, '', 11101, '孩子不爱吃青菜怎么办？', '/demo/pictures/moment-1.png', 'LIKE_TOPIC_POST', 'USER_MESSAGE', 0, 1),
    (21082, 1001, 2001, '张伟', '/demo/pictures/avatar-parent.png', 0, '试了切碎包饺子，孩子吃光了！', 11101, '孩子不爱吃青菜怎么办？', '', 'REPLY_TOPIC_POST_REPLY', 'USER_MESSAGE', 1, 1),
    (21083, 1001, 2003, '陈强', '', 0, '运动会几点集合？', 10001, '本周五上午9点在操场举行秋季运动会', '', 'CLASS_NOTICE', 'USER_MESSAGE', 1, 1),
    (21181, 2001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', 0, '', 12105, '第一次自己画画', '/demo/pictures/moment-2.png', 'LIKE_CHILD_RECORD', 'USER_MESSAGE', 0, 1),
    (21182, 2001, 1001, '王丽', '/demo/pictures/avatar-teacher.png', 0, '画得真棒，继续加油！', 12105, '第一次自己画画', '', 'REPLY_CHILD_RECORD_REPLY', 'USER_MESSAGE', 1, 1),
    (21183, 2001, 0, '', '', 0, '小明借阅的绘本快到期了', 301, '《猜猜我有多爱你》', '/demo/pictures/moment-1.png', 'PICTURE_BOOK', 'PICTURE_BOOK', 0, 1),
    (21184, 2001, 0, '', '', 0, '新到绘本：《小熊的春天》', 801, '小熊醒来发现春天来了。', '', 'BOOK_DETAIL', 'PICTURE_BOOK', 0, 1);

-- Older picture-book messages (read).
INSERT INTO inbox_messages (id, userId, createTime, content, dataId, dataContent, type, category) VALUES
    (21091, 1001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 50 * 3600000, '大一班本周借阅了12本绘本', 0, '', 'SYSTEM_MESSAGE', 'PICTURE_BOOK'),
    (21191, 2001, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 50 * 3600000, '小明归还了《月亮船》', 301, '《月亮船》', 'PICTURE_BOOK', 'PICTURE_BOOK');

-- A user's comments on shows are the replies people wrote on them (the
-- show feed's and the growth record's fixtures), and those on topic posts
-- the replies written under the posts (the topics' fixture).

