-- The kindergarten page's part of the demo: each school's profile card
-- (kindergarten_profiles; a school without a row shows its name and an empty
-- card), its three description pages (kindergarten_descriptions, written or
-- not; 阳光幼儿园 has the scenery and teachers pages written, the enrolment
-- brochure not) with their captioned pictures
-- (kindergarten_description_pictures), the titles and covers of the class
-- posts this area adds (kindergarten_posts), and which class posts are in a
-- school's archive (kindergarten_archive). 阳光幼儿园 keeps 24 posts, so its
-- archive pages by ten; six more posts wait in the principal's add list.
-- Its recruitment class is 招生班 (class 23100; whether parents may join it
-- is the principal's switch, rewards_recruitment). Ids 23000-23999 in shared
-- tables (class_moments 23001-23030, classes 23100). Times relative to now.

CREATE TABLE kindergarten_profiles (
    schoolId INTEGER PRIMARY KEY,
    telephone TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    website TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '',
    logo TEXT NOT NULL DEFAULT '',
    childNum INTEGER NOT NULL DEFAULT 0,
    updateTime INTEGER NOT NULL
);
-- One row per written page; a kind without a row is unwritten (momentId 0).
CREATE TABLE kindergarten_descriptions (
    momentId INTEGER PRIMARY KEY,
    schoolId INTEGER NOT NULL,
    type TEXT NOT NULL,                 -- SCHOOL_SCENERY, SCHOOL_TRACHER, SCHOOL_STUDENT
    title TEXT NOT NULL DEFAULT '',
    cover TEXT NOT NULL DEFAULT '',
    content TEXT NOT NULL DEFAULT '',
    updateTime INTEGER NOT NULL,
    UNIQUE (schoolId, type)
);
CREATE TABLE kindergarten_description_pictures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    momentId INTEGER NOT NULL,
    picture TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL
);
CREATE TABLE kindergarten_posts (momentId INTEGER PRIMARY KEY, title TEXT NOT NULL DEFAULT '', cover TEXT NOT NULL DEFAULT '');
CREATE TABLE kindergarten_archive (momentId INTEGER PRIMARY KEY, archivedTime INTEGER NOT NULL);
-- Share keys handed out, one per school.
CREATE TABLE kindergarten_share_keys (schoolId INTEGER PRIMARY KEY, sharedKey TEXT NOT NULL);

INSERT INTO classes VALUES (23100, 12, '招生班');

INSERT INTO kindergarten_profiles VALUES
    (12, '021-64871234', '上海市徐汇区漕溪北路88号', 'http://www.example.com/yangguang', '上海市', '/demo/pictures/avatar-teacher.png', 168,
     CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 10 * 86400000);

INSERT INTO kindergarten_descriptions VALUES
    (23500, 12, 'SCHOOL_SCENERY', '园区实景', '/demo/pictures/moment-1.png',
     '阳光幼儿园坐落在徐汇区，园内有大草坪、沙水区和种植园，孩子们每天都有两小时户外活动。',
     CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 5 * 86400000),
    (23501, 12, 'SCHOOL_TRACHER', '幼师风采', '/demo/pictures/moment-2.png',
     '我们的老师都持有幼儿教师资格证，平均教龄八年。',
     CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 4 * 86400000);
INSERT INTO kindergarten_description_pictures (momentId, picture, description, position) VALUES
    (23500, '/demo/pictures/moment-1.png', '大草坪和滑梯', 1),
    (23500, '/demo/pictures/moment-2.png', '', 2),
    (23500, '/demo/pictures/moment-1.png', '种植园里的向日葵', 3),
    (23501, '/demo/pictures/avatar-teacher.png', '王丽园长', 1),
    (23501, '/demo/pictures/moment-2.png', '老师们的教研活动', 2);

-- Class posts of 阳光幼儿园 (albums and notices), newest last by id.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
INSERT INTO class_moments (id, classId, momentType, senderId, content, pictures, updateTime)
SELECT 23000 + i,
       CASE WHEN i % 3 = 0 THEN 102 ELSE 101 END,
       CASE WHEN i % 2 = 0 THEN 'CLASS_NOTICE' ELSE 'CLASS_ALBUM' END,
       1001,
       CASE WHEN i % 2 = 0 THEN '第' || i || '周的班级公告：请家长留意孩子的作息，按时接送。' ELSE '第' || i || '次班级活动相册' END,
       CASE WHEN i % 2 = 0 THEN '' ELSE '/demo/pictures/moment-' || (1 + i % 2) || '.png' END,
       CAST(strftime('%s', 'now') AS INTEGER) * 1000 - (40 - i) * 86400000
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
INSERT INTO kindergarten_posts (momentId, title, cover)
SELECT 23000 + i,
       CASE WHEN i % 2 = 0 THEN '班级公告第' || i || '期' ELSE '' END,
       CASE WHEN i % 4 = 0 THEN '/demo/pictures/moment-2.png' ELSE '' END
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 24)
INSERT INTO kindergarten_archive SELECT 23000 + i, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - (30 - i) * 86400000 FROM n;
