-- The composers: what the topic post editor, the circle chooser and the
-- notice publisher and editor send. Posts, notices and their pictures go to
-- the topics and notices areas' own rows (their tables load after this
-- file, so nothing is seeded there from here); pictures sent during a run
-- are kept in memory and served under /demo/composefiles/. This file only
-- makes the log of what arrived: every post or notice created or changed
-- and every picture received, which the closing requests count.

CREATE TABLE compose_uploads (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL,            -- 'topic' or 'notice'
    postId INTEGER NOT NULL,       -- the topic post or the notice (class moment)
    pictureId INTEGER NOT NULL DEFAULT 0,  -- 0 for the post itself
    userId INTEGER NOT NULL
);
