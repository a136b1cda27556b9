-- The class chat's own table: each user's group mute settings (keyword
-- "CLASS_GROUP" or "TEACHER_GROUP", value "TRUE" muted).
CREATE TABLE demo_chat_mute (userId INTEGER NOT NULL, keyword TEXT NOT NULL, value TEXT NOT NULL);

-- The schools' feature switches (keyword "CLASS_GROUP": the class group).
-- 海湾幼儿园's class group is open and closes the first time one of its
-- people opens a chat (closeOnOpen), as a school may close it while a
-- parent reads it; no other school has a switch, so every feature of it
-- stays open.
CREATE TABLE class_chat_school_switches (
    schoolId INTEGER NOT NULL,
    keyword TEXT NOT NULL,
    open INTEGER NOT NULL,
    closeOnOpen INTEGER NOT NULL DEFAULT 0,
    updateTime INTEGER NOT NULL,
    PRIMARY KEY (schoolId, keyword)
);
INSERT INTO class_chat_school_switches VALUES (13, 'CLASS_GROUP', 1, 1, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 10 * 86400000);
