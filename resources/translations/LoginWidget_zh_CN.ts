<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LoginWidget</name>
    <message>
        <source>Form</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>加入会议</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Orvenda</source>
        <translation>Orvenda</translation>
    </message>
    <message>
        <source>Please enter the room number</source>
        <translation>请输入会议号</translation>
    </message>
    <message>
        <source>Please enter the password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>Please enter your name</source>
        <translation>请输入您的名字</translation>
    </message>
    <message>
        <source>Please enter the username</source>
        <translation>请输入用户名</translation>
    </message>
    <message>
        <source>Use the current name at a later meeting</source>
        <translation>以后的会议使用当前名字</translation>
    </message>
    <message>
        <source>Automatic logon</source>
        <translation>自动登录</translation>
    </message>
</context>
</TS>
