-- The sign-in area's part of the demo: the verification code the demo
-- "sends" (shown with the accounts when the demo starts), the codes asked
-- for, and the children's interests.
CREATE TABLE demo_verification_code (code TEXT NOT NULL);
INSERT INTO demo_verification_code VALUES ('246810');
CREATE TABLE verification_requests (
    phone TEXT NOT NULL,
    action TEXT NOT NULL,
    code TEXT NOT NULL,
    requestTime INTEGER NOT NULL
);
ALTER TABLE children ADD COLUMN interesting TEXT NOT NULL DEFAULT '';

INSERT INTO demo_accounts VALUES ('注册', '任一新手机号', '验证码 246810');
