-- The class members, the contact book, attendance and recipes of the demo
-- school: a second child of the demo parent in 小一班 (so the contact book
-- and the attendance offer a child switch), a family asking to join 小一班,
-- a parent the teacher invited who has not signed in yet, twelve weeks of
-- contact books for 张小明 (the latest rated and waiting for the family's
-- reply, older ones answered) and three for 张小红, six weeks of check-ins (today's included)
-- with absences, and the school's menu of the week.
--
-- Weeks and days are stored as "so many ago"; the demo turns them into
-- times when it answers, so they always read as recent. Week 1 is the week
-- the contact book opens on (the week before until Thursday, this week
-- from Friday).

INSERT INTO users (id, account, passwordHash, displayName, userType, updateTime) VALUES
    (14001, '13900014001', 'b01af8667cee52ebf1741dab5c39289f6287940911ab054955c8bafabb13b0dd', '赵敏', 1, 1765000000000);
INSERT INTO children VALUES
    (14001, '张小红', 101, 0, 1656633600000, ''),
    (14002, '赵乐乐', 0, 1, 1650000000000, '');
INSERT INTO guardians VALUES (2001, 14001, 'FATHER'), (14001, 14002, 'MOTHER');

INSERT INTO parent_invitations (id, classId, inviterId, phone, name, inviteTime) VALUES
    (14001, 101, 1001, '13900014002', '孙丽', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 2 * 86400000);

INSERT INTO class_applications VALUES (14002, 101, 14001);

CREATE TABLE members_week_summaries (
    id INTEGER PRIMARY KEY,
    childId INTEGER NOT NULL,
    classId INTEGER NOT NULL,
    weeksAgo INTEGER NOT NULL,          -- 1 the week the contact book opens on, 2 the one before, ...
    weekDetail TEXT NOT NULL,
    weekDesp TEXT NOT NULL,
    teacherSaid TEXT NOT NULL,
    byTeacher INTEGER NOT NULL,
    byTeacherName TEXT NOT NULL,
    parentSaid TEXT NOT NULL DEFAULT '',
    byParent INTEGER NOT NULL DEFAULT 0,
    byParentName TEXT NOT NULL DEFAULT '',
    status INTEGER NOT NULL DEFAULT 1
);
INSERT INTO members_week_summaries (id, childId, classId, weeksAgo, weekDetail, weekDesp, teacherSaid, byTeacher, byTeacherName, parentSaid, byParent, byParentName, status) VALUES
    (14001, 301, 101, 1, '5;4;4;3;5;4;4;', '{"eatDesp":"午饭吃得很干净","drinkDesp":"","sleepDesp":"午睡很快入睡","poopDesp":"","sportsDesp":"跳绳进步很大","studyDesp":"","emotionsDesp":"很开心"}', '小明这周表现很棒，午饭和运动都很积极。', 1001, '王丽', '', 0, '', 1),
    (14002, 301, 101, 2, '4;4;3;3;4;4;5;', '{"eatDesp":"不挑食"}', '这周表现不错呦~', 1001, '王丽', '谢谢王老师，我们在家也会多鼓励。', 2001, '张伟', 2),
    (14003, 301, 101, 3, '3;3;3;3;3;3;3;', '', '宝宝还要继续努力~', 1001, '王丽', '好的老师。', 2001, '张伟', 2),
    (14004, 301, 101, 4, '5;5;5;5;5;5;5;', '', '班级的小榜样~', 1001, '王丽', '太好了！', 2001, '张伟', 2),
    (14005, 301, 101, 5, '4;3;4;3;4;3;4;', '', '爱独立的乖宝宝~', 1001, '王丽', '', 0, '', 1),
    (14006, 301, 101, 6, '3;4;3;4;3;4;3;', '', '这周表现不错呦~', 1001, '王丽', '收到。', 2001, '张伟', 2),
    (14007, 301, 101, 7, '2;3;3;3;3;3;2;', '', '有点不在状态，宝宝要加油了~', 1001, '王丽', '', 0, '', 1),
    (14008, 301, 101, 8, '4;4;4;4;4;4;4;', '', '爱独立的乖宝宝~', 1001, '王丽', '谢谢。', 2001, '张伟', 2),
    (14009, 301, 101, 9, '5;4;3;3;3;3;3;', '', '这周表现不错呦~', 1001, '王丽', '', 0, '', 1),
    (14010, 301, 101, 10, '3;3;4;4;3;3;4;', '', '这周表现不错呦~', 1001, '王丽', '好的。', 2001, '张伟', 2),
    (14011, 301, 101, 11, '4;5;4;5;4;5;4;', '', '班级的小榜样~', 1001, '王丽', '', 0, '', 1),
    (14012, 301, 101, 12, '3;3;3;3;3;3;3;', '', '开学第一周，适应得很好。', 1001, '王丽', '谢谢老师照顾。', 2001, '张伟', 2),
    (14013, 14001, 101, 1, '4;4;5;4;4;5;5;', '{"studyDesp":"会背三首儿歌"}', '小红这周学习很认真。', 1001, '王丽', '', 0, '', 1),
    (14014, 14001, 101, 2, '3;4;4;3;4;4;4;', '', '这周表现不错呦~', 1001, '王丽', '谢谢老师！', 2001, '张伟', 2),
    (14015, 14001, 101, 3, '4;4;4;4;4;4;4;', '', '', 0, '', '', 0, '', 1);

CREATE TABLE members_child_checks (
    id INTEGER PRIMARY KEY,
    childId INTEGER NOT NULL,
    classId INTEGER NOT NULL,
    daysAgo INTEGER NOT NULL,           -- the day of the check, so many days before today
    type TEXT NOT NULL,                 -- "true" present, "false" absent
    content TEXT                        -- the reason of an absence; null when none was given
);
WITH RECURSIVE days(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM days WHERE n < 42)
INSERT INTO members_child_checks (id, childId, classId, daysAgo, type, content)
    SELECT 14000 + n, 301, 101, n,
           CASE WHEN n IN (3, 11, 26) THEN 'false' ELSE 'true' END,
           CASE n WHEN 3 THEN '感冒发烧，在家休息' WHEN 26 THEN '回老家探亲' ELSE NULL END
    FROM days;
WITH RECURSIVE days(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM days WHERE n < 42)
INSERT INTO members_child_checks (id, childId, classId, daysAgo, type, content)
    SELECT 14100 + n, 14001, 101, n, 'true', NULL FROM days;

INSERT INTO class_moments (id, classId, momentType, senderId, content, pictures, updateTime) VALUES
    (14001, 0, 'SCHOOL_FOOD', 1001,
     '[{"Week":"星期一","recipes":[{"Type":"早餐","Content":"小米粥、鸡蛋饼、拌黄瓜"},{"Type":"午餐","Content":"米饭、番茄炒蛋、清炒西兰花、紫菜蛋花汤"},{"Type":"午点","Content":"香蕉、酸奶"}]},{"Week":"星期二","recipes":[{"Type":"早餐","Content":"牛奶、小馒头"},{"Type":"午餐","Content":"二米饭、土豆烧牛肉、炒青菜、冬瓜汤"},{"Type":"午点","Content":"苹果"}]},{"Week":"星期三","recipes":[{"Type":"早餐","Content":"豆浆、花卷"},{"Type":"午餐","Content":"鸡肉蔬菜面、蒸南瓜"},{"Type":"午点","Content":"橙子、小饼干"}]},{"Week":"星期四","recipes":[{"Type":"早餐","Content":"八宝粥、煮鸡蛋"},{"Type":"午餐","Content":"米饭、红烧鱼块、炒胡萝卜丝、白菜豆腐汤"},{"Type":"午点","Content":"梨"}]},{"Week":"星期五","recipes":[{"Type":"早餐","Content":"牛奶、三明治"},{"Type":"午餐","Content":"饺子、拌菠菜"},{"Type":"午点","Content":"葡萄、酸奶"}]},{"Week":"星期六","recipes":[{"Type":"兴趣班加餐","Content":"牛奶、全麦面包"}]},{"Week":"星期日","recipes":[]}]',
     '', CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 3 * 86400000);
