-- The sign-in area's part of the demo: the verification code the demo
-- "sends" (shown with the accounts when the demo starts), the codes asked
-- for (every area's: one per number and purpose, with the wrong tries it
-- took), the wrong passwords in a row of each account and the time it
-- waits until, and the children's interests.
CREATE TABLE demo_verification_code (code TEXT NOT NULL);
INSERT INTO demo_verification_code VALUES ('246810');
CREATE TABLE verification_requests (
    phone TEXT NOT NULL,
    action TEXT NOT NULL,
    code TEXT NOT NULL,
    requestTime INTEGER NOT NULL,
    tries INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (phone, action)
);
CREATE TABLE signin_failures (
    userId INTEGER PRIMARY KEY,
    failures INTEGER NOT NULL,
    waitUntil INTEGER NOT NULL
);
ALTER TABLE children ADD COLUMN interesting TEXT NOT NULL DEFAULT '';
UPDATE children SET interesting = '绘画,唱歌,看书,足球' WHERE id = 301;

INSERT INTO demo_accounts VALUES ('注册', '任一新手机号', '验证码 246810');

-- A family member 张伟 invited: the invitation's temporary id activates the
-- account (name, password, picture); the member then signs in as a parent
-- of 张伟's children. The activation asks for nothing but the number, so
-- the number is drawn afresh each run (12 random digits, shown with the
-- accounts at start), and a number refused five times is locked.
CREATE TABLE family_invitations (
    tempUserId INTEGER PRIMARY KEY,
    account TEXT NOT NULL,
    inviterId INTEGER NOT NULL,
    relation TEXT NOT NULL,
    joined INTEGER NOT NULL DEFAULT 0,
    refusals INTEGER NOT NULL DEFAULT 0
);
INSERT INTO family_invitations (tempUserId, account, inviterId, relation)
    VALUES (100000000000 + abs(random() % 900000000000), '13900000011', 2001, 'MOTHER');
INSERT INTO demo_accounts
    SELECT '家人激活', account, '临时编号 ' || tempUserId FROM family_invitations WHERE account = '13900000011';
