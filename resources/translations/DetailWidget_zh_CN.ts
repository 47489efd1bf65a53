<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DetailWidget</name>
    <message>
        <source>Meet Details</source>
        <translation>会议详情</translation>
    </message>
    <message>
        <source>Meet Title :</source>
        <translation>会议主题：</translation>
    </message>
    <message>
        <source>Meet ID :</source>
        <translation>会议号：</translation>
    </message>
    <message>
        <source>Meet Time :</source>
        <translation>会议时间：</translation>
    </message>
    <message>
        <source> Meet Duration :</source>
        <translation> 会议时长：</translation>
    </message>
    <message>
        <source>Meet Password :</source>
        <translation>会议密码：</translation>
    </message>
    <message>
        <source>Moderator :</source>
        <translation>主持人：</translation>
    </message>
    <message>
        <source>Start Meeting</source>
        <translation>开始会议</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>Moderator Password:</source>
        <translation>主持人密码：</translation>
    </message>
    <message>
        <source>Meet Type:</source>
        <translation>会议类型：</translation>
    </message>
    <message>
        <source>Fixed Meeting</source>
        <translation>固定会议</translation>
    </message>
</context>
</TS>
