-- The growth record's own tables (the growth_record area): records of the
-- children with their pictures, likes (flowers), visits and comments, and
-- the covers families chose. Zhang Xiaoming (301, the demo parent's child)
-- has fourteen records over three weeks, so his timeline pages back; Liu
-- Xinyi (302) has two, one of them public; Chen Hao (303) has none, an
-- empty timeline. Ids from 15001; times are relative to now.

CREATE TABLE growth_records (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    childId INTEGER NOT NULL,
    content TEXT NOT NULL DEFAULT '',
    label TEXT NOT NULL DEFAULT '',
    recorderType INTEGER NOT NULL,      -- 1 family, 2 teacher
    recorderId INTEGER NOT NULL,
    recorderName TEXT NOT NULL,
    recordTime INTEGER NOT NULL,
    purview INTEGER NOT NULL DEFAULT 0, -- 1 public, 0 family only
    flowers INTEGER NOT NULL DEFAULT 0,
    height INTEGER NOT NULL DEFAULT 0,
    weight INTEGER NOT NULL DEFAULT 0,
    createTime INTEGER NOT NULL DEFAULT 0 -- when it was published; 0 for the fixture's
);
CREATE TABLE growth_record_pictures (recordId INTEGER NOT NULL, picture TEXT NOT NULL, sort INTEGER NOT NULL);
-- One like per person and record: a second is answered, not kept.
CREATE TABLE growth_record_likes (recordId INTEGER NOT NULL, userId INTEGER NOT NULL, createTime INTEGER NOT NULL, UNIQUE (recordId, userId));
CREATE TABLE growth_record_visits (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordId INTEGER NOT NULL,
    childId INTEGER NOT NULL,
    userId INTEGER NOT NULL,
    createTime INTEGER NOT NULL
);
CREATE TABLE growth_record_replies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recordId INTEGER NOT NULL,
    userId INTEGER NOT NULL,
    replyUserId INTEGER NOT NULL DEFAULT 0,
    content TEXT NOT NULL,
    createTime INTEGER NOT NULL
);
CREATE TABLE growth_record_reply_likes (userId INTEGER NOT NULL, replyId INTEGER NOT NULL, PRIMARY KEY (userId, replyId));
CREATE TABLE growth_record_covers (childId INTEGER PRIMARY KEY, cover TEXT NOT NULL);
CREATE TABLE growth_record_reports (userId INTEGER NOT NULL, kind TEXT NOT NULL, itemId INTEGER NOT NULL);

INSERT INTO sqlite_sequence (name, seq) VALUES ('growth_records', 15000), ('growth_record_visits', 15500), ('growth_record_replies', 15700);

INSERT INTO growth_records (id, childId, content, label, recorderType, recorderId, recorderName, recordTime, purview, flowers, height, weight) VALUES
    (15001, 301, '第一次自己穿好了鞋子，还系上了鞋带！', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 20 * 86400000, 0, 3, 0, 0),
    (15002, 301, '周末去公园看了郁金香。', '亲子时光', 1, 2001, '张伟', strftime('%s','now') * 1000 - 18 * 86400000, 1, 12, 0, 0),
    (15003, 301, '今天量了身高体重。', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 16 * 86400000, 0, 1, 102, 16),
    (15004, 301, '小明在班里的手工课上做了一只纸船，老师夸他很有耐心。', '', 2, 1001, '王丽', strftime('%s','now') * 1000 - 14 * 86400000, 0, 5, 0, 0),
    (15005, 301, '学会了一首新儿歌，详情见 http://www.example.com/songs ，有问题请拨 13800000001。', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 12 * 86400000, 0, 0, 0, 0),
    (15006, 301, '', '才艺展示', 1, 2001, '张伟', strftime('%s','now') * 1000 - 11 * 86400000, 1, 9999, 0, 0),
    (15007, 301, '和爷爷奶奶一起包饺子。', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 10 * 86400000, 0, 2, 0, 0),
    (15008, 301, '第一次骑上了两轮自行车！', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 9 * 86400000, 1, 12345, 0, 0),
    (15009, 301, '画了一幅全家福。', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 8 * 86400000, 0, 4, 0, 0),
    (15010, 301, '今天午睡睡得很好。', '', 2, 1001, '王丽', strftime('%s','now') * 1000 - 6 * 86400000, 0, 0, 0, 0),
    (15011, 301, '去海洋馆看了海豚表演。', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 4 * 86400000, 1, 6, 0, 0),
    (15012, 301, '在小区里捡了好多落叶做书签。', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 2 * 86400000, 0, 1, 0, 0),
    (15013, 301, '早上自己刷牙洗脸。', '', 1, 2001, '张伟', strftime('%s','now') * 1000 - 86400000 - 3600000, 0, 0, 0, 0),
    (15014, 301, '今天在幼儿园搭了一座高高的积木塔。', '', 2, 1001, '王丽', strftime('%s','now') * 1000 - 3600000, 0, 2, 0, 0),
    (15015, 302, '欣怡第一次上台唱歌。', '才艺展示', 1, 2002, '刘芳', strftime('%s','now') * 1000 - 5 * 86400000, 1, 8, 0, 0),
    (15016, 302, '欣怡的家庭小记录。', '', 1, 2002, '刘芳', strftime('%s','now') * 1000 - 3 * 86400000, 0, 0, 0, 0);

INSERT INTO growth_record_pictures (recordId, picture, sort) VALUES
    (15002, '/demo/pictures/moment-1.png', 0), (15002, '/demo/pictures/moment-2.png', 1), (15002, '/demo/pictures/moment-1.png', 2),
    (15004, '/demo/pictures/moment-2.png', 0),
    (15006, '/demo/pictures/moment-1.png', 0), (15006, '/demo/pictures/moment-2.png', 1),
    (15006, '/demo/pictures/moment-1.png', 2), (15006, '/demo/pictures/moment-2.png', 3),
    (15008, '/demo/pictures/moment-2.png', 0),
    (15011, '/demo/pictures/moment-1.png', 0), (15011, '/demo/pictures/moment-2.png', 1),
    (15014, '/demo/pictures/moment-1.png', 0),
    (15015, '/demo/pictures/moment-2.png', 0);

INSERT INTO growth_record_likes (recordId, userId, createTime) VALUES
    (15014, 2002, strftime('%s','now') * 1000 - 1800000),
    (15011, 1001, strftime('%s','now') * 1000 - 3 * 86400000),
    (15015, 2001, strftime('%s','now') * 1000 - 4 * 86400000),
    -- on a record kept to the family: its like stays the family's too
    (15001, 2001, strftime('%s','now') * 1000 - 2 * 86400000);

INSERT INTO growth_record_visits (recordId, childId, userId, createTime) VALUES
    (15011, 301, 1001, strftime('%s','now') * 1000 - 3 * 86400000),
    (15014, 301, 2002, strftime('%s','now') * 1000 - 1700000),
    (15014, 301, 2003, strftime('%s','now') * 1000 - 1600000),
    (15015, 302, 2001, strftime('%s','now') * 1000 - 4 * 86400000);

INSERT INTO growth_record_replies (recordId, userId, replyUserId, content, createTime) VALUES
    (15014, 2002, 0, '小明真棒！', strftime('%s','now') * 1000 - 1500000),
    (15014, 2001, 2002, '谢谢欣怡妈妈！', strftime('%s','now') * 1000 - 1400000),
    (15011, 1001, 0, '海豚表演一定很精彩。', strftime('%s','now') * 1000 - 3 * 86400000),
    (15015, 2001, 0, '唱得真好听！', strftime('%s','now') * 1000 - 4 * 86400000);
