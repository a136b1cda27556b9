-- The profile card's part of the demo: more people to follow (users 20001 to
-- 20008, in no school or class, who cannot sign in), what the follow lists and recommendations say
-- of each person, who follows whom (the one note of a follow that every
-- list, counter and follow button reads; with the items new since a visit), the
-- teachers' albums and the children's growth pictures the cards show.
-- Topic posts on a card are the topic circle's own (topics_posts), read when
-- that table is there. Ids 20000 to 20999; times written relative to now.

INSERT INTO users (id, account, passwordHash, displayName, userType, schoolId, schoolMaster, gender, picture, updateTime) VALUES
    (20001, '13700020001', '-', '赵敏', 2, 0, 0, 0, '/demo/pictures/avatar-teacher.png', 1765000000000),
    (20002, '13700020002', '-', '孙悦', 1, 0, 0, 0, '', 1765000000000),
    (20003, '13700020003', '-', '周航', 1, 0, 0, 1, '/demo/pictures/avatar-parent.png', 1765000000000),
    (20004, '13700020004', '-', '吴老师', 2, 0, 0, 0, '', 1765000000000),
    (20005, '13700020005', '-', '郑雨', 1, 0, 0, 0, '', 1765000000000),
    (20006, '13700020006', '-', '冯园长', 2, 0, 0, 1, '', 1765000000000),
    (20007, '13700020007', '-', '陈晨', 1, 0, 0, 0, '', 1765000000000),
    (20008, '13700020008', '-', '育儿小助手', 2, 0, 0, 0, '', 1765000000000);

-- What the lists say under a name; recommended people are offered in
-- "推荐关注"; a person with acceptsFollows 0 turns a follow down. A person
-- of the school has no title or description of her own: the demo makes
-- them from the classes she teaches or her children's classes.
CREATE TABLE profile_card_people (
    userId INTEGER PRIMARY KEY,
    title TEXT,
    description TEXT,
    recommended INTEGER NOT NULL DEFAULT 0,
    acceptsFollows INTEGER NOT NULL DEFAULT 1
);
INSERT INTO profile_card_people VALUES
    (1001, NULL, NULL, 0, 1),
    (1002, NULL, NULL, 1, 1),
    (2001, NULL, NULL, 0, 1),
    (2002, NULL, NULL, 1, 1),
    (2003, NULL, NULL, 0, 1),
    (20001, '美术老师', '每周分享孩子们的画', 1, 1),
    (20002, '二宝妈妈', '爱做手工的妈妈', 1, 1),
    (20003, '运动达人爸爸', '周末带娃去爬山', 1, 1),
    (20004, '音乐老师', '教孩子们唱歌', 1, 1),
    (20005, '绘本爱好者', '每天一本绘本', 0, 1),
    (20006, '别的幼儿园的园长', '欢迎家长多交流', 1, 1),
    (20007, '新手妈妈', '刚入园的小班家长', 0, 1),
    (20008, '官方账号', '只发通知，不接受关注', 1, 0);

-- userId follows followedId since ageMinutes ago; newItems of the followed
-- person are new since newMinutes ago (shown to a visit older than that).
CREATE TABLE profile_card_follows (
    userId INTEGER NOT NULL,
    followedId INTEGER NOT NULL,
    followTime INTEGER NOT NULL,
    newItems INTEGER NOT NULL DEFAULT 0,
    newTime INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (userId, followedId)
);
INSERT INTO profile_card_follows (userId, followedId, followTime, newItems, newTime)
    SELECT userId, followedId, cast((julianday('now') - 2440587.5) * 86400000 as integer) - ageMinutes * 60000, newItems,
           cast((julianday('now') - 2440587.5) * 86400000 as integer) - 3600000
    FROM (SELECT 1001 AS userId, 2001 AS followedId, 10 AS ageMinutes, 2 AS newItems
          UNION ALL SELECT 1001, 20001, 60, 0
          UNION ALL SELECT 1001, 20003, 120, 1
          UNION ALL SELECT 1001, 20005, 600, 0
          UNION ALL SELECT 1001, 20007, 1200, 0
          UNION ALL SELECT 1001, 20004, 3000, 0
          UNION ALL SELECT 1001, 20002, 6000, 0
          UNION ALL SELECT 2001, 1001, 30, 1
          UNION ALL SELECT 2001, 20005, 900, 0
          UNION ALL SELECT 2002, 1001, 40, 0
          UNION ALL SELECT 2003, 1001, 50, 0
          UNION ALL SELECT 20001, 1001, 70, 0
          UNION ALL SELECT 20003, 1001, 80, 0
          UNION ALL SELECT 20006, 1001, 90, 0
          UNION ALL SELECT 20007, 1001, 100, 0
          UNION ALL SELECT 20002, 1001, 110, 0
          UNION ALL SELECT 20003, 2001, 200, 0
          UNION ALL SELECT 20007, 2001, 300, 0);

-- When a user last opened their own follows (the demo shows the seeded
-- new items until the first visit).
CREATE TABLE profile_card_visits (userId INTEGER PRIMARY KEY, visitTime INTEGER NOT NULL);
-- When a user last opened their own fans: those who came since are new.
-- 王丽's last look was an hour ago (three new fans), 张伟's just now.
CREATE TABLE profile_card_fan_visits (userId INTEGER PRIMARY KEY, visitTime INTEGER NOT NULL);
INSERT INTO profile_card_fan_visits VALUES
    (1001, cast((julianday('now') - 2440587.5) * 86400000 as integer) - 3600000),
    (2001, cast((julianday('now') - 2440587.5) * 86400000 as integer));

-- A teacher's album pictures (the card's "…的相册").
CREATE TABLE profile_card_teacher_albums (userId INTEGER NOT NULL, picture TEXT NOT NULL, sort INTEGER NOT NULL);
INSERT INTO profile_card_teacher_albums VALUES
    (1001, '/demo/pictures/moment-1.png', 1),
    (1001, '/demo/pictures/moment-2.png', 2),
    (1001, '/demo/pictures/moment-1.png', 3),
    (1001, '/demo/pictures/moment-2.png', 4),
    (1001, '/demo/pictures/moment-1.png', 5),
    (20001, '/demo/pictures/moment-2.png', 1);

-- A child's growth pictures (the card's "…的成长记"); a child without any
-- keeps an invisible section.
CREATE TABLE profile_card_growth_pictures (childId INTEGER NOT NULL, picture TEXT NOT NULL, sort INTEGER NOT NULL);
INSERT INTO profile_card_growth_pictures VALUES
    (301, '/demo/pictures/moment-2.png', 1),
    (301, '/demo/pictures/moment-1.png', 2),
    (302, '/demo/pictures/moment-1.png', 1);
