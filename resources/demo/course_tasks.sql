-- The weekly schedule of the demo school: 小一班's course table of this week
-- (a text table by half-day) and of last week (a picture), 中二班's text
-- table of this week; the class's common course list (ids 22001-22099; type
-- 2 marks the class's own courses, which may be deleted); parent-child tasks
-- of 小一班 for this week (one with a picture and replies from a teacher and
-- two families, one with four pictures) and last week (two pictures), each a
-- row of the shared class_moments with ids 22001-22099. 中二班 has no task
-- this week, so its schedule shows the hint for families.
--
-- Weeks are stored as "so many ago" (0 this week, 1 the week before); the
-- demo turns them into times when it answers, so the tasks always read as
-- recent. Replies count their age in minutes before now.

CREATE TABLE course_tasks_tables (
    classId INTEGER NOT NULL,
    weeksAgo INTEGER NOT NULL,
    tableType INTEGER NOT NULL,           -- 1 text table, 2 picture
    pictureUrl TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (classId, weeksAgo)
);
CREATE TABLE course_tasks_courses (
    classId INTEGER NOT NULL,
    weeksAgo INTEGER NOT NULL,
    dayOfWeek TEXT NOT NULL,              -- "星期一" .. "星期日"
    halfDay INTEGER NOT NULL,             -- 10 morning, 11 afternoon
    position INTEGER NOT NULL,
    contentId INTEGER NOT NULL,
    content TEXT NOT NULL,
    type INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE course_tasks_contents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    classId INTEGER NOT NULL,
    content TEXT NOT NULL,
    type INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE course_tasks_moments (
    momentId INTEGER PRIMARY KEY,
    weeksAgo INTEGER NOT NULL,
    hoursIn INTEGER NOT NULL DEFAULT 9,   -- hours after the week's Monday 00:00 (never later than now)
    title TEXT NOT NULL,
    complete INTEGER NOT NULL DEFAULT 1   -- 0 until the publisher said its pictures are complete
);
CREATE TABLE course_tasks_pictures (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    momentId INTEGER NOT NULL,
    picture TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL
);
CREATE TABLE course_tasks_replies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    momentId INTEGER NOT NULL,
    senderId INTEGER NOT NULL,
    content TEXT NOT NULL DEFAULT '',
    firstPicture TEXT NOT NULL DEFAULT '',
    secondPicture TEXT NOT NULL DEFAULT '',
    thirdPicture TEXT NOT NULL DEFAULT '',
    minutesAgo INTEGER NOT NULL DEFAULT 0,
    updateTime INTEGER NOT NULL DEFAULT 0  -- replies written in the demo: their time
);

INSERT INTO course_tasks_contents (id, classId, content, type) VALUES
    (22001, 101, '语言', 1), (22002, 101, '数学', 1), (22003, 101, '美术', 1), (22004, 101, '音乐', 1),
    (22005, 101, '科学', 1), (22006, 101, '体育', 1), (22007, 101, '户外游戏', 1), (22008, 101, '绘本阅读', 2),
    (22009, 101, '8:30-9:00 早操', 2),
    (22010, 102, '数学', 1), (22011, 102, '语言', 1), (22012, 102, '音乐', 1), (22013, 102, '手工', 2);

INSERT INTO course_tasks_tables VALUES
    (101, 0, 1, ''), (101, 1, 2, '/demo/pictures/moment-2.png'), (102, 0, 1, '');
INSERT INTO course_tasks_courses VALUES
    (101, 0, '星期一', 10, 1, 22009, '8:30-9:00 早操', 2), (101, 0, '星期一', 10, 2, 22001, '语言', 1),
    (101, 0, '星期一', 11, 1, 22003, '美术', 1),
    (101, 0, '星期二', 10, 1, 22002, '数学', 1), (101, 0, '星期二', 11, 1, 22004, '音乐', 1),
    (101, 0, '星期三', 10, 1, 22005, '科学', 1), (101, 0, '星期三', 11, 1, 22006, '体育', 1),
    (101, 0, '星期四', 10, 1, 22008, '绘本阅读', 2), (101, 0, '星期四', 11, 1, 22007, '户外游戏', 1),
    (101, 0, '星期五', 10, 1, 22001, '语言', 1), (101, 0, '星期五', 10, 2, 22002, '数学', 1),
    (101, 0, '星期五', 11, 1, 22007, '户外游戏', 1),
    (102, 0, '星期一', 10, 1, 22010, '数学', 1), (102, 0, '星期二', 10, 1, 22011, '语言', 1),
    (102, 0, '星期三', 10, 1, 22012, '音乐', 1), (102, 0, '星期四', 11, 1, 22013, '手工', 2);

INSERT INTO class_moments (id, classId, momentType, senderId, content, pictures, updateTime) VALUES
    (22001, 101, 'CLASS_COURSE', 1001, '和宝宝一起找一找家里的圆形物品，拍下来发给老师。详细说明见 https://example.com/task', '', 0),
    (22002, 101, 'CLASS_COURSE', 1001, '周末和宝宝去公园捡落叶，做一幅树叶贴画。', '', 0),
    (22003, 101, 'CLASS_COURSE', 1001, '和宝宝一起读一本绘本，说说最喜欢的角色。', '', 0);
INSERT INTO course_tasks_moments (momentId, weeksAgo, hoursIn, title) VALUES
    (22001, 0, 9, '寻找圆形'), (22002, 0, 10, '树叶贴画'), (22003, 1, 9, '亲子共读');
INSERT INTO course_tasks_pictures (momentId, picture, description, position) VALUES
    (22001, '/demo/pictures/moment-1.png', '生活中的圆形', 1),
    (22002, '/demo/pictures/moment-1.png', '银杏叶', 1), (22002, '/demo/pictures/moment-2.png', '枫叶', 2),
    (22002, '/demo/pictures/moment-1.png', '贴画示例', 3), (22002, '/demo/pictures/moment-2.png', '完成作品', 4),
    (22003, '/demo/pictures/moment-2.png', '', 1), (22003, '/demo/pictures/moment-1.png', '', 2);
INSERT INTO course_tasks_replies (id, momentId, senderId, content, firstPicture, minutesAgo) VALUES
    (22001, 22001, 2002, '欣怡找到了盘子、钟表和硬币，一共十个圆形！', '/demo/pictures/moment-2.png', 90),
    (22002, 22001, 1001, '大家都很棒，记得周五前完成哦。', '', 60),
    (22003, 22003, 2001, '小明最喜欢里面的小熊，每天都要读一遍。', '', 3000);
