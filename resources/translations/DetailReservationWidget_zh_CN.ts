<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DetailReservationWidget</name>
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
        <source>Moderator Password:</source>
        <translation>主持人密码：</translation>
    </message>
    <message>
        <source>Start Meeting</source>
        <translation>开始会议</translation>
    </message>
    <message>
        <source>Edit Meeting</source>
        <translation>编辑会议</translation>
    </message>
    <message>
        <source>Share Meeting Link</source>
        <translation>分享会议链接</translation>
    </message>
    <message>
        <source>Delete Meeting</source>
        <translation>删除会议</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>repeat every day</source>
        <translation>每天重复</translation>
    </message>
    <message>
        <source>repeat every week</source>
        <translation>每周重复</translation>
    </message>
    <message>
        <source>repeat every month</source>
        <translation>每月重复</translation>
    </message>
    <message>
        <source>Shared links has been copied to the clipboard</source>
        <translation>分享链接已复制到剪贴板</translation>
    </message>
    <message>
        <source>Whether to delete this conference?</source>
        <translation>是否删除该会议？</translation>
    </message>
    <message>
        <source>The meeting could not be deleted</source>
        <translation>会议删除失败</translation>
    </message>
</context>
</TS>
