<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MeetSetWidget</name>
    <message>
        <source>Personal conference setting</source>
        <translation>个人会议设置</translation>
    </message>
    <message>
        <source>Meet ID :</source>
        <translation>会议号：</translation>
    </message>
    <message>
        <source>Meet Password :</source>
        <translation>会议密码：</translation>
    </message>
    <message>
        <source>Moderator Password :</source>
        <translation>主持人密码：</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>随机</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Please input 4-8 digit password</source>
        <translation>请输入4-8位数字密码</translation>
    </message>
    <message>
        <source>Random Generation</source>
        <translation>随机生成</translation>
    </message>
</context>
</TS>
