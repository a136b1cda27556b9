-- The people pickers' part of the demo: the invitations a class's teacher
-- sent to parents from the phone's contacts (empty at start). The school's
-- teacher list and the teachers a principal adds live in school.sql's users
-- and teaching tables.
CREATE TABLE parent_invitations (
    id INTEGER PRIMARY KEY,
    classId INTEGER NOT NULL,
    inviterId INTEGER NOT NULL,
    phone TEXT NOT NULL,
    name TEXT NOT NULL,
    inviteTime INTEGER NOT NULL
);
