<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QNoticeWidget</name>
    <message>
        <source>Information</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>new participant comes into conference</source>
        <translation>有参会者进入会议室</translation>
    </message>
    <message>
        <source>participant leaves from conference</source>
        <translation>有参会者离开会议室</translation>
    </message>
    <message>
        <source>update master screen success</source>
        <translation>更新主屏成功</translation>
    </message>
    <message>
        <source>You are moderator now</source>
        <translation>您已被设置为主持人</translation>
    </message>
    <message>
        <source>grant moderator success</source>
        <translation>授权主持人成功</translation>
    </message>
    <message>
        <source>lock conference success</source>
        <translation>锁定会议室成功</translation>
    </message>
    <message>
        <source>unlock conference success</source>
        <translation>取消锁定会议室成功</translation>
    </message>
    <message>
        <source>kick out participant success</source>
        <translation>踢出会议室成功</translation>
    </message>
    <message>
        <source>Lost morderator,conference will be close in 5 mins</source>
        <translation>主持人离开会议室，会议室将在5分钟后关闭</translation>
    </message>
    <message>
        <source>mute conference audio</source>
        <translation>会议室禁音</translation>
    </message>
    <message>
        <source>unmute conference audio</source>
        <translation>取消会议室禁音</translation>
    </message>
    <message>
        <source>mute conference video</source>
        <translation>会议室禁视频</translation>
    </message>
    <message>
        <source>unmute conference video</source>
        <translation>取消会议室禁视频</translation>
    </message>
    <message>
        <source>The shared window was closed: sharing has ended</source>
        <translation>共享的窗口已关闭，共享已结束</translation>
    </message>
</context>
</TS>
