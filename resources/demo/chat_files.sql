-- Files sent in the demo (chat voice messages, pictures and videos;
-- children's, profile, album and task pictures), served back under
-- /demo/files/<name>.amr, .jpg or .mp4 (a video's thumbnail at
-- <name>.mp4_thumb); <name> is 32 random hex digits, so no address can be
-- guessed. Empty at start.
create table chat_files (
    id integer primary key,
    name text not null unique,
    bytes blob not null,
    thumb blob
);
