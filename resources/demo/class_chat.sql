-- The class chat's own table: each user's group mute settings (keyword
-- "CLASS_GROUP" or "TEACHER_GROUP", value "TRUE" muted).
CREATE TABLE demo_chat_mute (userId INTEGER NOT NULL, keyword TEXT NOT NULL, value TEXT NOT NULL);

-- The schools' feature switches (keyword "CLASS_GROUP": the class group),
-- each change a row from its time on: a switch is what its latest row up
-- to now says, so a change the school has set for later is kept, unseen,
-- until its time. 海湾幼儿园's class group is open and closes 45 seconds
-- after the school is made, as a school may close it while a parent reads
-- it (his phone learns of it at its next synchronisation, or when a
-- message is refused); no other school has a switch, so every feature of
-- it stays open.
CREATE TABLE class_chat_school_switches (
    schoolId INTEGER NOT NULL,
    keyword TEXT NOT NULL,
    open INTEGER NOT NULL,
    updateTime INTEGER NOT NULL,
    PRIMARY KEY (schoolId, keyword, updateTime)
);
INSERT INTO class_chat_school_switches VALUES
    (13, 'CLASS_GROUP', 1, CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 10 * 86400000),
    (13, 'CLASS_GROUP', 0, CAST(strftime('%s', 'now') AS INTEGER) * 1000 + 45000);
