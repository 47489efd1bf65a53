<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>JoinMeetWidget</name>
    <message>
        <source>Join Conference</source>
        <translation>加入会议</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>加入</translation>
    </message>
    <message>
        <source>Please input meet number</source>
        <translation>请输入会议号</translation>
    </message>
    <message>
        <source>Please input meet password(Optional)</source>
        <translation>请输入会议密码（可选）</translation>
    </message>
</context>
</TS>
