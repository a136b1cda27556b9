-- The notices area: class notices of 小一班 (eight, so the list pages) and
-- 中二班, two school notices of 阳光幼儿园, their titles, covers, captioned
-- pictures and replies from teachers and parents; five more albums of
-- 小一班 (one a video album), so the album list pages; albums 18001-18003
-- (a photo album of 18 photos that folds at 16, a video album with a short
-- clip, a parent's like and comments) for the album detail. Notices are rows of the
-- shared class_moments (ids 10001-10099 here; school notices have class 0
-- and the type SCHOOL_NOTICE); what class_moments cannot hold lives in the
-- area's own tables. Times are relative to now; class notices lie a day
-- further back than school.sql's own, which stay each class's latest news.

CREATE TABLE notices_albums_moments (
    momentId INTEGER PRIMARY KEY,
    title TEXT NOT NULL DEFAULT '',
    cover TEXT NOT NULL DEFAULT '',
    schoolId INTEGER NOT NULL DEFAULT 0,  -- the school of a school notice
    albumType INTEGER NOT NULL DEFAULT 0, -- albums: 0 photos, 1 video
    -- 1: the cover is the notice's first picture (a notice published in the
    -- demo), kept so when its pictures change; 0: a cover of its own, which
    -- only the seed sets and nothing changes
    coverFromPictures INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE notices_albums_pictures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    momentId INTEGER NOT NULL,
    picture TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL
);
CREATE TABLE notices_albums_replies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    momentId INTEGER NOT NULL,
    senderId INTEGER NOT NULL,
    replyId INTEGER NOT NULL DEFAULT 0,   -- the user answered, 0 for the notice itself
    type INTEGER NOT NULL DEFAULT 2,      -- 1 like, 2 comment
    content TEXT NOT NULL DEFAULT '',
    updateTime INTEGER NOT NULL
);
-- The video of a video album (its cover is notices_albums_moments.cover).
CREATE TABLE notices_albums_videos (momentId INTEGER PRIMARY KEY, video TEXT NOT NULL);
CREATE TABLE notices_albums_deletions (momentId INTEGER NOT NULL, userId INTEGER NOT NULL, reason TEXT NOT NULL);

INSERT INTO class_moments (id, classId, momentType, senderId, content, pictures, updateTime) VALUES
    (10001, 101, 'CLASS_NOTICE', 1001, '本周五上午9点在操场举行秋季运动会，请家长给孩子穿运动鞋。咨询电话 13800000001，详情见 http://www.example.com/sports', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 1800000),
    (10002, 101, 'CLASS_NOTICE', 1001, '请家长在本周内为孩子准备一本图画书，带到班级图书角。', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 7200000),
    (10003, 101, 'CLASS_NOTICE', 1001, '', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 86400000),
    (10004, 101, 'CLASS_NOTICE', 1001, '流感高发季节，请家长每天早上为孩子测量体温，有发热症状请在家休息并告知老师。', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 2 * 86400000),
    (10005, 101, 'CLASS_NOTICE', 1001, '下周一开始午睡时间调整为12:30到14:30。', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 3 * 86400000),
    (10006, 101, 'CLASS_NOTICE', 1001, '家长开放日定在本月20日，欢迎各位家长来园观摩半日活动。', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 5 * 86400000),
    (10007, 101, 'CLASS_NOTICE', 1001, '本学期第一次家长会顺利召开，感谢各位家长的参与！', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 8 * 86400000),
    (10008, 102, 'CLASS_NOTICE', 1002, '明天上午组织参观消防站，请按时到园。', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 3600000),
    (10010, 0, 'SCHOOL_NOTICE', 1001, '元旦放假三天，1月2日正常上课。祝大家新年快乐！', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 4 * 3600000),
    (10011, 0, 'SCHOOL_NOTICE', 1001, '本学期的园服已经到货，请家长到门卫室领取。', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 4 * 86400000);

INSERT INTO class_moments (id, classId, momentType, senderId, content, pictures, updateTime) VALUES
    (10020, 101, 'CLASS_ALBUM', 1001, '秋游：植物园', '/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 3600000),
    (10021, 101, 'CLASS_ALBUM', 1001, '早操时间', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 7200000),
    (10022, 101, 'CLASS_ALBUM', 1001, '美术课：秋天的树叶', '/demo/pictures/moment-2.png', CAST(strftime('%s','now') AS INTEGER) * 1000 - 3 * 86400000),
    (10023, 101, 'CLASS_ALBUM', 1001, '生日会', '/demo/pictures/moment-1.png,/demo/pictures/moment-2.png', CAST(strftime('%s','now') AS INTEGER) * 1000 - 6 * 86400000),
    (10024, 101, 'CLASS_ALBUM', 1001, '开学第一天', '/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png', CAST(strftime('%s','now') AS INTEGER) * 1000 - 10 * 86400000);

INSERT INTO notices_albums_moments (momentId, title, cover, schoolId, albumType) VALUES
    (10021, '', '/demo/pictures/moment-2.png', 0, 1);

INSERT INTO notices_albums_moments (momentId, title, cover, schoolId) VALUES
    (1, '亲子运动会', '', 0),
    (5, '体检通知', '', 0),
    (10001, '秋季运动会通知', '', 0),
    (10002, '图书角活动', '/demo/pictures/moment-1.png', 0),
    (10003, '手工课作品展', '', 0),
    (10004, '流感预防提醒', '', 0),
    (10005, '午睡时间调整', '/demo/pictures/moment-2.png', 0),
    (10006, '家长开放日', '', 0),
    (10007, '家长会小结', '', 0),
    (10008, '参观消防站', '', 0),
    (10010, '元旦放假通知', '', 12),
    (10011, '园服领取', '', 12);

INSERT INTO notices_albums_pictures (momentId, picture, description, position) VALUES
    (10003, '/demo/pictures/moment-1.png', '小灯笼', 0),
    (10003, '/demo/pictures/moment-2.png', '户外写生，更多照片 http://www.example.com/album', 1),
    (10007, '/demo/pictures/moment-2.png', '', 0);

INSERT INTO notices_albums_replies (momentId, senderId, replyId, type, content, updateTime) VALUES
    (10001, 2002, 0, 2, '收到，欣怡会穿运动鞋。', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 1500000),
    (10001, 1001, 2002, 2, '好的，谢谢刘妈妈。', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 1400000),
    (10001, 2001, 0, 2, '请问需要带水吗？', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 1200000),
    (10004, 2001, 0, 2, '已收到，会每天测量。', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 86400000),
    (10010, 2001, 0, 2, '新年快乐！', CAST(strftime('%s','now') AS INTEGER) * 1000 - 3 * 3600000),
    (10020, 1002, 0, 1, '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 3000000),
    (10020, 2002, 0, 1, '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 2900000),
    (10020, 2002, 0, 2, '孩子们玩得真开心！', CAST(strftime('%s','now') AS INTEGER) * 1000 - 86400000 - 2800000);

-- Albums of the detail: the newest of 小一班, so they head the album list.
INSERT INTO class_moments (id, classId, momentType, senderId, content, pictures, updateTime) VALUES
    (18001, 101, 'CLASS_ALBUM', 1001, '运动会精彩瞬间，孩子们都很棒！', '/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png,/demo/pictures/moment-1.png,/demo/pictures/moment-2.png', CAST(strftime('%s','now') AS INTEGER) * 1000 - 1800000),
    (18002, 101, 'CLASS_ALBUM', 1001, '小小音乐会：我们的合唱', '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 3600000),
    (18003, 101, 'CLASS_ALBUM', 1002, '', '/demo/pictures/moment-2.png', CAST(strftime('%s','now') AS INTEGER) * 1000 - 5400000);

INSERT INTO notices_albums_moments (momentId, title, cover, schoolId, albumType) VALUES
    (18002, '', '/demo/pictures/album-clip-cover.jpg', 0, 1);
INSERT INTO notices_albums_videos (momentId, video) VALUES
    (18002, '/demo/pictures/album-clip.mp4'),
    (10021, '/demo/pictures/album-clip.mp4');

INSERT INTO notices_albums_replies (momentId, senderId, replyId, type, content, updateTime) VALUES
    (18001, 1002, 0, 1, '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 1700000),
    (18001, 2002, 0, 1, '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 1600000),
    (18001, 2002, 0, 2, '欣怡跑得真快！', CAST(strftime('%s','now') AS INTEGER) * 1000 - 1500000),
    (18001, 1001, 2002, 2, '是的，她得了第一名。', CAST(strftime('%s','now') AS INTEGER) * 1000 - 1400000),
    (18002, 2001, 0, 1, '', CAST(strftime('%s','now') AS INTEGER) * 1000 - 3000000);

-- The class posts the kindergarten page archives (23001-23030, its
-- fixture) are notices of 小一班 and 中二班 too: their detail carries the
-- titles and covers its archive lists.
INSERT INTO notices_albums_moments (momentId, title, cover)
SELECT p.momentId, p.title, p.cover FROM kindergarten_posts p JOIN class_moments m ON m.id = p.momentId WHERE m.momentType = 'CLASS_NOTICE';
-- One of them has captioned pictures beside its cover of its own: the
-- detail shows the pictures, the list card the cover.
INSERT INTO notices_albums_pictures (momentId, picture, description, position) VALUES
    (23004, '/demo/pictures/moment-1.png', '作息表', 0),
    (23004, '/demo/pictures/moment-2.png', '', 1);
