-- The class chat's own table: each user's group mute settings (keyword
-- "CLASS_GROUP" or "TEACHER_GROUP", value "TRUE" muted).
CREATE TABLE demo_chat_mute (userId INTEGER NOT NULL, keyword TEXT NOT NULL, value TEXT NOT NULL);
